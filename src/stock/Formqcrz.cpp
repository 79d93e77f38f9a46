/*
 * A plain widget titled as the stock journal whose only setup is a white background.
 * autoFillBackground is needed for the palette's Window colour to be painted.
 */
#include "stock/Formqcrz.h"

#include <QPalette>

TfrmQCrz::TfrmQCrz(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmQCrz"));
    setWindowTitle(QStringLiteral("出入库流水帐"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}
