/*
 * Describes the scrap-store stock-in: the stock-in descriptor on rukugoodsbf / rukugoodsinfobf
 * with the goods picker switched to finished goods, no print tool, goodsdetailbf as the line goods
 * table and no date input. pickedOrder drops picked goods that have no scrap-store row before the
 * base class orders the rest, and reports the dropped goods numbers in one message.
 */
#include "stock/Formqtrukubf.h"

#include "stock/scrap_store.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockInDescriptor({QStringLiteral("frmqtrukubf"), QStringLiteral("内销成品入库"),
                                                         QStringLiteral("成品入库列表"), QStringLiteral("成品入库详细"),
                                                         QStringLiteral("rukugoodsbf"), QStringLiteral("rukugoodsinfobf"),
                                                         QStringLiteral("RKBF")});
    // The picker lists category 1 of goodsdetail while lines book against goodsdetailbf, so the
    // picks must be checked against the scrap store.
    lc::pickFinishedGoods(d.tables);
    d.tools.print = false;
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.goodsTable = lc::scrapGoodsTable();
    in.quantityCaption = QStringLiteral("入库量");
    in.dateCaption = QStringLiteral("入库日期");
    in.date = false;   // a line keeps the day it was made
    return in;
}

} // namespace

Tfrmqtrukubf::Tfrmqtrukubf(QWidget* parent) : lc::StockInWindow(kindDescriptor(), kindInputs(), parent) {}

QList<lc::Bookmark> Tfrmqtrukubf::pickedOrder(lc::QueryDataset& picker, QList<lc::Bookmark> picked)
{
    QStringList missing;
    // missing starts empty and collects each absent goods number once. For example, picking A, B,
    // A with only B in the scrap store keeps B and reports A once.
    picked = lc::pickedInScrapStore(picker, picked, missing);
    // One message names all refused goods together; when none are refused, nothing is shown.
    if (!missing.isEmpty())
        say(lc::missingFromScrapStoreText(missing));
    // Only the kept picks reach the base ordering, so refused goods never become lines. If every
    // pick is refused, the base gets an empty list.
    return lc::StockInWindow::pickedOrder(picker, std::move(picked));
}
