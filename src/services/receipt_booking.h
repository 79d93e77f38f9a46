#pragma once
// Purchase receipt lines (`caigourukugoodsinfo`, the `kdgd_` line layout).
// A receipt line names no goods of its own: it points to one purchase-order
// line (`caigoudetail`) by that line's id, kept as text in kdgd_dingdanid,
// and the goods are the order line's.
//
// Saving a receipt line does three things in one transaction:
//   - the line is stored (kdgd_total := price x received quantity);
//   - the goods' stock rises by the accepted quantity's difference to the
//     stored one (relative update, no lower limit: a corrected receipt may
//     leave a negative stock);
//   - the order line's shortfall rises by the received quantity's difference
//     to the stored one (relative update), and the line is "完成" when the
//     shortfall is 0 or more, else "未完成".
// Both differences are computed from what the database holds for the line,
// read with a row lock, so two desks receiving against one order line at once
// keep shortfall and stock exact. On any failure nothing is stored.
#include "data/database.h"
#include "data/dataset.h"
#include "services/stock_movement.h"

#include <QString>
#include <QVariant>

namespace lc {

class ReceiptBooking {
public:
    static QString lineTable() { return QStringLiteral("caigourukugoodsinfo"); }
    static QString orderLineTable() { return QStringLiteral("caigoudetail"); }
    // The receipt's stock rule: the accepted quantity goes into goodsdetail,
    // with no lower limit.
    static StockRule rule();

    // The order-line id held by a receipt line; -1 when it is empty or not a
    // whole number.
    static qint64 orderLineId(const QVariant& text);

    // Saves the current line of `line` (edit or insert state, a live dataset
    // on the receipt-line table) with its stock and order-line change.
    // Refusals (StockError): an empty accepted quantity ("！数量不能为空"), an
    // order line or goods that is not there ("数据库中没有此产品号"). On any
    // failure nothing is stored, the edit is given up and the line re-read.
    // A line in browse state is left alone.
    static void saveLine(Dataset& line);

    // The same on plain statements: stores `received` as both quantities of
    // the receipt line `id` (a new line of receipt `number` for the order
    // line `orderLine` when id <= 0); returns the line's id.
    static qint64 saveLineRow(Database& db, qint64 id, const QVariant& received, const QString& number = {},
                              qint64 orderLine = -1);

    // Deletes the receipt line `id` when both its stored quantities are 0 or
    // empty (a saved 0 has given stock and order line back already), in one
    // statement; refused otherwise (StockError NotDeletable). False when the
    // line was gone already.
    static bool deleteLine(Database& db, qint64 id);

    // Refusal text when a purchase-order line is deleted while receipt lines
    // point to it.
    static QString referencedText();
};

} // namespace lc
