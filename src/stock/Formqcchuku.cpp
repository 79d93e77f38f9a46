/*
 * Describes the materials stock-out line query by filling a StockLineQueryKind and handing it to
 * StockLineQueryWindow, which does the querying and printing; its lines show a manner column and
 * do not put the newest date first.
 */
#include "stock/Formqcchuku.h"

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQcchuku");
    k.caption = QStringLiteral("材料出库查询");
    k.lineTable = QStringLiteral("cchukugoodsinfo");
    k.resultName = QStringLiteral("Q_cchuku");
    k.stockIn = false;
    k.mannerColumn = true;
    k.newestDateFirst = false;
    k.reportName = QStringLiteral("TfrmRQcchuku");
    return k;
}

} // namespace

TfrmQcchuku::TfrmQcchuku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
}
