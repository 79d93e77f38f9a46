/*
 * Configures the shared voucher window for payment requests on table lkpz with counter LKPZ, and
 * supplies the payment-request query window as its query.
 */
#include "finance/Formpiaojudayin.h"

#include "finance/Formqlkpz.h"

TfrmPiaojuDayin::TfrmPiaojuDayin(QWidget* parent)
    : lc::VoucherWindow({QStringLiteral("frmPiaojuDayin"), QStringLiteral("领款单"), QStringLiteral("lkpz"),
                         QStringLiteral("LKPZ"), QStringLiteral("领 款 凭 证 列 表"), QStringLiteral("领 款 凭 证"), true},
                        parent)
{
}

QWidget* TfrmPiaojuDayin::createQuery()
{
    return new TfrmQLkpz(this);
}
