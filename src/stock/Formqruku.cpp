/*
 * Describes the finished-goods stock-in line query for StockLineQueryWindow: lines from
 * rukugoodsinfoqt with a manner column, not newest date first, printed through TfrmRQruku.
 */
#include "stock/Formqruku.h"

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQruku");
    k.caption = QStringLiteral("成品入库查询");
    k.lineTable = QStringLiteral("rukugoodsinfoqt");
    k.resultName = QStringLiteral("Q_ruku");
    k.stockIn = true;
    k.mannerColumn = true;
    k.newestDateFirst = false;
    k.reportName = QStringLiteral("TfrmRQruku");
    return k;
}

} // namespace

TfrmQruku::TfrmQruku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
}
