/*
 * Configures the shared settlement window for suppliers: the supplier table and company column,
 * supplier titles, no customer-only grid columns, and the purchase-receipt report.
 */
#include "finance/Formfcyjiezhang.h"

TfrmFCYJiezhang::TfrmFCYJiezhang(QWidget* parent)
    : lc::SettlementWindow({QStringLiteral("frmFCYJiezhang"), QStringLiteral("付款结算管理"),
                            lc::SettlementSide::suppliers(), QStringLiteral("supplier"), QStringLiteral("supp_company"),
                            QStringLiteral("供应商"), QStringLiteral("供应商名称"), false,
                            QStringLiteral("TfrmRQCaigouruku")},
                           parent)
{
}
