/*
 * Describes the semi-finished stock-out line query for StockLineQueryWindow: bchukugoodsinfo read
 * as stock-out, with the manner column and newestDateFirst off, printing TfrmRbchuku.
 */
#include "stock/Formqbchuku.h"

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQbchuku");
    k.caption = QStringLiteral("半成品出库查询");
    k.lineTable = QStringLiteral("bchukugoodsinfo");
    k.resultName = QStringLiteral("Q_cchuku");
    k.stockIn = false;
    k.mannerColumn = true;
    k.newestDateFirst = false;
    k.reportName = QStringLiteral("TfrmRbchuku");
    return k;
}

} // namespace

TfrmQbchuku::TfrmQbchuku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
}
