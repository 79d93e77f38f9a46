/*
 * Sets up the customer-order window (客户订单) on sellcontract and sellcontractdetail by handing
 * OrderDocumentWindow a descriptor and an OrderParts, then adds the unit-price column and a tool
 * that opens a production plan. The descriptor holds the dataset and source names, the tables, the
 * user messages, counter category KHDD and the list grid columns. The OrderParts holds the
 * customer lookup, the header columns copied onto lines and the tables whose rows block a delete.
 * Print and the plan tool both refuse while a line is unsaved.
 */
#include "trade/Formsalerecord.h"

#include "production/FormShengchanJihualb.h"
#include "trade/Formqdingdan.h"
#include "reports/report_window.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"

#include <memory>

namespace {

// Builds the descriptor. Its names, tables and counter values pass through to
// OrderDocumentWindow's constructor before any member exists.
lc::DocumentDescriptor saleDescriptor()
{
    lc::DocumentDescriptor d;
    d.names.objectName = QStringLiteral("frmSaleRecord");
    d.names.caption = QStringLiteral("客户订单");
    d.names.pages.listCaption = QStringLiteral("订单列表");
    d.names.pages.detailCaption = QStringLiteral("详细资料");
    d.names.listTitle = QStringLiteral("客户订单列表");
    d.names.detailTitle = QStringLiteral("客户订单详细");
    d.names.headerDataset = QStringLiteral("T_Sale");
    d.names.headerSource = QStringLiteral("DS_Sale");
    d.names.lineDataset = QStringLiteral("T_SaleDetail");
    d.names.lineSource = QStringLiteral("DS_SaleDetail");
    d.names.listDataset = QStringLiteral("Q_SaleDetaillb");
    d.names.listSource = QStringLiteral("DS_SaleDetaillb");
    d.names.numberEdit = QStringLiteral("DBEdit2");
    d.names.newFailure = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在添加");
    d.names.insertFailure = QStringLiteral("请先按保存按钮（客户信息保存），然后在插入行");
    d.names.lineInsertFailure = QStringLiteral("请先保存客户订单基本信息");
    d.tables.headerTable = QStringLiteral("sellcontract");
    d.tables.numberColumn = QStringLiteral("seco_no");
    d.tables.lineTable = QStringLiteral("sellcontractdetail");
    d.tables.lineNumberColumn = QStringLiteral("scod_secono");
    d.tables.lineGoodsColumn = QStringLiteral("scod_ourserial");
    // No order is on show until one is opened or made by New.
    d.tables.headerSql = QStringLiteral("select * from sellcontract where 1 = 0");
    // The list page shows every order line, sorted by order number in descending order.
    d.tables.listSql = QStringLiteral("select * from sellcontractdetail order by scod_secono desc");
    // Finished products only.
    d.tables.pickerSql = QStringLiteral("select * from goodsdetail where catavalue = 1 order by catavalue");
    d.counter.category = QStringLiteral("KHDD");
    // These columns serve the list grid. The line grid copies them in the constructor and adds one
    // column.
    d.lineColumns = {
        lc::DbGridColumn(QStringLiteral("scod_kaidanriqi"), QStringLiteral("开单日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_secono"), QStringLiteral("序号"), 64),
        lc::DbGridColumn(QStringLiteral("scod_kehuming"), QStringLiteral("客户名称"), 120),
        lc::DbGridColumn(QStringLiteral("scod_deadline"), QStringLiteral("交货日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_kdanhao"), QStringLiteral("客户订单"), 90),
        lc::DbGridColumn(QStringLiteral("shenchanhao"), QStringLiteral("生产单号"), 80),
        lc::DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货  号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名称及规格"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 44),
        lc::DbGridColumn(QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64),
        lc::DbGridColumn(QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64),
        lc::DbGridColumn(QStringLiteral("scod_state"), QStringLiteral("状态"), 56),
        lc::DbGridColumn(QStringLiteral("memon"), QStringLiteral("备  注"), 120),
    };
    return d;
}

// Builds the customer lookup for the header partner field and the plan number column.
lc::OrderParts saleParts()
{
    lc::OrderParts p;
    p.partnerTable = QStringLiteral("customer");
    p.partnerColumn = QStringLiteral("cust_company");
    p.partnerCaption = QStringLiteral("客户名称");
    p.headerPlanColumn = QStringLiteral("seco_jihuadan");
    p.planCaption = QStringLiteral("计划单号");
    // Each pair joins a line column to a header column: customer name, the customer's own order
    // number and the plan number.
    p.headerCopies = {{QStringLiteral("scod_kehuming"), QStringLiteral("seco_custcompany")},
                      {QStringLiteral("scod_kdanhao"), QStringLiteral("seco_duifangdingdan")},
                      {QStringLiteral("scod_jihuadan"), QStringLiteral("seco_jihuadan")}};
    // Each entry names a table and its column that point at an order, with the message shown when
    // that table blocks the order's delete: delivery notes, then production orders.
    p.references = {{QStringLiteral("kaidangoodsdetail"), QStringLiteral("kdgd_dingdanid"), true,
                     QStringLiteral("送货单中有该订单，所以不能删除")},
                    {QStringLiteral("shengchangoodsinfo"), QStringLiteral("scgi_dingdanid"), false,
                     QStringLiteral("生产单中有该订单，所以不能删除")}};
    return p;
}

} // namespace

// The base constructor builds the window from the two part sets, so the dataset pointers are only
// valid once it returns. FormCreate runs last, after the grid and the tool exist.
TfrmSaleRecord::TfrmSaleRecord(QWidget* parent) : lc::OrderDocumentWindow(saleDescriptor(), saleParts(), parent)
{
    T_Sale = headerDataset();
    T_SaleDetail = lines();
    Q_SaleDetaillb = list();
    // The line grid shows the unit price besides the list's columns.
    QList<lc::DbGridColumn> cols = descriptor().lineColumns;
    // Position 11 is scod_dingdannum, so the price column lands between 单位 and 订单量.
    cols.insert(11, lc::DbGridColumn(QStringLiteral("scod_price"), QStringLiteral("单价"), 60));
    DBGrid2->setColumns(cols);

    SpeedButton3 = addFamilyTool(QStringLiteral("SpeedButton3"), QStringLiteral("生产计划单"),
                                 QStyle::SP_FileDialogListView, [this] { SpeedButton3Click(); });
    FormCreate();
}

void TfrmSaleRecord::print()
{
    if (lineUnsaved()) {
        lc::Dialogs::instance().message(QStringLiteral("请先保存商品信息，然后在打印"));
        return;
    }
    // The report is previewed modally on the stack and is gone when the method returns.
    lc::ReportWindow report(QStringLiteral("TfrmRSalerecord"), this);
    report.preview();
}

// The plan of the order on show, made from its lines.
void TfrmSaleRecord::SpeedButton3Click()
{
    // Needs an order on show with an order quantity typed in.
    if (!documentOpen() || quantityEdit->text().trimmed().isEmpty()) {
        lc::Dialogs::instance().message(QStringLiteral("请先输入订单量，才能开生产计划单"));
        return;
    }
    if (lineUnsaved()) {
        lc::Dialogs::instance().message(QStringLiteral("请先保存商品信息，然后在添加"));
        return;
    }
    // Only the current line's state is checked. A line marked 完成 blocks the plan.
    if (T_SaleDetail->isActive() && !T_SaleDetail->isEmpty()
        && T_SaleDetail->fieldByName(QStringLiteral("scod_state"))->asString() == QStringLiteral("完成")) {
        lc::Dialogs::instance().message(QStringLiteral("此记录已经处于完成状态不能开生产计划单"));
        return;
    }
    std::unique_ptr<TfrmShengchanJihualb> f(new TfrmShengchanJihualb(this));
    // The plan window gets the order number of the current line in Edit1. It is deleted when f
    // goes out of scope after the modal run.
    f->Edit1->setText(T_SaleDetail->fieldByName(QStringLiteral("scod_secono"))->asString());
    lc::Dialogs::instance().execModal(f.get());
}

QWidget* TfrmSaleRecord::createQueryWindow()
{
    return new TfrmQDingdan(this);
}
