#pragma once
// The booking documents: delivery notes here, purchase receipts next. One
// design for both: the shared `kdin_` header and `kdgd_` line layout, the
// line editors with the live amount and tax, and the save that stores the
// line and books its quantity into stock in one transaction (LineBooking on
// the stock movement service); a line is deleted only once its stored
// quantity is 0 or empty, which moves no stock.
//
// Each window is a thin configuration: a BookingParts with its descriptor.
// A purchase receipt differs in what its lines point to (an order line, not
// goods): its parts add the fields read through the order line, and it
// overrides the booking and removal of a line and the line picker.
#include "masterdata/document_window.h"
#include "services/line_booking.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QPushButton;

namespace lc {

class DbComboBox;

struct BookingParts {
    StockRule stock;                                   // how a saved line moves stock
    QString partnerTable;                              // "customer" ("" = the header names no partner)
    QStringList partnerSearchColumns;                  // "cust_company", "cust_no"
    QString partnerCaption;                            // "客户名称"
    QString headerPartnerColumn = QStringLiteral("kdin_custcomp");
    QString linePartnerColumn;                         // "kdgd_kehuming" ("" = none)
    QStringList operators;                             // the operator box's items
    QString quantityCaption = QStringLiteral("发货量");  // the label of DBEdit3
    // Fields added to the line and list datasets before the goods display
    // fields (receipts: the order line's fields), and the field those goods
    // fields are keyed by ("" = the descriptor's line goods column).
    std::function<void(Dataset&)> lineFields;
    QString goodsKeyField;
};

class BookingDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    BookingDocumentWindow(const DocumentDescriptor& descriptor, const BookingParts& parts, QWidget* parent = nullptr);
    ~BookingDocumentWindow() override;

    const BookingParts& parts() const { return m_parts; }

    // ---- header ----
    DbEdit* partnerEdit = nullptr;          // "DBEdit12"
    QPushButton* SpeedButton6 = nullptr;    // header save
    DbGrid* DBGrid3 = nullptr;              // partner popup
    QueryDataset* Q_Partner = nullptr;
    DataSource* DS_Partner = nullptr;

    // ---- line editors ----
    DbEdit* shippedEdit = nullptr;          // "DBEdit3": kdgd_goodsnum
    DbEdit* acceptedEdit = nullptr;         // "DBEdit7": kdgd_ssgoodsnum (read-only)
    DbEdit* priceEdit = nullptr;            // "DBEdit8"
    DbEdit* rateEdit = nullptr;             // "DBEdit9"
    DbEdit* amountEdit = nullptr;           // "DBEdit10" (read-only)
    DbEdit* taxEdit = nullptr;              // "DBEdit11" (read-only)
    DbEdit* memoEdit = nullptr;             // "DBEdit4"
    DbComboBox* DBComboBox1 = nullptr;      // operator
    QPushButton* Button1 = nullptr;         // line save
    QCheckBox* CheckBox1 = nullptr;         // "打印不显示单价金额"

    // ---- tool bar of the family ----
    QToolButton* SpeedButton1 = nullptr;    // "修正编号": skips one number
    QToolButton* s_shishouliang = nullptr;  // 修改实收量
    QToolButton* SpeedButton2 = nullptr;    // "导出到excel"

    // The line-entry mode: the accepted quantity follows the shipped one.
    bool lineEntry() const { return m_lineEntry; }

public slots:
    void SpeedButton6Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void s_shishouliangClick();
    void DBEdit12Change();
    void DBEdit12Click();
    void DBGrid3CellClick();
    void DBEdit3Change();        // shipped: the accepted quantity follows
    void amountChange();         // accepted or price typed: the amount
    void taxChange();            // rate or amount changed: the tax

protected:
    void saveLine() override;
    void deleteLine() override;
    void fillNewLine(Dataset& line, const QString& number, const QString& goods) override;
    void checkLinePost(Dataset& line) override;
    bool refuseNew() override;
    void afterCreate() override;
    void beforeNew() override;
    void afterNew() override;
    void beforeInsertLines() override;
    void documentOpened() override;
    void linesInserted() override;
    void closeMore() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Stores the current line (edit or insert) with its stock change, in one
    // transaction; throws StockError for a refusal (default: LineBooking).
    virtual void bookLine(Dataset& line);
    // Removes the stored line `id` when its stored quantity allows it;
    // throws StockError for a refusal (default: LineBooking).
    virtual void removeLine(qint64 id);

    // The sum of the amounts of the lines on show.
    double totalAmount() const;
    void setHeaderVisible(bool visible);

private:
    void buildHeader();
    void buildLineEditors();

    BookingParts m_parts;
    bool m_lineEntry = true;
    QVariant m_newLineDate;
};

} // namespace lc
