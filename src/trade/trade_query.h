#pragma once
// The query windows of the trade documents, each a QueryWindow:
//
// - OrderQueryWindow: the order lines of one kind (customer or purchase
//   orders) joined with their goods. Open lines due today or earlier are
//   painted red; "统 计" totals the ordered quantity and shortfall per goods
//   of the ticked criteria into the shared work table `temp_dingdan`
//   (OrderStatistics) and prints that run's rows; "修 改" hands the current
//   line's order number back in the hidden Edit1 and closes with result 1.
//   The thin windows TfrmQDingdan and TfrmQCaigouRecord configure it.
// - The delivery query TfrmQKaidan (Formqkaidan.h).
//
// Every trade query fills its goods criteria from the goods picker
// (SpeedButton3) without ticking them: pickGoodsCriteria().
#include "ui/query_window.h"

class QLineEdit;

namespace lc {

// Fills `emingcheng` and `ehuohao` of `window` from the finished goods the
// user picks; the boxes stay as they are.
void pickGoodsCriteria(QueryWindow* window);

// A hidden Edit1 for the number a query hands back to its opener.
QLineEdit* addHandBackEdit(QueryWindow* window);

struct OrderQueryKind {
    QString instanceName;     // "frmQDingdan"
    QString caption;          // "订单查询"
    QString lineTable;        // "sellcontractdetail"
    QString partnerCaption;   // "客 户"
    DataSource* partners = nullptr;   // the partner list (DS_Customer)
    QString partnerField;     // "cust_company"
    QString partnerColumn;    // grid title of scod_kehuming
    QString orderCaption;     // "订单号": the partner's order number criterion
    QString orderColumn;      // grid title of scod_kdanhao
    QList<QueryOrder> orders;
    int checkedOrder = 3;
    bool stockColumn = false;           // the goods' stock "库 存" in the grid
    QString statisticsDateColumn;       // the date range of the statistics ("" = as the list)
    QString listReport;                 // "TfrmRDingdanTongji"
    QList<QueryLookup> partnerLookups;  // the partner's fields the list print shows
    bool company = false;               // the own company T_company, for the list print
};

QueryWindowDescriptor orderQueryDescriptor(const OrderQueryKind& kind);

class OrderQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    OrderQueryWindow(const OrderQueryKind& kind, QWidget* parent = nullptr);
    const OrderQueryKind& kind() const { return m_kind; }

    QueryDataset* Q_DingdanDetail;   // the result
    QueryDataset* Q_tempdingdan;     // the statistics of the last run, with goods fields
    QPushButton* SpeedButton3;       // goods picker
    QPushButton* SpeedButton4;       // 统 计
    QPushButton* SpeedButton5;       // 修 改
    QLineEdit* Edit1;                // the order number handed back
    TableDataset* T_company = nullptr;   // the own company, when the kind prints it

    // Whether a line is overdue: open ("未完成") and due today or earlier
    // (no delivery date counts as earlier).
    static bool overdue(const QVariant& deadline, const QString& state, const QDate& today);

    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

protected:
    void preview() override;

private:
    OrderQueryKind m_kind;
};

} // namespace lc
