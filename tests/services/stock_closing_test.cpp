// The monthly stock closing: the figures of both halves, the refusal of a
// month already closed, deleting and closing again, a range over a month
// end, and two users closing the same month at once.
#include "services/stock_closing.h"
#include "business_db_test.h"
#include "data/errors.h"

#include <QDate>
#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>

namespace {

using lc::ClosingHalf;
using lc::StockClosing;

// One closing row: in, out, opening and closing quantities, read from ruku_num, chuku_num,
// skucun_num and bkucun_num.
struct Figures {
    double in, out, opening, closing;
};

class StockClosingTest : public StockDbTest {
protected:
    // Goods with a category and a stock; either may be NULL.
    void goods(const QString& no, const QVariant& category, const QVariant& stock)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, catavalue, GoodsNum) VALUES (?, ?, ?)", {no, category, stock});
    }
    // Adds a line of `qty` on `day` to the named stock-in or stock-out table under number 000001.
    void line(const QString& table, const QString& goods, const QVariant& qty, const QDate& day)
    {
        db().execute(QString("INSERT INTO %1 (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES ('000001', ?, ?, ?)")
                         .arg(table),
                     {goods, qty, day});
    }
    // Reads the single closing row of one goods for one month. A missing row fails the test and
    // returns all zeros, and a second row also fails.
    Figures row(const QString& table, const QString& goods, const QString& month)
    {
        QSqlQuery q = db().exec(
            QString("SELECT ruku_num, chuku_num, skucun_num, bkucun_num FROM %1 WHERE ourserial = ? AND cz_month = ?")
                .arg(table),
            {goods, month});
        if (!q.next()) {
            ADD_FAILURE() << "no row of " << goods.toStdString() << " in " << month.toStdString();
            return {};
        }
        Figures f{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
        EXPECT_FALSE(q.next()) << "two rows of " << goods.toStdString();
        return f;
    }
    int rows(const QString& table, const QString& month)
    {
        return count(QString("SELECT COUNT(*) FROM %1 WHERE cz_month = ?").arg(table), {month});
    }
    // The label is printed with any mismatch so that the failing goods can be told apart.
    static void expectFigures(const Figures& got, const Figures& want, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_DOUBLE_EQ(got.in, want.in);
        EXPECT_DOUBLE_EQ(got.out, want.out);
        EXPECT_DOUBLE_EQ(got.opening, want.opening);
        EXPECT_DOUBLE_EQ(got.closing, want.closing);
    }

    const QDate march1{2024, 3, 1};
    const QDate march31{2024, 3, 31};
};

TEST_P(StockClosingTest, FiguresOfBothHalves)
{
    // Finished goods: category 1, and 32 as stored data may carry it.
    goods("F1", 1, 100.0);
    // The closing figure is the stock now, and the opening is derived from it. For F1: closing
    // 100, opening 100 - 30 + 50 = 120.
    line("rukugoodsinfoqt", "F1", 30.0, march1);            // both end days count
    line("chukugoodsinfo", "F1", 50.0, march31);
    line("rukugoodsinfoqt", "F1", 7.0, QDate(2024, 2, 29));  // outside the range
    line("chukugoodsinfo", "F1", 9.0, QDate(2024, 4, 1));
    goods("F2", 32, QVariant());                            // no stock, no lines
    line("rukugoodsinfoqt", "F2", QVariant(), march1);      // an empty quantity counts 0
    goods("F3", 32, 5.0);
    // 1.004 + 2.003 = 3.007 is filed as 3.01, so F3's opening is 5 - 3.01.
    line("rukugoodsinfoqt", "F3", 1.004, march1);           // 3.007 is filed as 3.01
    line("rukugoodsinfoqt", "F3", 2.003, QDate(2024, 3, 15));
    line("rukugoodsinfoqt", "GONE", 4.0, march1);           // a line without goods is not filed
    // Materials and semi-finished goods: every other category.
    goods("M1", 3, 10.0);
    // M1's in is cruku 4 + bruku 1 = 5 and its out is cchuku 2 + bchuku 3 = 5, so opening = 10 - 5
    // + 5 = 10.
    line("crukugoodsinfo", "M1", 4.0, march1);
    line("brukugoodsinfo", "M1", 1.0, march1);
    line("cchukugoodsinfo", "M1", 2.0, march1);
    line("bchukugoodsinfo", "M1", 3.0, march1);
    line("tchukugoodsinfo", "M1", 8.0, march1);             // return stock-outs are not counted
    goods("M2", 2, 1.005);                                  // stock rounded as written: 1.01

    // The finished half files F1, F2 and F3 (categories 1 and 32), and the GONE line adds no row.
    const auto finished = StockClosing::close(db(), ClosingHalf::FinishedGoods, march1, march31);
    EXPECT_FALSE(finished.alreadyClosed);
    EXPECT_EQ(finished.rows, 3);
    EXPECT_EQ(rows("temp_crknum", "2024-03"), 3);
    expectFigures(row("temp_crknum", "F1", "2024-03"), {30, 50, 120, 100}, "F1");
    expectFigures(row("temp_crknum", "F2", "2024-03"), {0, 0, 0, 0}, "F2");
    expectFigures(row("temp_crknum", "F3", "2024-03"), {3.01, 0, 5 - 3.01, 5}, "F3");

    // The materials half files M1 and M2 only, never F goods.
    const auto materials = StockClosing::close(db(), ClosingHalf::MaterialsAndSemiFinished, march1, march31);
    EXPECT_EQ(materials.rows, 2);
    EXPECT_EQ(rows("temp_ccrknum", "2024-03"), 2);
    expectFigures(row("temp_ccrknum", "M1", "2024-03"), {5, 5, 10, 10}, "M1");
    expectFigures(row("temp_ccrknum", "M2", "2024-03"), {0, 0, 1.01, 1.01}, "M2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_ccrknum WHERE ourserial LIKE 'F%'"), 0);
}

TEST_P(StockClosingTest, RoundingAsTheTwoDecimalText)
{
    struct Case {
        double v, want;
    } cases[] = {{3.007, 3.01}, {1.005, 1.01}, {2.675, 2.68}, {-1.005, -1.01}, {0.004, 0}, {-0.004, 0}, {12.5, 12.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(lc::roundClosingFigure(c.v), c.want) << c.v;
}

TEST_P(StockClosingTest, MonthIsClosedOnceUntilDeleted)
{
    goods("F1", 32, 100.0);
    line("rukugoodsinfoqt", "F1", 30.0, march1);
    ASSERT_EQ(StockClosing::close(db(), ClosingHalf::FinishedGoods, march1, march31).rows, 1);

    // Refused: nothing more is written, even with another stock and range.
    db().execute("UPDATE goodsdetail SET GoodsNum = 70");
    const auto again = StockClosing::close(db(), ClosingHalf::FinishedGoods, QDate(2024, 3, 5), march31);
    EXPECT_TRUE(again.alreadyClosed);
    EXPECT_EQ(rows("temp_crknum", "2024-03"), 1);
    expectFigures(row("temp_crknum", "F1", "2024-03"), {30, 0, 70, 100}, "first closing kept");
    // The other half's month is not closed by this one.
    EXPECT_FALSE(StockClosing::close(db(), ClosingHalf::MaterialsAndSemiFinished, march1, march31).alreadyClosed);

    // remove returns the number of rows deleted: 1 the first time, 0 once the month is gone.
    EXPECT_EQ(StockClosing::remove(db(), ClosingHalf::FinishedGoods, "2024-03"), 1);
    EXPECT_EQ(StockClosing::remove(db(), ClosingHalf::FinishedGoods, "2024-03"), 0);
    EXPECT_EQ(rows("temp_ccrknum", "2024-03"), 0);   // materials half had no goods
    // Closing again uses the new stock 70: opening 70 - 30 = 40.
    EXPECT_EQ(StockClosing::close(db(), ClosingHalf::FinishedGoods, march1, march31).rows, 1);
    expectFigures(row("temp_crknum", "F1", "2024-03"), {30, 0, 40, 70}, "closed again");
}

TEST_P(StockClosingTest, RangeOverAMonthEndIsFiledUnderTheStartMonth)
{
    goods("F1", 32, 10.0);
    line("rukugoodsinfoqt", "F1", 2.0, QDate(2024, 3, 20));
    line("rukugoodsinfoqt", "F1", 3.0, QDate(2024, 4, 10));
    line("chukugoodsinfo", "F1", 1.0, QDate(2024, 4, 11));
    // Everything inside 3/15 to 4/15 is counted and filed under March: in 2 + 3 = 5, out 1,
    // closing 10, opening 10 - 5 + 1 = 6.
    StockClosing::close(db(), ClosingHalf::FinishedGoods, QDate(2024, 3, 15), QDate(2024, 4, 15));
    EXPECT_EQ(rows("temp_crknum", "2024-04"), 0);
    expectFigures(row("temp_crknum", "F1", "2024-03"), {5, 1, 6, 10}, "March 15 to April 15");

    // A start after the end counts no lines.
    StockClosing::close(db(), ClosingHalf::FinishedGoods, QDate(2024, 4, 30), QDate(2024, 4, 1));
    expectFigures(row("temp_crknum", "F1", "2024-04"), {0, 0, 10, 10}, "start after end");
}

TEST_P(StockClosingTest, TwoUsersClosingTheSameMonthFileItOnce)
{
    // Enough goods that the two closings overlap.
    {
        // All 1500 goods are seeded in one transaction, so the setup commits once.
        lc::Transaction tx(db());
        for (int i = 0; i < 1500; ++i) {
            // Goods M0000 to M1499 in category 3, each with stock i and one stock-in of 1 in
            // March.
            goods(QString("M%1").arg(i, 4, 10, QChar('0')), 3, double(i));
            line("crukugoodsinfo", QString("M%1").arg(i, 4, 10, QChar('0')), 1.0, march1);
        }
        tx.commit();
    }
    // January to March are each closed by two users at once.
    for (int month = 1; month <= 3; ++month) {
        const QDate from(2024, month, 1);
        std::atomic<int> filed{0}, refused{0};
        QStringList errors;
        std::mutex m;
        // The barrier releases both users together, after both connections are open, so their
        // closings overlap.
        std::barrier start(2);
        std::vector<std::thread> users;
        for (int u = 0; u < 2; ++u) {
            users.emplace_back([&] {
                std::unique_ptr<lc::Database> conn;
                {
                    std::lock_guard<std::mutex> lock(m);
                    conn = lctest::openSecond(db());
                }
                start.arrive_and_wait();
                try {
                    const auto r = StockClosing::close(*conn, ClosingHalf::MaterialsAndSemiFinished, from,
                                                       from.addMonths(1).addDays(-1));
                    (r.alreadyClosed ? refused : filed)++;
                } catch (const lc::DataError& e) {
                    std::lock_guard<std::mutex> lock(m);
                    errors << e.message();
                }
            });
        }
        for (auto& t : users)
            t.join();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(filed.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(rows("temp_ccrknum", StockClosing::monthKey(from)), 1500);
    }
}

// Runs every test of this fixture on both back ends.
LC_BOTH_BACKENDS(StockClosingTest);

} // namespace
