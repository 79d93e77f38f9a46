// Two users moving the stock of one goods at the same time, each on its own
// connection: no change is lost and the no-negative rule holds.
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

LC_BOTH_BACKENDS(StockConcurrencyTest);

} // namespace
