/*
 * Describes the finished-goods stock-out line query for StockLineQueryWindow: lines from
 * chukugoodsinfo without a manner column, newest date first, printed through TfrmRQchuku.
 */
#include "stock/Formqchuku.h"

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQchuku");
    k.caption = QStringLiteral("成品出库查询");
    k.lineTable = QStringLiteral("chukugoodsinfo");
    k.resultName = QStringLiteral("Q_chuku");
    k.stockIn = false;
    k.mannerColumn = false;
    k.newestDateFirst = true;
    k.reportName = QStringLiteral("TfrmRQchuku");
    return k;
}

} // namespace

TfrmQchuku::TfrmQchuku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
}
