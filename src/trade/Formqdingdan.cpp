/*
 * Sets up lc::OrderQueryWindow for customer orders on sellcontractdetail, with the customers as
 * partners and sorts on entry date or sequence number. Unlike the purchase-order kind, it sets no
 * stock column, statistics date column, partner lookups or company flag, so those keep
 * OrderQueryKind's defaults.
 */
#include "trade/Formqdingdan.h"

#include "datamodule/Datamodal.h"

namespace {

lc::OrderQueryKind customerOrders()
{
    lc::OrderQueryKind k;
    k.instanceName = QStringLiteral("frmQDingdan");
    k.caption = QStringLiteral("订单查询");
    k.lineTable = QStringLiteral("sellcontractdetail");
    k.partnerCaption = QStringLiteral("客 户");
    // Without the data module the partner source is null.
    k.partners = DM ? DM->DS_Customer : nullptr;
    k.partnerField = QStringLiteral("cust_company");
    k.partnerColumn = QStringLiteral("客户名称");
    k.orderCaption = QStringLiteral("订单号");
    k.orderColumn = QStringLiteral("客户订单号");
    k.orders = {{QStringLiteral("riqi"), QStringLiteral("开单日期降序"), QStringLiteral("scod_kaidanriqi desc")},
                {QStringLiteral("riqi1"), QStringLiteral("开单日期升序"), QStringLiteral("scod_kaidanriqi")},
                {QStringLiteral("xuhao"), QStringLiteral("序号降序"), QStringLiteral("scod_secono desc")},
                {QStringLiteral("xuhao1"), QStringLiteral("序号升序"), QStringLiteral("scod_secono")}};
    k.checkedOrder = 3;
    k.listReport = QStringLiteral("TfrmRDingdanTongji");
    return k;
}

} // namespace

TfrmQDingdan::TfrmQDingdan(QWidget* parent) : lc::OrderQueryWindow(customerOrders(), parent) {}
