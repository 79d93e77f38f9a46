/*
 * Builds the delivery-note query window. deliveryQuery describes the kaidangoodsdetail select with
 * the goods and the customer left-joined, the fixed filter, the sort orders, the unit lookup, the
 * grid columns and three criteria, and lc::QueryWindow is built from it. The constructor then
 * takes the result dataset as Q_Kaidan, adds a 名 称 check box and edit on the next free row of the
 * criteria grid, and adds a 选择商品 button that runs the shared goods picker. preview prints the list
 * with the TfrmRKaidan layout.
 */
#include "trade/Formqkaidan.h"

#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "ui/exception_handler.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

lc::QueryWindowDescriptor deliveryQuery()
{
    lc::QueryWindowDescriptor d;
    d.instanceName = QStringLiteral("frmQKaidan");
    d.caption = QStringLiteral("送货单查询");
    d.resultName = QStringLiteral("Q_Kaidan");
    d.sourceName = QStringLiteral("DS_Kaidan");
    // Every column of the line, with the goods' name, size (规格) and
    // unit and the customer's address and phone beside it (a line keeps its
    // place when its goods or customer is missing).
    d.select = QStringLiteral(
        "select kaidangoodsdetail.*, goodsdetail.goodsnamecn, goodsdetail.goodsspec, goodsdetail.uniten, "
        "customer.cust_addr as dizhi, customer.cust_phone as dianhua from kaidangoodsdetail "
        "left join goodsdetail on goodsdetail.ourserial = kaidangoodsdetail.kdgd_ourserial "
        "left join customer on customer.cust_company = kaidangoodsdetail.kdgd_kehuming");
    // This condition is applied on every run. Lines whose goods number is the text '-1', or NULL,
    // are never listed.
    d.fixedCondition = QStringLiteral("kdgd_ourserial <> '-1'");
    d.orders = {{QStringLiteral("riqi"), QStringLiteral("发货日期降序"), QStringLiteral("kdgd_riqi desc")},
                {QStringLiteral("riqi1"), QStringLiteral("发货日期升序"), QStringLiteral("kdgd_riqi")},
                {QStringLiteral("xuhao"), QStringLiteral("序号降序"), QStringLiteral("kdgd_kdinno desc")},
                {QStringLiteral("xuhao1"), QStringLiteral("序号升序"), QStringLiteral("kdgd_kdinno")}};
    d.checkedOrder = 2;
    if (DM) {
        // Only the unit needs a lookup here, because the address and phone already come from the
        // join as dizhi and dianhua.
        d.lookups = {{QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                      QStringLiteral("unit_cn"), QStringLiteral("单 位")}};
    }
    d.columns = {lc::DbGridColumn(QStringLiteral("kdgd_riqi"), QStringLiteral("开单日期"), 90),
                 lc::DbGridColumn(QStringLiteral("kdgd_kdinno"), QStringLiteral("电脑单号"), 110),
                 lc::DbGridColumn(QStringLiteral("kdgd_kehuming"), QStringLiteral("客户名称"), 130),
                 lc::DbGridColumn(QStringLiteral("kdgd_ourserial"), QStringLiteral("货 号"), 100),
                 lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 120),
                 lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 90),
                 lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
                 lc::DbGridColumn(QStringLiteral("kdgd_goodsnum"), QStringLiteral("发货量"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_ssgoodsnum"), QStringLiteral("实收量"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_price"), QStringLiteral("单价"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_total"), QStringLiteral("金额"), 80)};
    // The line keeps the customer's name cut to its column.
    lc::QueryCriterion customer = lc::QueryCriterion::choice(
        QStringLiteral("ckehu"), QStringLiteral("客 户"), QStringLiteral("ekehu"), QStringLiteral("kdgd_kehuming"),
        DM ? DM->DS_Customer : nullptr, QStringLiteral("cust_company"));
    // The customer is compared in the form that kaidangoodsdetail's kdgd_kehuming column keeps it.
    customer.storedIn = QStringLiteral("kaidangoodsdetail");
    // There is no name criterion in the descriptor; the constructor adds the name box separately,
    // and it does not filter.
    d.criteria << lc::QueryCriterion::text(QStringLiteral("chuohao"), QStringLiteral("货 号"),
                                           QStringLiteral("ehuohao"), QStringLiteral("kdgd_ourserial"))
               << customer
               << lc::QueryCriterion::dateRange(QStringLiteral("criqi"), QStringLiteral("起止日期"),
                                                QStringLiteral("qi"), QStringLiteral("zhi"),
                                                QStringLiteral("截止日期"), QStringLiteral("kdgd_riqi"));
    return d;
}

} // namespace

TfrmQKaidan::TfrmQKaidan(QWidget* parent) : lc::QueryWindow(deliveryQuery(), parent)
{
    Q_Kaidan = resultQuery();
    // The goods name box holds the picked goods' name for the user to see;
    // it filters nothing (the goods number does).
    auto* check = new QCheckBox(QStringLiteral("名 称"), GroupBox1);
    // These object names match those of the purchase-receipt window's name criterion, cmingcheng
    // and emingcheng.
    check->setObjectName(QStringLiteral("cmingcheng"));
    auto* name = new QLineEdit(GroupBox1);
    name->setObjectName(QStringLiteral("emingcheng"));
    // This is the row after the descriptor's criteria: the check box goes in column 0 and the edit
    // in column 1.
    const int row = nextCriteriaRow();
    criteriaLayout()->addWidget(check, row, 0);
    criteriaLayout()->addWidget(name, row, 1);

    SpeedButton3 = addButton(QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    lc::connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
}

void TfrmQKaidan::SpeedButton3Click()
{
    lc::pickGoodsCriteria(this);
}

void TfrmQKaidan::preview()
{
    // The list is printed through the TfrmRKaidan layout, with this window as the report's parent.
    lc::ReportWindow report(QStringLiteral("TfrmRKaidan"), this);
    report.preview();
}
