#pragma once
// Available quantity: the figure `kygoodsnum` of the goods master, the stock
// `GoodsNum` less what the open order lines still owe. Both order windows
// (customer orders and purchase orders) rewrite it from their own lines each
// time they store one, so the column holds the result of the last save on
// either side.
//
//   S = sum of the shortfall `scod_goodsnum` of the goods' open ("未完成")
//       lines in the order-line table (negative while goods are owed)
//   kygoodsnum = 0 when -S >= GoodsNum, else GoodsNum + S
//
// The sum is taken from the stored lines, after the edited line is stored,
// so the figure includes the change just saved.
#include "data/database.h"
#include <QString>

namespace lc {

class AvailableQuantity {
public:
    // The open shortfall S of `goods` in `lineTable` (0 when none).
    static double openShortfall(Database& db, const QString& lineTable, const QString& goods);
    // The rule on plain numbers.
    static double of(double stock, double openShortfall);
    // Rewrites `kygoodsnum` of `goods` from its stored stock and the open
    // lines of `lineTable`; returns the figure written. Runs in the caller's
    // transaction when there is one. A goods row that does not exist is
    // left alone.
    static void rewrite(Database& db, const QString& lineTable, const QString& goods);
};

} // namespace lc
