/*
 * Files the monthly stock closing of one half into that half's work table, one row per goods.
 * close runs in one transaction: on PostgreSQL it first locks the work table, then checks that the
 * month has no rows yet and reads the half's goods with their present stock. It then sums each
 * movement table per goods with one grouped query and builds each row with closingRow. The rows
 * are inserted in batches. closingRow reads the sums by position, so the order of the lists in
 * closingTables is the order it expects. Progress counts one step per movement table and one per
 * goods row.
 */
#include "services/stock_closing.h"

#include "common/number_format.h"
#include "data/criteria.h"
#include "data/errors.h"
#include "services/amounts.h"
#include <QSqlQuery>

namespace lc {

namespace {

// Rows per insert statement: six parameters each stays below SQLite's
// smallest limit of bound parameters (999).
constexpr int kInsertBatch = 100;

double numberOf(const QVariant& v)
{
    // A null quantity or stock counts 0, so such a line adds nothing to a sum.
    return v.isNull() ? 0.0 : v.toDouble();
}

// Sums of the quantities per goods of one movement table over the range.
QHash<QString, double> sumsByGoods(Database& db, const QString& table, const QDate& from, const QDate& to)
{
    QHash<QString, double> sums;
    Criteria c(db.dialect());
    c.dateRange(QStringLiteral("goin_riqi"), from, to);
    readingSums([&] {
        db.eachRow(QStringLiteral("select goin_ourserial, sum(goin_goodsnum) from %1%2 group by goin_ourserial")
                       .arg(table, c.where()),
                   c.params(), [&](const QSqlQuery& q) {
                       sums.insert(q.value(0).toString(), checkedAmount(numberOf(q.value(1))));
                   });
    });
    return sums;
}

} // namespace

ClosingTables closingTables(ClosingHalf half)
{
    if (half == ClosingHalf::FinishedGoods)
        return {QStringLiteral("temp_crknum"), {QStringLiteral("rukugoodsinfoqt")}, {QStringLiteral("chukugoodsinfo")}};
    return {QStringLiteral("temp_ccrknum"),
            {QStringLiteral("crukugoodsinfo"), QStringLiteral("brukugoodsinfo")},
            {QStringLiteral("cchukugoodsinfo"), QStringLiteral("bchukugoodsinfo")}};
}

double roundClosingFigure(double v)
{
    return formatFixed(v, 2).toDouble();
}

ClosingRow closingRow(ClosingHalf half, const QString& goods, double stock, const QList<double>& inSums,
                      const QList<double>& outSums)
{
    // A sum missing from the list counts 0. Each sum is rounded before it is added, so the totals
    // are made of rounded figures: sums 2.004 and 3.004 give 2.00 + 3.00 = 5.00, not 5.008 rounded
    // to 5.01.
    auto at = [](const QList<double>& l, int i) { return i < l.size() ? roundClosingFigure(l.at(i)) : 0.0; };
    ClosingRow r;
    r.goods = goods;
    const double k = roundClosingFigure(stock);
    r.closing = k;
    if (half == ClosingHalf::FinishedGoods) {
        r.in = at(inSums, 0);
        r.out = at(outSums, 0);
        // The opening stock is worked back from the closing stock: stock 10, in 4 and out 6 give
        // an opening of 10 + 6 − 4 = 12.
        r.opening = k + r.out - r.in;
    } else {
        const double cIn = at(inSums, 0), bIn = at(inSums, 1);
        const double cOut = at(outSums, 0), bOut = at(outSums, 1);
        r.in = cIn + bIn;
        r.out = cOut + bOut;
        // This is the same working back with both tables of each direction added, e.g. (3 + 1 +
        // 10) − (2 + 2) = 10.
        r.opening = (cOut + bOut + k) - (cIn + bIn);
    }
    return r;
}

ClosingResult StockClosing::close(Database& db, ClosingHalf half, const QDate& from, const QDate& to,
                                  const std::function<void(int, int)>& progress)
{
    const ClosingTables tables = closingTables(half);
    const QString month = monthKey(from);
    ClosingResult result;

    Transaction tx(db);
    // Another user closing this half waits here until this one is done, and
    // then finds the month closed. (SQLite's write transaction already runs
    // alone.)
    if (db.driver() == Driver::PostgreSQL) {
        db.execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.workTable));
        // Memory enough to sum a month of lines per goods in one hash table
        // (for this transaction only): the server's small default makes it
        // read the lines in goods order through an index instead, three
        // times slower on a million lines.
        db.execute(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    }
    // The check runs after the lock and inside the transaction. A second user closing the same
    // half therefore sees the first user's committed rows and files nothing.
    if (db.scalar(QStringLiteral("select count(*) from %1 where cz_month = ?").arg(tables.workTable), {month}).toInt()
        > 0) {
        result.alreadyClosed = true;
        return result;
    }

    // The goods of the half with their present stock.
    QStringList goods;
    QList<double> stock;
    {
        QStringList marks;
        QVariantList categories;
        // The same category list serves both halves. Finished goods take the categories in the
        // list and the other half takes every category "not in" it.
        for (int c : kClosingFinishedGoodsCategories) {
            marks << QStringLiteral("?");
            categories << c;
        }
        db.eachRow(QStringLiteral("select ourserial, GoodsNum from goodsdetail where catavalue %1in (%2) "
                                  "order by id")
                       .arg(half == ClosingHalf::FinishedGoods ? QString() : QStringLiteral("not "),
                            marks.join(QStringLiteral(", "))),
                   categories, [&](const QSqlQuery& q) {
                       goods << q.value(0).toString();
                       stock << numberOf(q.value(1));
                   });
    }
    // The progress total is the number of movement tables plus the number of goods. For materials
    // with 500 goods it is 2 + 2 + 500 = 504.
    const int steps = int(tables.stockIn.size() + tables.stockOut.size());
    const int total = steps + int(goods.size());
    int done = 0;
    auto report = [&] {
        if (progress)
            progress(done, total);
    };
    report();

    QList<QHash<QString, double>> inSums, outSums;
    for (const QString& t : tables.stockIn) {
        inSums << sumsByGoods(db, t, from, to);
        ++done;
        report();
    }
    for (const QString& t : tables.stockOut) {
        outSums << sumsByGoods(db, t, from, to);
        ++done;
        report();
    }

    const QString head = QStringLiteral("insert into %1 (ourserial, ruku_num, chuku_num, skucun_num, bkucun_num, cz_month) values ")
                             .arg(tables.workTable);
    QStringList marks;
    QVariantList params;
    auto flush = [&] {
        if (marks.isEmpty())
            return;
        db.execute(head + marks.join(QLatin1Char(',')), params);
        // Progress advances by the rows this statement wrote, not by one per batch.
        done += int(marks.size());
        marks.clear();
        params.clear();
        report();
    };
    // A goods with no lines in a table is absent from that table's hash, and value() gives it 0.
    for (int i = 0; i < goods.size(); ++i) {
        QList<double> ins, outs;
        for (const auto& s : inSums)
            ins << s.value(goods.at(i));
        for (const auto& s : outSums)
            outs << s.value(goods.at(i));
        const ClosingRow r = closingRow(half, goods.at(i), stock.at(i), ins, outs);
        marks << QStringLiteral("(?, ?, ?, ?, ?, ?)");
        params << r.goods << checkedAmount(r.in) << checkedAmount(r.out) << checkedAmount(r.opening)
               << checkedAmount(r.closing) << month;
        // A batch is written as soon as it is full. The flush after the loop writes the rest, so
        // 250 goods go in as 100, 100 and 50 rows.
        if (marks.size() == kInsertBatch)
            flush();
    }
    flush();
    tx.commit();
    result.rows = int(goods.size());
    return result;
}

int StockClosing::remove(Database& db, ClosingHalf half, const QString& month)
{
    // Deleting a month's rows is what lets close file that month again.
    return db.execute(QStringLiteral("delete from %1 where cz_month = ?").arg(closingTables(half).workTable), {month});
}

} // namespace lc
