/*
 * Sets up lc::OrderQueryWindow for purchase orders. purchaseOrders fills an OrderQueryKind that
 * names the caigoudetail line table, uses the suppliers as partners, and gives the sort orders,
 * the list report, a stock column and the supplier address and phone lookups. The constructor only
 * passes that to the base.
 */
#include "trade/Formqcaigourecord.h"

#include "datamodule/Datamodal.h"

namespace {

lc::OrderQueryKind purchaseOrders()
{
    lc::OrderQueryKind k;
    k.instanceName = QStringLiteral("frmQCaigouRecord");
    k.caption = QStringLiteral("采购订单查询");
    k.lineTable = QStringLiteral("caigoudetail");
    k.partnerCaption = QStringLiteral("供应商");
    // Without the data module the partner source is null.
    k.partners = DM ? DM->DS_Supplier : nullptr;
    k.partnerField = QStringLiteral("supp_company");
    k.partnerColumn = QStringLiteral("供应商");
    k.orderCaption = QStringLiteral("采购单号");
    k.orderColumn = QStringLiteral("采购单号");
    k.orders = {{QStringLiteral("riqi"), QStringLiteral("交货日期降序"), QStringLiteral("scod_deadline desc")},
                {QStringLiteral("riqi1"), QStringLiteral("交货日期升序"), QStringLiteral("scod_deadline")},
                {QStringLiteral("xuhao"), QStringLiteral("序号降序"), QStringLiteral("scod_secono desc")},
                {QStringLiteral("xuhao1"), QStringLiteral("序号升序"), QStringLiteral("scod_secono")}};
    // The starting sort is chosen by its position in k.orders.
    k.checkedOrder = 3;
    k.stockColumn = true;
    // The list by entry date, the statistics by delivery date.
    k.statisticsDateColumn = QStringLiteral("scod_deadline");
    k.listReport = QStringLiteral("TfrmRQCaigouRecord");
    if (DM) {
        // Both lookups match the line's scod_kehuming against supp_company. They exist only when
        // DM does.
        k.partnerLookups = {{QStringLiteral("supp_addr"), QStringLiteral("scod_kehuming"), DM->T_Supplier,
                             QStringLiteral("supp_company"), QStringLiteral("supp_addr"), QString()},
                            {QStringLiteral("supp_phone"), QStringLiteral("scod_kehuming"), DM->T_Supplier,
                             QStringLiteral("supp_company"), QStringLiteral("supp_phone"), QString()}};
    }
    // This sets the kind's company flag, which the customer-order kind leaves unset.
    k.company = true;
    return k;
}

} // namespace

TfrmQCaigouRecord::TfrmQCaigouRecord(QWidget* parent) : lc::OrderQueryWindow(purchaseOrders(), parent) {}
