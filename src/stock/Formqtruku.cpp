/*
 * Describes the finished-goods stock-in document for StockInWindow. It uses the shared stock-in
 * descriptor built from its names, tables and counter QTRK, adds the correction panel and its own
 * unsaved-line text, and pairs it with stock-in captions and the FinishedIn line query.
 */
#include "stock/Formqtruku.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockInDescriptor({QStringLiteral("frmqtruku"), QStringLiteral("内销成品入库"),
                                                         QStringLiteral("成品入库列表"), QStringLiteral("成品入库详细"),
                                                         QStringLiteral("rukugoodsqt"), QStringLiteral("rukugoodsinfoqt"),
                                                         QStringLiteral("QTRK")});
    // Turns on the counter correction panel, which the semi-finished stock-in leaves off.
    d.counter.correctionPanel = true;
    // Overrides the stock-in descriptor's insertUnsaved text with this kind's own message.
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在删除");
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("入库量");
    in.dateCaption = QStringLiteral("入库日期");
    in.query = lc::StockLineQuery::FinishedIn;
    return in;
}

} // namespace

Tfrmqtruku::Tfrmqtruku(QWidget* parent) : lc::StockInWindow(kindDescriptor(), kindInputs(), parent) {}
