#pragma once
// Booking of delivery and receipt lines (the shared `kdgd_` line layout):
// amount and tax entry, and the save that stores a line together with its
// stock change through the stock movement service.
//
// A delivery line takes its accepted quantity `kdgd_ssgoodsnum` out of stock
// (no negative stock); a receipt line puts its quantity in. The change is
// computed from the quantity stored for the line and applied by a relative
// update in one transaction with the line (StockMovement).
#include "data/database.h"
#include "data/dataset.h"
#include "services/stock_movement.h"
#include <QString>
#include <optional>

namespace lc {

class LineBooking {
public:
    // Delivery lines: the accepted quantity leaves stock; refused below 0
    // with "请注意库存不足，不能开单".
    static StockRule deliveryRule();

    // amount = price x quantity (empty texts count as 0); nullopt when a
    // text is not a number.
    static std::optional<double> amountOf(const QString& quantity, const QString& price);
    // The tax contained in a gross amount: for the rate text "17" (blanks
    // around it ignored) amount - amount x 0.854700854700854773, for "0"
    // nothing; other rates have no rule (nullopt, the tax stays as it is).
    // `ok` is false when the amount text is not a number.
    static std::optional<double> taxOf(const QString& rate, const QString& amount, bool* ok = nullptr);

    // Saves the current line of `line` (edit or insert state): the amount
    // kdgd_total := price x shipped quantity, then the line and its stock
    // change in one transaction (StockMovement::saveLine with `rule`).
    // Throws StockError for a refusal; nothing is stored then.
    static double saveLine(Dataset& line, const StockRule& rule);

    // Deletes the line `id` of `lineTable` when its stored quantity (the
    // rule's quantity column) is 0 or empty, in one statement; refused
    // otherwise (StockError NotDeletable). A deleted line moves no stock.
    // False when the line was gone already.
    static bool deleteLine(Database& db, const StockRule& rule, const QString& lineTable, qint64 id);
};

} // namespace lc
