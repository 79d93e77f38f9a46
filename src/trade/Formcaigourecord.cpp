/*
 * Runs the purchase order window, built on `OrderDocumentWindow` with `purchaseDescriptor`
 * (caigou/caigoudetail, counter CGDD) and `purchaseParts` (supplier table, header-to-line copies,
 * receipt references). The constructor adds stock and customer-order lookups to the lines, then a
 * wider line grid. It also adds a batch panel that lists production plans, and a supplier popup
 * for the line editor. In the batch, the plans are read when `bt_zhengji` shows `Panel2`.
 * `SpeedButton2Click` then checks plan, delivery date and the open order before
 * `PurchaseFromPlan::add` writes the lines. For the supplier, typing in `DBEdit14` searches the
 * suppliers, a press toggles `Panel3`, and a click on a row writes that supplier into the current
 * line.
 */
#include "trade/Formcaigourecord.h"

#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "services/purchase_from_plan.h"
#include "services/receipt_booking.h"
#include "trade/Formqcaigourecord.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/line_date_picker.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// The plan list is read newest plan number first. The same SQL is set in `afterCreate` and again
// whenever the batch panel opens.
const QString kPlansSql = QStringLiteral("select * from shengchangoodsinfo order by scgi_no desc");

lc::DocumentDescriptor purchaseDescriptor()
{
    lc::DocumentDescriptor d;
    d.names.objectName = QStringLiteral("frmCaigouRecord");
    d.names.caption = QStringLiteral("采购订单");
    d.names.pages.listCaption = QStringLiteral("订单列表");
    d.names.pages.detailCaption = QStringLiteral("详细资料");
    d.names.listTitle = QStringLiteral("采购订单列表");
    d.names.detailTitle = QStringLiteral("采购订单详细");
    d.names.headerDataset = QStringLiteral("T_Sale");
    d.names.headerSource = QStringLiteral("DS_Sale");
    d.names.lineDataset = QStringLiteral("T_SaleDetail");
    d.names.lineSource = QStringLiteral("DS_SaleDetail");
    d.names.listDataset = QStringLiteral("Q_SaleDetaillb");
    d.names.listSource = QStringLiteral("DS_SaleDetaillb");
    d.names.numberEdit = QStringLiteral("DBEdit2");
    d.names.newFailure = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在添加");
    d.names.insertFailure = QStringLiteral("请先按保存按钮（客户信心保存），然后在插入行");
    d.names.lineInsertFailure = QStringLiteral("请先保存客户订单基本信息");
    // Header rows use the `seco_` columns and line rows the `scod_` columns, and the line's
    // `scod_secono` holds its order number.
    d.tables.headerTable = QStringLiteral("caigou");
    d.tables.numberColumn = QStringLiteral("seco_no");
    d.tables.lineTable = QStringLiteral("caigoudetail");
    d.tables.lineNumberColumn = QStringLiteral("scod_secono");
    d.tables.lineGoodsColumn = QStringLiteral("scod_ourserial");
    // No order is on show until one is opened or made by New.
    d.tables.headerSql = QStringLiteral("select * from caigou where 1 = 0");
    d.tables.listSql = QStringLiteral("select * from caigoudetail order by scod_secono desc");
    // The goods picker lists only goods whose `catavalue` is 1.
    d.tables.pickerSql = QStringLiteral("select * from goodsdetail where catavalue = 1 order by catavalue");
    d.counter.category = QStringLiteral("CGDD");
    // On order lines `scod_goodsnum` is the quantity still short. A receipt's `duanqueliang`
    // lookup shows the same column.
    d.lineColumns = {
        lc::DbGridColumn(QStringLiteral("scod_kaidanriqi"), QStringLiteral("开单日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_secono"), QStringLiteral("序号"), 64),
        lc::DbGridColumn(QStringLiteral("scod_kehuming"), QStringLiteral("供应商名称"), 120),
        lc::DbGridColumn(QStringLiteral("scod_deadline"), QStringLiteral("交货日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_kdanhao"), QStringLiteral("采购订单号"), 90),
        lc::DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货  号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名称及规格"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 44),
        lc::DbGridColumn(QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64),
        lc::DbGridColumn(QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64),
        lc::DbGridColumn(QStringLiteral("scod_price"), QStringLiteral("单价"), 60),
        lc::DbGridColumn(QStringLiteral("scod_total"), QStringLiteral("金额"), 70),
        lc::DbGridColumn(QStringLiteral("scod_state"), QStringLiteral("状态"), 56),
        lc::DbGridColumn(QStringLiteral("memon"), QStringLiteral("备  注"), 120),
    };
    return d;
}

lc::OrderParts purchaseParts()
{
    lc::OrderParts p;
    p.partnerTable = QStringLiteral("supplier");
    p.partnerColumn = QStringLiteral("supp_company");
    p.partnerCaption = QStringLiteral("供应商名称");
    p.headerPlanColumn = QStringLiteral("seco_shengchandan");
    p.planCaption = QStringLiteral("生产单号");
    p.partnerOrderCaption = QStringLiteral("采购订单");
    p.panelCaption = QStringLiteral("批量输入");
    // Each pair names a line column first and the header column it is copied from. For example, a
    // line's `scod_kehuming` takes the header's `seco_custcompany`.
    p.headerCopies = {{QStringLiteral("scod_kehuming"), QStringLiteral("seco_custcompany")},
                      {QStringLiteral("scod_kdanhao"), QStringLiteral("seco_duifangdingdan")},
                      {QStringLiteral("scod_shengchandan"), QStringLiteral("seco_shengchandan")}};
    // Receipt lines point to the order line by its id as text.
    p.references = {{lc::ReceiptBooking::lineTable(), QStringLiteral("kdgd_dingdanid"), true,
                     lc::ReceiptBooking::referencedText()}};
    return p;
}

} // namespace

TfrmCaigouRecord::TfrmCaigouRecord(QWidget* parent)
    : lc::OrderDocumentWindow(purchaseDescriptor(), purchaseParts(), parent)
{
    // These aliases point at the base's datasets and must be set before the lookups below use
    // `T_SaleDetail`.
    T_Sale = headerDataset();
    T_SaleDetail = lines();
    Q_SaleDetaillb = list();
    // Without `DM` none of these lookups exist, and the `goodsnum` and `dingdanhao` grid columns
    // stay empty.
    if (DM) {
        // The stock, and the customer order behind the plan a line came from.
        T_SaleDetail->addLookupField(QStringLiteral("goodsnum"), QStringLiteral("scod_ourserial"), DM->T_GoodsDetail,
                                     QStringLiteral("ourserial"), QStringLiteral("goodsnum"), lc::ColumnType::Float)
            ->setDisplayLabel(QStringLiteral("库存"));
        // The two lookups chain. `dingdanid` is the customer order id of the plan named in
        // `scod_shengchandan`, and `dingdanhao` then reads `scod_kdanhao` of that id from
        // `T_dingdan`. The second relies on the first already being added.
        T_SaleDetail->addLookupField(QStringLiteral("dingdanid"), QStringLiteral("scod_shengchandan"), DM->T_Shenchan,
                                     QStringLiteral("scgi_no"), QStringLiteral("scgi_dingdanid"), lc::ColumnType::Integer);
        T_SaleDetail->addLookupField(QStringLiteral("dingdanhao"), QStringLiteral("dingdanid"), DM->T_dingdan,
                                     QStringLiteral("id"), QStringLiteral("scod_kdanhao"), lc::ColumnType::Text, 30);
    }
    // This grid adds customer order, plan number and stock to the descriptor's columns.
    DBGrid2->setColumns({
        lc::DbGridColumn(QStringLiteral("scod_kaidanriqi"), QStringLiteral("开单日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_secono"), QStringLiteral("序号"), 64),
        lc::DbGridColumn(QStringLiteral("dingdanhao"), QStringLiteral("客户订单"), 90),
        lc::DbGridColumn(QStringLiteral("scod_shengchandan"), QStringLiteral("生产单号"), 80),
        lc::DbGridColumn(QStringLiteral("scod_kdanhao"), QStringLiteral("采购订单号"), 90),
        lc::DbGridColumn(QStringLiteral("scod_kehuming"), QStringLiteral("供应商名称"), 120),
        lc::DbGridColumn(QStringLiteral("scod_deadline"), QStringLiteral("交货日期"), 96),
        lc::DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货  号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名称及规格"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 44),
        lc::DbGridColumn(QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64),
        lc::DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("库存"), 64),
        lc::DbGridColumn(QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64),
        lc::DbGridColumn(QStringLiteral("scod_price"), QStringLiteral("单价"), 60),
        lc::DbGridColumn(QStringLiteral("scod_total"), QStringLiteral("金额"), 70),
        lc::DbGridColumn(QStringLiteral("scod_state"), QStringLiteral("状态"), 56),
        lc::DbGridColumn(QStringLiteral("memon"), QStringLiteral("备  注"), 120),
    });

    // The batch panel: a plan from the list and a delivery date.
    Q_Shengchan = new lc::QueryDataset(this);
    // The plan list is read-only. The row current in it is the plan that `SpeedButton2Click` uses.
    Q_Shengchan->setObjectName(QStringLiteral("Q_Shengchan"));
    Q_Shengchan->setReadOnly(true);
    DS_Shengchan = new lc::DataSource(Q_Shengchan, this);
    DS_Shengchan->setObjectName(QStringLiteral("DS_Shengchan"));
    DBGrid4 = new lc::DbGrid(Panel2);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setReadOnly(true);
    DBGrid4->setRowSelect(true);
    DBGrid4->setDataSource(DS_Shengchan);
    DBGrid4->setColumns({lc::DbGridColumn(QStringLiteral("scgi_no"), QStringLiteral("生产单号"), 120)});
    DBGrid4->setMinimumSize(160, 120);
    // The machine's number and count belong to the whole-machine insert.
    for (QWidget* w : {static_cast<QWidget*>(t_zjbianhao), static_cast<QWidget*>(t_zjnum)}) {
        w->hide();
        if (auto* row = qobject_cast<QHBoxLayout*>(Panel2->layout())) {
            const int i = row->indexOf(w);
            if (i > 0 && row->itemAt(i - 1)->widget())
                row->itemAt(i - 1)->widget()->hide();
        }
    }
    // `setAutoDefault(false)` stops the cancel button from turning into the default button when it
    // has focus.
    SpeedButton3 = new QPushButton(QStringLiteral("取消"), Panel2);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setAutoDefault(false);
    if (auto* row = qobject_cast<QHBoxLayout*>(Panel2->layout())) {
        // The plan grid goes first in the row and the cancel button right after `SpeedButton2`. If
        // `Panel2` has no horizontal layout, neither widget is placed.
        row->insertWidget(0, DBGrid4);
        row->insertWidget(row->indexOf(SpeedButton2) + 1, SpeedButton3);
    }
    lc::connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    // The plans are read when the panel is shown (after the family's own
    // handler), always in full.
    lc::connectGuarded(bt_zhengji, &QToolButton::clicked, this, [this] {
        // When the click has just hidden the panel, the plans are not read again.
        if (Panel2->isHidden())
            return;
        Q_Shengchan->close();
        Q_Shengchan->setSql(kPlansSql);
        Q_Shengchan->open();
    });

    // The supplier editor is built after the line grid and batch panel, and before `FormCreate`,
    // which needs every widget in place.
    buildLineSupplier();
    T_Company = new lc::TableDataset(this);
    T_Company->setObjectName(QStringLiteral("T_Company"));
    T_Company->setTableName(QStringLiteral("company"));
    T_Company->setReadOnly(true);
    FormCreate();
}

void TfrmCaigouRecord::buildLineSupplier()
{
    // The order date is read-only in its edit and is changed only through the picker, which writes
    // `scod_kaidanriqi` on the lines.
    DBEdit13 = lineEdit(QStringLiteral("DBEdit13"), QStringLiteral("scod_kaidanriqi"));
    DBEdit13->setReadOnly(true);
    auto* dateBox = new lc::LineDatePicker(DBEdit13, QStringLiteral("DateTimePicker3"), T_SaleDetail,
                                           QStringLiteral("scod_kaidanriqi"), lineEditorBox());
    DateTimePicker3 = dateBox->picker();
    addEditor(3, 0, QStringLiteral("开单日期"), dateBox, 3);
    DBEdit14 = lineEdit(QStringLiteral("DBEdit14"), QStringLiteral("scod_kehuming"));
    addEditor(3, 4, QStringLiteral("供应商"), DBEdit14, 3);

    Q_Customer1 = new lc::QueryDataset(this);
    Q_Customer1->setObjectName(QStringLiteral("Q_Customer1"));
    Q_Customer1->setReadOnly(true);
    DS_Customer1 = new lc::DataSource(Q_Customer1, this);
    DS_Customer1->setObjectName(QStringLiteral("DS_Customer1"));
    // The popup is a child of `TabSheet2` and floats over it. It starts hidden at 260 by 180 and
    // is shown and hidden by `DBEdit14Click`.
    auto* panel = new QFrame(TabSheet2);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    DBGrid5 = new lc::DbGrid(panel);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setReadOnly(true);
    DBGrid5->setRowSelect(true);
    DBGrid5->setDataSource(DS_Customer1);
    DBGrid5->setColumns({lc::DbGridColumn(QStringLiteral("supp_company"), QStringLiteral("供应商名称"), 220)});
    col->addWidget(DBGrid5);
    panel->resize(260, 180);
    panel->hide();
    Panel3 = panel;
    lc::connectGuarded(DBEdit14, &QLineEdit::textEdited, this, [this] { DBEdit14Change(); });
    lc::connectGuarded(DBGrid5, &lc::DbGrid::cellClicked, this, [this] { DBGrid5CellClick(); });
    // The event filter turns a mouse press on `DBEdit14` into `DBEdit14Click`, which opens or
    // closes the popup.
    DBEdit14->installEventFilter(this);
}

void TfrmCaigouRecord::DBEdit14Change()
{
    // With no order open, typing does not search.
    if (!documentOpen())
        return;
    // The typed text is searched in `supplier.supp_company`, and the matches fill `Q_Customer1`
    // for the popup grid.
    searchPartners(*Q_Customer1, QStringLiteral("supplier"), {QStringLiteral("supp_company")}, DBEdit14->text());
}

void TfrmCaigouRecord::DBEdit14Click()
{
    // The full supplier list is opened only if the popup is hidden and no search has made the
    // query active. An earlier search result is therefore kept.
    if (!Panel3->isVisible() && !Q_Customer1->isActive())
        Q_Customer1->open();
    lc::togglePopupAt(Panel3, DBEdit14, TabSheet2, true);
}

void TfrmCaigouRecord::DBGrid5CellClick()
{
    // Nothing happens unless both the supplier list and the order lines are active and have a
    // current row.
    if (!Q_Customer1->isActive() || Q_Customer1->isEmpty() || !T_SaleDetail->isActive() || T_SaleDetail->isEmpty())
        return;
    // The line is put into edit and the supplier is written, but not posted. Saving is left to the
    // line's normal save.
    T_SaleDetail->edit();
    T_SaleDetail->fieldByName(QStringLiteral("scod_kehuming"))->setValue(Q_Customer1->fieldByName(QStringLiteral("supp_company"))->value());
    Panel3->hide();
}

bool TfrmCaigouRecord::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit14 && event->type() == QEvent::MouseButtonPress) {
        // The press is handled through `lc::guard`, and then still passed to the base filter,
        // whose result is returned.
        lc::guard([this] { DBEdit14Click(); });
    }
    return lc::OrderDocumentWindow::eventFilter(watched, event);
}

void TfrmCaigouRecord::afterCreate()
{
    lc::OrderDocumentWindow::afterCreate();
    // `Q_Customer1` starts as every supplier, and searches later replace its SQL through
    // `searchPartners`.
    Q_Customer1->setSql(QStringLiteral("select * from supplier"));
    Q_Shengchan->setSql(kPlansSql);
}

void TfrmCaigouRecord::closeMore()
{
    // After the base close, the popup is hidden and the extra datasets are closed, so the next
    // opening reads them again.
    lc::OrderDocumentWindow::closeMore();
    Panel3->hide();
    Q_Customer1->close();
    T_Company->close();
    Q_Shengchan->close();
}

void TfrmCaigouRecord::SpeedButton2Click()
{
    // The plan is the current row of the plan grid, trimmed. An inactive or empty list counts as
    // no plan chosen.
    const QString plan = Q_Shengchan->isActive() && !Q_Shengchan->isEmpty()
                             ? Q_Shengchan->fieldByName(QStringLiteral("scgi_no"))->asString().trimmed()
                             : QString();
    if (plan.isEmpty()) {
        lc::Dialogs::instance().message(QStringLiteral("请选择生产单号"));
        return;
    }
    // The delivery date must match yyyy-MM-dd exactly, or it is refused.
    const QDate deadline = QDate::fromString(t_jhriqi->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!deadline.isValid()) {
        lc::Dialogs::instance().message(QStringLiteral("请输入交货日期"));
        return;
    }
    // No order on show: the batch has no order to add its lines to.
    if (!documentOpen() || numberOnShow().isEmpty()) {
        lc::Dialogs::instance().message(descriptor().names.lineInsertFailure);
        return;
    }
    // The base's own refusal to add lines, such as an unsaved line, is checked only after plan,
    // date and open order pass.
    const QString refusal = lineInsertRefusal();
    if (!refusal.isEmpty()) {
        lc::Dialogs::instance().message(refusal);
        return;
    }
    // The supplier and the supplier's order number are taken from the header, so every batch line
    // carries the same ones.
    lc::PurchaseHeader header;
    header.number = numberOnShow();
    header.supplier = T_Sale->fieldByName(QStringLiteral("seco_custcompany"))->asString();
    header.supplierOrder = T_Sale->fieldByName(QStringLiteral("seco_duifangdingdan"))->asString();
    try {
        lc::PurchaseFromPlan::add(T_SaleDetail->database(), header, plan, deadline);
    } catch (...) {
        // After a failed add the lines are read again, so the grid shows whatever the database
        // kept.
        reloadLines();
        failWith(descriptor().names.lineInsertFailure);
        return;
    }
    // The panel closes only on success, and the lines are shown from the first row.
    showLinesFromFirst();
    Panel2->hide();
}

void TfrmCaigouRecord::SpeedButton3Click()
{
    // Cancel only hides the panel. The chosen plan and date stay for the next time it opens.
    Panel2->hide();
}

void TfrmCaigouRecord::print()
{
    // Unlike the receipt window, the order print has no line-count limit.
    if (lineUnsaved()) {
        lc::Dialogs::instance().message(QStringLiteral("请先保存商品信息，然后在打印"));
        return;
    }
    // The company table is opened on the first print, and `closeMore` closes it again.
    if (!T_Company->isActive())
        T_Company->open();
    lc::ReportWindow report(QStringLiteral("TfrmRCaigouRecord"), this);
    report.preview();
}

QWidget* TfrmCaigouRecord::createQueryWindow()
{
    return new TfrmQCaigouRecord(this);
}
