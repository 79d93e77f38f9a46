#pragma once
// The monthly stock closing: for every goods of one half (finished goods, or
// materials with semi-finished goods) one row with the quantities taken in
// and given out between two dates, the present stock as the closing stock
// and the opening stock worked back from them, filed under the month of the
// from-date ("yyyy-MM") in that half's work table. A month is closed once:
// closing it again is refused until its rows are deleted.
//
// Each movement table is summed with one grouped query over the date range;
// the sums are merged with the goods in memory and the rows inserted in one
// transaction together with the check that the month is still open, so a
// failure files nothing and two users closing the same half and month at once
// file it once (SQLite: the write transaction; PostgreSQL: a lock on the work
// table taken before the check).
//
// Figures are rounded as the two-decimal text gives them ("0.00", half away
// from zero on the decimal value): each table's sum and the stock, not the
// totals made of them. An empty quantity or stock counts 0.
#include "data/database.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace lc {

enum class ClosingHalf {
    FinishedGoods,             // temp_crknum: goods of a finished-goods category
    MaterialsAndSemiFinished,  // temp_ccrknum: every other goods
};

// The category values that make a goods a finished good for the closing: 1,
// the finished goods of the goods pickers and of a new database's
// categories, and 32, which goods stored before may carry.
inline constexpr int kClosingFinishedGoodsCategories[] = {1, 32};

// A closed month's row of one goods.
struct ClosingRow {
    QString goods;
    double in = 0;        // ruku_num
    double out = 0;       // chuku_num
    double opening = 0;   // skucun_num
    double closing = 0;   // bkucun_num: the stock when the month was closed
};

// The movement tables a half reads, stock-in first.
struct ClosingTables {
    QString workTable;
    QStringList stockIn;
    QStringList stockOut;
};
ClosingTables closingTables(ClosingHalf half);

// The figure as the "0.00" text gives it back as a number.
double roundClosingFigure(double v);

// The row of one goods from its stock and the sums of its lines per movement
// table (not rounded yet; a table without lines missing or 0), in the order
// of closingTables().
ClosingRow closingRow(ClosingHalf half, const QString& goods, double stock, const QList<double>& inSums,
                      const QList<double>& outSums);

struct ClosingResult {
    bool alreadyClosed = false;   // the month had rows: nothing was written
    int rows = 0;                 // rows filed
};

class StockClosing {
public:
    // "yyyy-MM" of the from-date: the month the rows are filed under.
    static QString monthKey(const QDate& from) { return from.toString(QStringLiteral("yyyy-MM")); }

    // Closes the half for the lines dated from `from` to `to` (both days
    // included; a start after the end counts no lines), filed under the
    // month of `from`. `progress(done, total)` is called as the work goes on.
    // Throws DataError when the database fails; then nothing is filed.
    static ClosingResult close(Database& db, ClosingHalf half, const QDate& from, const QDate& to,
                               const std::function<void(int done, int total)>& progress = {});

    // Deletes the month's rows of the half; returns how many there were.
    static int remove(Database& db, ClosingHalf half, const QString& month);
};

} // namespace lc
