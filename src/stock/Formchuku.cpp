#include "stock/Formchuku.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmChuku"), QStringLiteral("材料出库"),
                                                         QStringLiteral("材料出库"), QStringLiteral("材料出库详细"),
                                                         QStringLiteral("cchukugoods"), QStringLiteral("cchukugoodsinfo"),
                                                         QStringLiteral("CCK")});
    d.counter.correctionPanel = true;
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("数  量");
    in.dateCaption = QStringLiteral("出库日期");
    in.query = lc::StockLineQuery::MaterialsOut;
    return in;
}

} // namespace

TfrmChuku::TfrmChuku(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent) {}
