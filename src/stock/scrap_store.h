#pragma once
// What the two scrap-store documents (Tfrmqtrukubf, TfrmOutStockbf) share:
// their lines move the stock of the scrap store's goods table
// `goodsdetailbf`, while the goods are picked from the finished goods of the
// main goods table (whose names and sizes (规格) the lines show). A goods
// number that has no row in the scrap store could be neither saved nor
// deleted on a line, so such goods are refused when the lines are inserted
// (the others picked with them are inserted).
#include "data/dataset.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace lc {

struct DocumentTables;
class QueryDataset;

// The scrap store's goods table.
QString scrapGoodsTable();

// Sets the goods picker of a scrap-store document to the finished goods
// (category 1) of the main goods table.
void pickFinishedGoods(DocumentTables& tables);

// The picked rows whose goods have a row in the scrap store, in the order
// given; the goods numbers of the others are added to `missing`.
QList<Bookmark> pickedInScrapStore(QueryDataset& picker, const QList<Bookmark>& picked, QStringList& missing);

// The refusal shown for them.
QString missingFromScrapStoreText(const QStringList& goods);

} // namespace lc
