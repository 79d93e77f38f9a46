#include "stock/Formoutstock.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmOutStock"), QStringLiteral("成品出库"),
                                                         QStringLiteral("成品出库列表"), QStringLiteral("成品出库详细"),
                                                         QStringLiteral("chukugoods"), QStringLiteral("chukugoodsinfo"),
                                                         QStringLiteral("CK")});
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("数  量");
    in.dateCaption = QStringLiteral("出库日期");
    // The quantity edit shows the weight column; a save copies it into
    // the quantity, so both hold the same value.
    in.quantityField = QStringLiteral("goin_goodsweight");
    in.query = lc::StockLineQuery::FinishedOut;
    return in;
}

} // namespace

TfrmOutStock::TfrmOutStock(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent) {}
