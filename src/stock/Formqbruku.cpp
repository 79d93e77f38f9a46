/*
 * Describes the semi-finished stock-in line query for StockLineQueryWindow: brukugoodsinfo read as
 * stock-in, with the manner column and newestDateFirst off, printing TfrmRbruku.
 */
#include "stock/Formqbruku.h"

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQbruku");
    k.caption = QStringLiteral("半成品入库查询");
    k.lineTable = QStringLiteral("brukugoodsinfo");
    k.resultName = QStringLiteral("Q_cruku");
    k.stockIn = true;
    k.mannerColumn = true;
    k.newestDateFirst = false;
    k.reportName = QStringLiteral("TfrmRbruku");
    return k;
}

} // namespace

TfrmQbruku::TfrmQbruku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
}
