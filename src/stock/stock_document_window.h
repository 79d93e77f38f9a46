#pragma once
// The stock documents: the first family of DocumentWindow. Every line moves
// the stock of its goods through the stock movement service: Save stores the
// line with its stock change (the new quantity against the quantity stored
// for the line, one transaction); a line's quantity reaches the database in
// no other way.
//
// StockDocumentWindow holds what both directions share (the line editors,
// the save with its refusals, the line fields); StockInWindow and
// StockOutWindow are the two directions, and the seven windows (TfrmRuku,
// TfrmRukub, Tfrmqtruku, TfrmOutStock, TfrmChuku, TfrmChukub, Tfrmtchuku)
// and the two scrap-store windows Tfrmqtrukubf and TfrmOutStockbf) are thin
// configurations of those.
#include "services/stock_movement.h"
#include "masterdata/document_window.h"
#include "stock/stock_line_query.h"
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lc {

class DbLookupComboBox;

// The inputs of the line editors that differ between the windows of one
// direction.
struct StockLineInputs {
    QString goodsTable = QStringLiteral("goodsdetail");        // whose GoodsNum the lines move
    QString quantityField = QStringLiteral("goin_goodsnum");   // the field the quantity edit shows
    QString quantityCaption;                                   // "入库量" / "数  量"
    bool manner = true;                                        // manner drop-down
    bool date = true;                                          // line date edit with its date picker
    QString dateCaption;                                       // "入库日期" / "交货日期" / "出库日期"
    bool headerDateLookup = false;                             // `riqi` = the header's date, on the lines
    std::optional<StockLineQuery> query;                       // what s_chaxun opens (none: nothing)
    bool memo = true;                                          // remark row (without it Save sits on the quantity row)
};

// What names one stock document kind.
struct StockDocumentKind {
    QString objectName;                   // "frmRuku"
    QString caption;                      // "材料入库"
    QString listTitle, detailTitle;       // title labels of the two pages
    QString headerTable, lineTable;       // "crukugoods", "crukugoodsinfo"
    QString category;                     // counter "CRK"
};
// The descriptor of a stock-in or stock-out kind: the direction's common
// parts with the kind's names, tables, statements and counter.
DocumentDescriptor stockInDescriptor(const StockDocumentKind& kind);
DocumentDescriptor stockOutDescriptor(const StockDocumentKind& kind);
// Column layouts of the line grids.
QList<DbGridColumn> stockInLineColumns(const QString& dateCaption);
QList<DbGridColumn> stockOutLineColumns(bool withManner);

class StockDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    StockDocumentWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs,
                        QWidget* parent = nullptr);
    ~StockDocumentWindow() override;

    const StockLineInputs& inputs() const { return m_inputs; }

    // ---- datasets ----
    QueryDataset* Q_GoodsInfo = nullptr;   // lines of the document on show
    QueryDataset* Q_GoodsInfolb = nullptr; // every line of the kind (list page)
    DataSource* DS_GoodsInfo = nullptr;
    DataSource* DS_GoodsInfolb = nullptr;

    // ---- line editors ----
    DbEdit* quantityEdit() const { return m_qtyEdit; }
    DbEdit* memoEdit() const { return m_memoEdit; }
    DbEdit* dateEdit() const { return m_dateEdit; }
    DbEdit* supplierEdit() const { return m_supplierEdit; }   // stock-in only
    DbLookupComboBox* DBLookupComboBox1 = nullptr;   // manner
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;        // "保  存"
    QLineEdit* Edit1 = nullptr;            // hidden: the saved quantity of the current line

protected:
    // ---- hooks of the two directions ----
    virtual StockRule stockRule() const = 0;
    // Readies the current line for Save; false when there is nothing to save.
    virtual bool startLineSave() = 0;
    // The stock rule refused the save; the message is shown already.
    virtual void saveRefused(const StockError& e);
    virtual void quantityEnterPressed() {}
    // Enter in the remark; true when the window took the key.
    virtual bool memoEnterPressed() { return false; }
    virtual void quantityFocusChanged(bool focused) { (void)focused; }

    // What differs between the directions in the quantity row and the memo
    // row: the editors' object names and captions, the manner's column and
    // list, and the supplier edit (stock-in).
    struct EditorNames {
        QString quantity, memo, date, mannerCaption, memoCaption;
        DataSource* mannerList = nullptr;
        QString mannerField, mannerListField;
        DbEdit* supplier = nullptr;   // placed between the date and the manner
    };
    // The quantity, date, manner row from column `column` on; then the memo
    // row with Button1. Returns the next free row.
    int buildQuantityRow(int row, int column, const EditorNames& names);

    void saveLine() override;
    QWidget* createQueryWindow() override;
    void checkLinePost(Dataset& line) override;
    void lineScrolled() override;
    void linesInserted() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DbEdit* m_qtyEdit = nullptr;
    DbEdit* m_memoEdit = nullptr;
    DbEdit* m_dateEdit = nullptr;
    DbEdit* m_supplierEdit = nullptr;

private:
    StockLineInputs m_inputs;
};

class StockInWindow : public StockDocumentWindow {
    Q_OBJECT
public:
    StockInWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs, QWidget* parent = nullptr);

    QueryDataset* T_InStock = nullptr;     // the header dataset
    QueryDataset* Q_Supplier = nullptr;    // supplier search
    DataSource* DS_InStock = nullptr;
    DataSource* DS_Supplier = nullptr;
    DbGrid* DBGrid3 = nullptr;             // supplier popup

public slots:
    void DBEdit3KeyPress(QChar key);       // quantity
    void DBEdit3Enter();
    void DBEdit3Exit();
    void DBEdit5Change();                  // supplier search
    void DBEdit5Click();
    void DBGrid3CellClick();

protected:
    StockRule stockRule() const override;
    bool startLineSave() override;
    void deleteLine() override;
    void fillNewLine(Dataset& line, const QString& number, const QString& goods) override;
    void afterCreate() override;
    void beforeNew() override;
    void afterNew() override;
    void beforeInsertLines() override;
    void documentOpened() override;
    void closeMore() override;
    void quantityEnterPressed() override;
    void quantityFocusChanged(bool focused) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class StockOutWindow : public StockDocumentWindow {
    Q_OBJECT
public:
    StockOutWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs, QWidget* parent = nullptr);

    QueryDataset* T_OutStock = nullptr;    // the header dataset
    DataSource* DS_OutStock = nullptr;

public slots:
    void DBEdit2KeyPress(QChar key);       // quantity
    void DBEdit3KeyPress(QChar key);       // remark

protected:
    StockRule stockRule() const override;
    bool startLineSave() override;
    void saveRefused(const StockError& e) override;
    void deleteLine() override;
    // Prints the document on show through the stock-out form (refused while
    // a line is unsaved).
    void print() override;
    // Save is offered while the header or a line is unsaved.
    bool saveOffered() const override { return headerUnsaved() || lineUnsaved(); }
    // Picked goods become lines in the picker's row order.
    QList<Bookmark> pickedOrder(QueryDataset& picker, QList<Bookmark> picked) override;
    void afterNew() override;
    // Entering the list grid with an unsaved line cancels it.
    void listGridEntered() override { DBGrid2Enter(); }
    void quantityEnterPressed() override;
    bool memoEnterPressed() override;
    // Where Enter in the quantity edit goes: the remark, or Save.
    virtual bool quantityEnterGoesToMemo() const { return true; }
};

} // namespace lc
