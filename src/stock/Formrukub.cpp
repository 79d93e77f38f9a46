/*
 * Describes the semi-finished stock-in document for StockInWindow: the shared stock-in descriptor
 * on brukugoods / brukugoodsinfo with counter BRK left as built, plus the SemiFinishedIn line
 * query.
 */
#include "stock/Formrukub.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockInDescriptor({QStringLiteral("frmRukub"), QStringLiteral("半成品入库"),
                                                         QStringLiteral("半成品入库列表"), QStringLiteral("半成品入库详细"),
                                                         QStringLiteral("brukugoods"), QStringLiteral("brukugoodsinfo"),
                                                         QStringLiteral("BRK")});
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("入库量");
    // The date input is captioned 交货日期 here, where the other stock-in windows use 入库日期.
    in.dateCaption = QStringLiteral("交货日期");
    in.query = lc::StockLineQuery::SemiFinishedIn;
    return in;
}

} // namespace

TfrmRukub::TfrmRukub(QWidget* parent) : lc::StockInWindow(kindDescriptor(), kindInputs(), parent) {}
