/*
 * Configures the shared settlement window for customers: the customer table and company column,
 * the customer-only grid columns, and the delivery-list report.
 */
#include "finance/Formfyjiezhang.h"

TfrmFYJiezhang::TfrmFYJiezhang(QWidget* parent)
    : lc::SettlementWindow({QStringLiteral("frmFYJiezhang"), QStringLiteral("货款结算管理"),
                            lc::SettlementSide::customers(), QStringLiteral("customer"), QStringLiteral("cust_company"),
                            QStringLiteral("客户名称"), QStringLiteral("客户名称"), true, QStringLiteral("TfrmRQKaidan")},
                           parent)
{
}
