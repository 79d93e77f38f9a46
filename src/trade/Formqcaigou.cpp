/*
 * Builds the purchase-receipt query window from a descriptor. receiptQuery fills in the join, the
 * fixed filter, the sort orders, the lookups, the grid columns and the criteria, and
 * lc::QueryWindow is built from it before the constructor body runs. The constructor then takes
 * the base's result dataset as Q_Kaidan, opens a read-only company table for the print, and adds
 * the goods-picker and 修 改 buttons and the hand-back edit. 修 改 writes the current receipt number
 * into Edit1 and ends the dialog with result 1, so the caller reads Edit1 once the modal run
 * returns.
 */
#include "trade/Formqcaigou.h"

#include "data/database.h"
#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "ui/exception_handler.h"
#include <QLineEdit>
#include <QPushButton>

namespace {

// Evaluated once per window, as the base-class argument. When DM does not exist yet, the lookups
// are left out and the supplier and category criteria get null sources, but every other part of
// the descriptor is still filled.
lc::QueryWindowDescriptor receiptQuery()
{
    lc::QueryWindowDescriptor d;
    d.instanceName = QStringLiteral("frmQCaigou");
    d.caption = QStringLiteral("采购入库单查询");
    d.resultName = QStringLiteral("Q_Kaidan");
    d.sourceName = QStringLiteral("DS_Kaidan");
    // Every column of the receipt line, of the order line it receives (its
    // id as id_1) and of that line's goods (id_2). The order line's id is
    // compared as text with the receipt line's text reference (both forms
    // are indexed); a receipt line whose order line or goods is missing is
    // not listed. SQLite is kept from looking the receipt lines up
    // by their reference: it then reads them in the list's order, each with
    // its order line found by that index, instead of reading every order
    // line first and sorting the whole join.
    const lc::Dialect& dialect = lc::Database::instance().dialect();
    // arg() puts the dialect's unindexed() wrapping of the receipt line's reference where %1
    // stands. The order line id is cast to varchar(30), so both sides of the first join compare as
    // text.
    d.select = QStringLiteral(
                   "select * from caigourukugoodsinfo "
                   "join caigoudetail on %1 = cast(caigoudetail.id as varchar(30)) "
                   "join goodsdetail on caigoudetail.scod_ourserial = goodsdetail.ourserial")
                   .arg(dialect.unindexed(QStringLiteral("caigourukugoodsinfo.kdgd_dingdanid")));
    // This condition is applied on every run, whatever is ticked. Rows whose catavalue is -1 never
    // appear, and a NULL catavalue also fails the SQL comparison, so those rows are left out too.
    d.fixedCondition = QStringLiteral("catavalue <> -1");
    // Each entry pairs a name and a caption with the ORDER BY text used when it is chosen: the
    // date orders sort on kdgd_riqi and the number orders on kdgd_kdinno.
    d.orders = {{QStringLiteral("riqi"), QStringLiteral("入库日期降序"), QStringLiteral("kdgd_riqi desc")},
                {QStringLiteral("riqi1"), QStringLiteral("入库日期升序"), QStringLiteral("kdgd_riqi")},
                {QStringLiteral("xuhao"), QStringLiteral("序号降序"), QStringLiteral("kdgd_kdinno desc")},
                {QStringLiteral("xuhao1"), QStringLiteral("序号升序"), QStringLiteral("kdgd_kdinno")}};
    // This picks, by its position in d.orders, which sort is ticked when the window opens.
    d.checkedOrder = 2;
    d.size = QSize(1000, 640);
    // The lookups exist only with the data module. Colour and unit map the line's id columns to
    // their Chinese names, and dizhi and dianhua fetch the supplier's address and phone by
    // matching scod_kehuming against supp_company.
    if (DM) {
        d.lookups = {{QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                      QStringLiteral("Color_Cn"), QStringLiteral("颜色")},
                     {QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                      QStringLiteral("unit_cn"), QStringLiteral("单位")},
                     {QStringLiteral("dizhi"), QStringLiteral("scod_kehuming"), DM->T_Supplier,
                      QStringLiteral("supp_company"), QStringLiteral("supp_addr"), QString()},
                     {QStringLiteral("dianhua"), QStringLiteral("scod_kehuming"), DM->T_Supplier,
                      QStringLiteral("supp_company"), QStringLiteral("supp_phone"), QString()}};
    }
    // Each column is given as field, caption and width. colorcn and unitcn come from the lookups
    // above; every other field comes from the joined select.
    d.columns = {lc::DbGridColumn(QStringLiteral("kdgd_riqi"), QStringLiteral("入库日期"), 90),
                 lc::DbGridColumn(QStringLiteral("kdgd_kdinno"), QStringLiteral("序 号"), 110),
                 lc::DbGridColumn(QStringLiteral("scod_kehuming"), QStringLiteral("供应商名称"), 120),
                 lc::DbGridColumn(QStringLiteral("scod_kdanhao"), QStringLiteral("采购单号"), 90),
                 lc::DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货 号"), 100),
                 lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120),
                 lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
                 lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50),
                 lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 44),
                 lc::DbGridColumn(QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_goodsnum"), QStringLiteral("收货量"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_ssgoodsnum"), QStringLiteral("实收量"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_abate"), QStringLiteral("折扣"), 50),
                 lc::DbGridColumn(QStringLiteral("kdgd_price"), QStringLiteral("单价"), 64),
                 lc::DbGridColumn(QStringLiteral("kdgd_total"), QStringLiteral("金 额"), 80),
                 lc::DbGridColumn(QStringLiteral("kdgd_memo"), QStringLiteral("备  注"), 140)};

    // The range filters kdgd_riqi between the qi and zhi edits, and the 截至日期 part has its own
    // check box.
    lc::QueryCriterion dates = lc::QueryCriterion::dateRange(QStringLiteral("criqi"), QStringLiteral("起止日期"),
                                                             QStringLiteral("qi"), QStringLiteral("zhi"),
                                                             QStringLiteral("截至日期"), QStringLiteral("kdgd_riqi"));
    // This gives the 截至日期 check box its object name, criqi1.
    dates.toCheckName = QStringLiteral("criqi1");
    // The order line keeps the supplier's name cut to its column.
    lc::QueryCriterion supplier = lc::QueryCriterion::choice(
        QStringLiteral("ckehu"), QStringLiteral("供应商"), QStringLiteral("ekehu"), QStringLiteral("scod_kehuming"),
        DM ? DM->DS_Supplier : nullptr, QStringLiteral("supp_company"));
    // storedIn names the table whose scod_kehuming column holds the value, so the chosen supplier
    // is compared in the form that column keeps it.
    supplier.storedIn = QStringLiteral("caigoudetail");
    // Criteria are appended in the order shown. The category criterion displays cata_name from the
    // goods-type source but compares that entry's id against catavalue.
    d.criteria << lc::QueryCriterion::text(QStringLiteral("chuohao"), QStringLiteral("货 号"),
                                           QStringLiteral("ehuohao"), QStringLiteral("scod_ourserial"))
               << lc::QueryCriterion::text(QStringLiteral("cmingcheng"), QStringLiteral("名 称"),
                                           QStringLiteral("emingcheng"), QStringLiteral("goodsnamecn"))
               << lc::QueryCriterion::text(QStringLiteral("cguige"), QStringLiteral("规 格"),
                                           QStringLiteral("eguige"), QStringLiteral("goodsspec"))
               << lc::QueryCriterion::key(QStringLiteral("cyanse"), QStringLiteral("类 别"), QStringLiteral("eyanse"),
                                          QStringLiteral("catavalue"), DM ? DM->DS_GoodsType : nullptr,
                                          QStringLiteral("id"), QStringLiteral("cata_name"))
               << supplier
               << lc::QueryCriterion::text(QStringLiteral("cdingdan"), QStringLiteral("采购单号"),
                                           QStringLiteral("edingdan"), QStringLiteral("scod_kdanhao"))
               << dates;
    return d;
}

} // namespace

TfrmQCaigou::TfrmQCaigou(QWidget* parent) : lc::QueryWindow(receiptQuery(), parent)
{
    // This is a pointer to the dataset the base built under resultName. SpeedButton5Click reads
    // the current receipt from it.
    Q_Kaidan = resultQuery();
    T_Company = new lc::TableDataset(this);
    T_Company->setObjectName(QStringLiteral("T_Company"));
    T_Company->setTableName(QStringLiteral("company"));
    T_Company->setReadOnly(true);
    // The company table is opened here, at construction, inside lc::guard. The delivery-note
    // window instead opens its company table only on first print.
    lc::guard([this] { T_Company->open(); });

    SpeedButton3 = addButton(QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    SpeedButton5 = addButton(QStringLiteral("SpeedButton5"), QStringLiteral("修 改"));
    // Edit1 is the line edit whose text the calling window reads back after the dialog closes.
    Edit1 = lc::addHandBackEdit(this);
    lc::connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    lc::connectGuarded(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
}

void TfrmQCaigou::SpeedButton3Click()
{
    lc::pickGoodsCriteria(this);
}

void TfrmQCaigou::SpeedButton5Click()
{
    // With no active or non-empty result, the hand-back is an empty string, yet done(1) still
    // runs. For example, pressing 修 改 on an empty list returns 1 with Edit1 blank, so the caller
    // has to check the text.
    Edit1->setText(Q_Kaidan->isActive() && !Q_Kaidan->isEmpty()
                       ? Q_Kaidan->fieldByName(QStringLiteral("kdgd_kdinno"))->asString()
                       : QString());
    done(1);
}

void TfrmQCaigou::preview()
{
    // The list is printed through the TfrmRQCaigou layout, with this window as the report's
    // parent.
    lc::ReportWindow report(QStringLiteral("TfrmRQCaigou"), this);
    report.preview();
}
