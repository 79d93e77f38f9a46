/*
 * Describes the materials stock-in document for StockInWindow: the shared stock-in descriptor on
 * crukugoods / crukugoodsinfo with counter CRK and the correction panel, plus inputs captioned 入库量
 * / 入库日期 and the MaterialsIn line query.
 */
#include "stock/Formruku.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockInDescriptor({QStringLiteral("frmRuku"), QStringLiteral("材料入库"),
                                                         QStringLiteral("材料入库列表"), QStringLiteral("材料入库详细"),
                                                         QStringLiteral("crukugoods"), QStringLiteral("crukugoodsinfo"),
                                                         QStringLiteral("CRK")});
    // Unlike the semi-finished stock-in, this kind shows the counter correction panel.
    d.counter.correctionPanel = true;
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("入库量");
    in.dateCaption = QStringLiteral("入库日期");
    in.query = lc::StockLineQuery::MaterialsIn;
    return in;
}

} // namespace

TfrmRuku::TfrmRuku(QWidget* parent) : lc::StockInWindow(kindDescriptor(), kindInputs(), parent) {}
