// Two users moving the stock of one goods at the same time, each on its own
// connection: no change is lost and the no-negative rule holds.
#include "services/bom_expansion.h"
#include "services/stock_movement.h"
#include "business_db_test.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using lc::StockError;
using lc::StockMovement;
using lc::StockRule;

class StockConcurrencyTest : public StockDbTest {
protected:
    // Runs `work` in `threads` threads, each on a connection of its own
    // (opened inside the thread, which owns it). Errors other than stock
    // refusals are collected in `errors`.
    void runUsers(int threads, const std::function<void(lc::Database&, int)>& work)
    {
        lc::Database& main = db();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                try {
                    std::unique_ptr<lc::Database> conn;
                    {
                        // Connections are opened one at a time.
                        std::lock_guard<std::mutex> lock(m_openMutex);
                        conn = lctest::openSecond(main);
                    }
                    work(*conn, t);
                } catch (const lc::DataError& e) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    errors << e.message();
                }
            });
        }
        for (auto& th : pool)
            th.join();
    }
    void addError(const QString& e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        errors << e;
    }

    QStringList errors;

private:
    std::mutex m_mutex;
    std::mutex m_openMutex;
};

TEST_P(StockConcurrencyTest, TwoUsersIssuingOneGoodsNeverGoBelowZero)
{
    addGoods("G1", 100.0);
    std::atomic<int> saved{0}, refused{0};
    runUsers(2, [&](lc::Database& conn, int) {
        const StockRule out = StockRule::stockOut();
        for (int i = 0; i < 100; ++i) {
            try {
                StockMovement::saveLineRow(conn, out, "chukugoodsinfo", 0, "G1", 1.0, {{"goin_no", "000001"}});
                ++saved;
            } catch (const StockError& e) {
                if (e.reason() == StockError::Reason::InsufficientStock)
                    ++refused;
                else
                    addError(e.message());
            } catch (const lc::DataError& e) {
                addError(e.message());
            }
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(saved.load(), 100);
    EXPECT_EQ(refused.load(), 100);
    EXPECT_EQ(stockOf("G1"), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 100);
}

TEST_P(StockConcurrencyTest, ConcurrentReceiptsSumExactly)
{
    addGoods("G1", 0.0);
    runUsers(2, [&](lc::Database& conn, int t) {
        const StockRule in = StockRule::stockIn();
        for (int i = 0; i < 100; ++i) {
            try {
                StockMovement::saveLineRow(conn, in, "crukugoodsinfo", 0, "G1", double(i % 5 + 1 + t),
                                           {{"goin_no", QString::number(t)}});
            } catch (const lc::DataError& e) {
                addError(e.message());
            }
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // 100 lines of 1..5 (sum 300) and 100 of 2..6 (sum 400).
    EXPECT_EQ(stockOf("G1"), 700.0);
    EXPECT_EQ(scalar("SELECT SUM(goin_goodsnum) FROM crukugoodsinfo").toDouble(), 700.0);
}

TEST_P(StockConcurrencyTest, TwoUsersSavingOneLineKeepStockEqualToIt)
{
    addGoods("G1", 0.0);
    const qint64 id = StockMovement::saveLineRow(db(), StockRule::stockIn(), "crukugoodsinfo", 0, "G1", 1.0);
    runUsers(2, [&](lc::Database& conn, int t) {
        const StockRule in = StockRule::stockIn();
        for (int i = 0; i < 60; ++i) {
            try {
                StockMovement::saveLineRow(conn, in, "crukugoodsinfo", id, "G1", double((i * 7 + t * 3) % 11));
            } catch (const lc::DataError& e) {
                addError(e.message());
            }
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(stockOf("G1"), scalar("SELECT goin_goodsnum FROM crukugoodsinfo WHERE id = ?", {id}).toDouble());
}

// A stock-out refused for want of stock, and another desk's stock-in that
// commits right after the refused update: the cause is decided on the stock
// as it then stands (locked), never taken for a number out of range. That
// stock covers the need now, so the move goes through.
TEST_P(StockConcurrencyTest, StockInCommittedAfterARefusedStockOutIsNoNumberOutOfRange)
{
    addGoods("C", 5.0);
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('P', 'C', 1)");
    const auto other = lctest::openSecond(db());
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    const struct {
        const char* what;
        bool inTransaction;
        std::function<void()> run;
    } cases[] = {
        {"materials stock-out from a bill", true,
         [&] {
             lc::BomIssue issue;
             issue.lineTable = "cchukugoodsinfo";
             issue.number = "000001";
             issue.product = "P";
             issue.quantity = 10;
             const QList<lc::BomIssueLine> done = lc::BomStockOut::run(db(), StockRule::stockOut(), issue);
             ASSERT_EQ(done.size(), 1);
             EXPECT_EQ(done[0].added, 10.0);
             EXPECT_FALSE(done[0].shortOfStock);
             EXPECT_EQ(scalar("SELECT goin_goodsnum FROM cchukugoodsinfo WHERE id = ?", {done[0].lineId}).toDouble(),
                       10.0);
         }},
        {"a stock move of its own", false, [&] { StockMovement::moveStock(db(), StockRule::stockOut(), "C", -10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SQLite lets no other desk write while a transaction is open.
        if (sqlite && c.inTransaction)
            continue;
        db().execute("UPDATE goodsdetail SET GoodsNum = 5 WHERE ourserial = 'C'");
        int stockIns = 0;
        QObject scope;
        QObject::connect(&db(), &lc::Database::tableChanged, &scope, [&](const QString& table) {
            if (table == "goodsdetail" && stockIns++ == 0)
                StockMovement::saveLineRow(*other, StockRule::stockIn(), "crukugoodsinfo", 0, "C", 15.0);
        });
        try {
            c.run();
        } catch (const StockError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_GE(stockIns, 1);
        EXPECT_EQ(stockOf("C"), 10.0);
    }
}

LC_BOTH_BACKENDS(StockConcurrencyTest);

} // namespace
