#pragma once
// The stock document window: one design for every stock-in and stock-out
// document, configured by a StockDocumentDescriptor.
//
// A list page shows every line of every document of the kind (read once when
// the window opens); a double click loads that line's document onto the
// detail page. The detail page shows one document: its number (the header
// row) and its lines, one per goods, with the editors of the current line.
//
// New takes the next number from the kind's counter and stores the header
// with it (one transaction with the counter raise); Insert lines adds one
// line per goods chosen in the goods picker, without quantity; Save stores
// the current line together with its stock change through the stock
// movement service; Delete removes a line (stock-in: only after its quantity
// was saved as 0; stock-out: its saved quantity goes back into stock). When
// the window closes, a document that its own New made and that still has no
// lines is deleted and its number given back.
//
// The window is modal: the opener creates it with itself as owner, shows it
// through lc::Dialogs::instance().execModal() and deletes it afterwards.
#include "datamodule/document_counter.h"
#include "data/data_source.h"
#include "data/dataset.h"
#include "stock/stock_document.h"
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace lc {

class DbEdit;
class DbGrid;
class DbLookupComboBox;
class PageControl;

class StockDocumentWindow : public QDialog {
    Q_OBJECT
public:
    StockDocumentWindow(const StockDocumentDescriptor& descriptor, QWidget* parent = nullptr);
    ~StockDocumentWindow() override;

    const StockDocumentDescriptor& descriptor() const { return m_desc; }

    // ---- datasets ----
    QueryDataset* T_InStock = nullptr;     // the header dataset (stock-in name)
    QueryDataset* T_OutStock = nullptr;    // the header dataset (stock-out name)
    QueryDataset* Q_GoodsInfo = nullptr;   // lines of the document on show
    QueryDataset* Q_GoodsInfolb = nullptr; // every line of the kind (list page)
    QueryDataset* Q_Supplier = nullptr;    // supplier search (stock-in)
    TableDataset* T_Serial = nullptr;      // the kind's counter row
    DataSource* DS_Header = nullptr;       // DS_InStock / DS_OutStock
    DataSource* DS_GoodsInfo = nullptr;
    DataSource* DS_GoodsInfolb = nullptr;  // DS_Goodsinfolb / DS_GoodsInfolb
    DataSource* DS_Supplier = nullptr;
    DataSource* DS_Serial = nullptr;
    DocumentCounter* counter() const { return m_counter; }
    // The header dataset whatever its name.
    QueryDataset* headerDataset() const { return m_header; }

    // ---- controls ----
    QToolButton* s_xinjian = nullptr;
    QToolButton* s_charuhang = nullptr;
    QToolButton* s_shanchuhang = nullptr;
    QToolButton* s_baocun = nullptr;
    QToolButton* s_dayin = nullptr;        // nullptr where the window has no print button
    QToolButton* s_chaxun = nullptr;
    QToolButton* s_tuichu = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // "修正编号" (counter panel windows)
    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    DbGrid* DBGrid1 = nullptr;             // list grid
    DbGrid* DBGrid2 = nullptr;             // line grid
    DbGrid* DBGrid3 = nullptr;             // supplier popup (stock-in)
    DbEdit* DBEdit1 = nullptr;             // document number
    DbEdit* quantityEdit() const { return m_qtyEdit; }   // DBEdit3 (stock-in) / DBEdit2 (stock-out)
    DbEdit* memoEdit() const { return m_memoEdit; }      // DBEdit4 (stock-in) / DBEdit3 (stock-out)
    DbEdit* dateEdit() const { return m_dateEdit; }      // DBEdit10 (stock-in) / DBEdit5 (stock-out)
    DbEdit* supplierEdit() const { return m_supplierEdit; }   // DBEdit5 (stock-in)
    DbLookupComboBox* DBLookupComboBox1 = nullptr;   // manner
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;        // "保  存"
    QLineEdit* Edit1 = nullptr;            // hidden: the saved quantity of the current line
    QWidget* Panel1 = nullptr;             // counter panel
    DbEdit* DBEdit9 = nullptr;             // counter value in the panel
    QPushButton* Button2 = nullptr;        // "确认修改"

    // Runs the close steps (give-back, datasets closed) once, then ends the
    // modal call with `result`.
    void done(int result) override;

public slots:
    // ---- window ----
    void FormCreate();
    void FormClose();
    // True when the page may change (the header has no unsaved edit, or the
    // user chose to discard it).
    bool PageControl1Changing();
    // True when an unsaved header edit keeps the page (the user said No).
    bool SaveNot();

    // ---- datasets ----
    void T_InStockAfterScroll();           // the header moved: load its lines
    void T_OutStockAfterScroll();          // the same, stock-out name
    void Q_GoodsInfoAfterScroll();         // Edit1 := the current line's saved quantity
    void DS_GoodsInfoStateChange();
    void DS_OutStockStateChange();

    // ---- tool bar ----
    void s_xinjianClick();
    void s_charuhangClick();
    void s_shanchuhangClick();
    void s_baocunClick();
    void s_dayinClick();
    void s_chaxunClick();
    void s_tuichuClick();
    void SpeedButton1Click();
    void Button2Click();

    // ---- grids and editors ----
    void DBGrid1DblClick();
    void DBGrid2Enter();
    void DBEdit2KeyPress(QChar key);       // stock-out quantity
    void DBEdit3KeyPress(QChar key);       // stock-in quantity / stock-out remark
    void DBEdit3Enter();
    void DBEdit3Exit();
    void DBEdit5Change();                  // stock-in supplier search
    void DBEdit5Click();
    void DBGrid3CellClick();
    void DateTimePicker1Enter();
    void DateTimePicker1Change();

protected:
    // Prints the document on show; called by s_dayin once nothing is unsaved.
    // Stock-out documents print the stock-out form (header and lines of this
    // window) in the modal preview; a kind with another form overrides this.
    virtual void printDocument();
    // The window's query window (created with this window as owner); none
    // by default, then s_chaxun does nothing.
    virtual QWidget* createQueryWindow() { return nullptr; }
    // What s_chaxun does: by default shows the query window modally and
    // deletes it. A window whose query is something else (a find on its
    // headers) overrides this.
    virtual void runQuery();

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDatasets();
    void addLineLookups(Dataset* lines);
    void buildUi();
    QWidget* buildToolBar();
    QWidget* buildListPage();
    QWidget* buildDetailPage();
    QWidget* buildCounterPanel(QWidget* parent);

    void headerAfterScroll();
    void reloadLines();
    QString numberOnShow() const;
    void setEditorsVisible(bool visible);
    void setNumberVisible(bool visible);
    void updateSaveButtons();
    void showDetailPage();
    bool lineUnsaved() const;
    void saveLine();
    void insertPicked();
    bool linePostAllowed(Dataset& lines) const;
    void refuseUnsavedLine();

    StockDocumentDescriptor m_desc;
    QueryDataset* m_header = nullptr;
    DocumentCounter* m_counter = nullptr;
    DbEdit* m_qtyEdit = nullptr;
    DbEdit* m_memoEdit = nullptr;
    DbEdit* m_dateEdit = nullptr;
    DbEdit* m_supplierEdit = nullptr;
    QList<QWidget*> m_editors;             // line editors hidden until a document is on show
    QList<QWidget*> m_numberWidgets;       // "编  号" and DBEdit1
    QLabel* m_dateLabel = nullptr;
    bool m_closed = false;
    bool m_settingPicker = false;
    bool m_postingLine = false;            // a post of Q_GoodsInfo made by this window's own steps
};

} // namespace lc
