/*
 * Builds the semi-finished stock-out window on bchukugoods / bchukugoodsinfo with counter BCK,
 * using the SemiFinishedOut line query.
 */
#include "stock/Formchukub.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmChukub"), QStringLiteral("半成品出库"),
                                                         QStringLiteral("半成品出库"), QStringLiteral("其它出库详细"),
                                                         QStringLiteral("bchukugoods"), QStringLiteral("bchukugoodsinfo"),
                                                         QStringLiteral("BCK")});
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("数  量");
    in.dateCaption = QStringLiteral("出库日期");
    // The only kind here besides the scrap-store one that sets headerDateLookup; the materials and
    // finished kinds leave it unset.
    in.headerDateLookup = true;
    in.query = lc::StockLineQuery::SemiFinishedOut;
    return in;
}

} // namespace

TfrmChukub::TfrmChukub(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent) {}
