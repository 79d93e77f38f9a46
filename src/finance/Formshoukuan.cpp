/*
 * Configures the shared voucher window for receipts on table skpz with counter SKPZ, hides the
 * print button, and supplies the receipt query window.
 */
#include "finance/Formshoukuan.h"

#include "finance/Formqskpz.h"
#include <QToolButton>

TfrmShoukuan::TfrmShoukuan(QWidget* parent)
    : lc::VoucherWindow({QStringLiteral("frmShoukuan"), QStringLiteral("收款单"), QStringLiteral("skpz"),
                         QStringLiteral("SKPZ"), QStringLiteral("收款列表"), QStringLiteral("收款详细"), false},
                        parent)
{
    // There is no receipt voucher form to print.
    ToolButton13->setVisible(false);
}

QWidget* TfrmShoukuan::createQuery()
{
    return new TfrmQSkpz(this);
}
