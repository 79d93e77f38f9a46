/*
 * Holds what the scrap-store documents share: the scrap goods table name, a picker limited to
 * finished goods, and a filter that keeps only picked rows whose goods number exists in the scrap
 * table, together with the refusal text naming the rest. The filter moves the picker's cursor
 * while it checks and puts it back afterwards.
 */
#include "stock/scrap_store.h"

#include "masterdata/document_window.h"

namespace lc {

QString scrapGoodsTable()
{
    return QStringLiteral("goodsdetailbf");
}

void pickFinishedGoods(DocumentTables& tables)
{
    // The single ? is bound to 1, the finished-goods category, taken from pickerParams.
    tables.pickerSql = QStringLiteral("select * from goodsdetail where catavalue = ? order by ourserial");
    tables.pickerParams = {1};
}

QList<Bookmark> pickedInScrapStore(QueryDataset& picker, const QList<Bookmark>& picked, QStringList& missing)
{
    QList<Bookmark> kept;
    // The current row is remembered because checking each pick moves the cursor.
    const Bookmark here = picker.bookmark();
    for (const Bookmark& b : picked) {
        picker.gotoBookmark(b);
        const QString goods = picker.fieldByName(QStringLiteral("ourserial"))->asString();
        // Runs one count query per picked row, with the table name inserted into the text and the
        // goods number bound as a parameter.
        const int rows = picker.database()
                             .scalar(QStringLiteral("select count(*) from %1 where ourserial = ?").arg(scrapGoodsTable()),
                                     {goods})
                             .toInt();
        // Any count above zero keeps the pick. A missing number is added once even if it is picked
        // several times, and entries already in missing are kept.
        if (rows > 0)
            kept << b;
        else if (!missing.contains(goods))
            missing << goods;
    }
    // The cursor goes back only if it had a valid position that still exists; otherwise it stays
    // on the last checked pick.
    if (here.isValid() && picker.bookmarkValid(here))
        picker.gotoBookmark(here);
    return kept;
}

QString missingFromScrapStoreText(const QStringList& goods)
{
    // Goods are joined with "、", so A and B appear as "A、B" in the message.
    return QStringLiteral("报废库中没有此产品号：%1，请先在报废库中添加此产品").arg(goods.join(QStringLiteral("、")));
}

} // namespace lc
