// Order lines (shortfall, available quantity) and delivery booking (stock
// through the stock movement service), on SQLite and PostgreSQL.
#include "services/available_quantity.h"
#include "services/line_booking.h"
#include "services/order_lines.h"
#include "business_db_test.h"

#include "data/dataset.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using lc::LineBooking;
using lc::OrderLines;
using lc::StockError;
using lc::StockMovement;

// Fixture for order-line and delivery tests on the stock database; it adds helpers that write
// order lines directly and read back the figures the services keep.
class TradeServicesTest : public StockDbTest {
protected:
    qint64 addOrderLine(const QString& order, const QString& goods, double qty)
    {
        // The line starts with the state value as it stands, '未完成', and a shortfall equal to minus
        // the ordered quantity: ordering 10 stores scod_dingdannum 10 and scod_goodsnum -10.
        return scalar("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                      "scod_goodsnum) VALUES (?, ?, '未完成', ?, ?) RETURNING id",
                      {order, goods, qty, -qty})
            .toLongLong();
    }
    double available(const QString& goods)
    {
        // Reads the available-quantity column the order services maintain, not the stock itself.
        return scalar("SELECT kygoodsnum FROM goodsdetail WHERE ourserial = ?", {goods}).toDouble();
    }
    double shortfall(qint64 id)
    {
        return scalar("SELECT scod_goodsnum FROM sellcontractdetail WHERE id = ?", {id}).toDouble();
    }
    // The order's lines as the window holds them, with `qty` typed into the
    // line `id`, saved through the service.
    void saveThroughDataset(const QString& order, qint64 id, double qty)
    {
        // Opens every line of the order, as a document window would, so the save must find its row
        // among several.
        lc::QueryDataset lines;
        lines.setSql("select * from sellcontractdetail where scod_secono = ?", {order});
        lines.open();
        // ASSERT in a void helper returns from the helper only, so the checks below are skipped
        // when the line is not found.
        ASSERT_TRUE(lines.locate("id", id));
        lines.edit();
        lines.fieldByName("scod_dingdannum")->setValue(qty);
        OrderLines::saveLine(lines);
        // After the save the window's shortfall must equal the stored one, which proves the
        // service copies the database's result back into the dataset.
        EXPECT_FALSE(lines.isEditing());
        EXPECT_EQ(lines.fieldByName("scod_goodsnum")->asFloat(), shortfall(id));
    }
};

TEST(AvailableQuantityRule, StockLessOpenShortfallNeverBelowZero)
{
    // The cases fit stock plus shortfall, clamped at 0: 10 + (-8) gives 2, while 5 + (-8) gives -3
    // and becomes 0.
    struct Case { double stock, s, expected; } cases[] = {{5, -8, 0}, {10, -8, 2}, {8, -8, 0}, {3, 0, 3}, {0, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lc::AvailableQuantity::of(c.stock, c.s), c.expected) << c.stock << " " << c.s;
}

TEST_P(TradeServicesTest, AvailableQuantityAfterSavesOnTwoOrdersOfOneGoods)
{
    addGoods("G1", 10.0);
    const qint64 a = addOrderLine("000001", "G1", 0);
    const qint64 b = addOrderLine("000002", "G1", 0);
    // Line a at 3 stores shortfall -3, so 10 - 3 leaves 7 available.
    saveThroughDataset("000001", a, 3);
    EXPECT_EQ(available("G1"), 7.0);   // the figure includes the line just saved
    saveThroughDataset("000002", b, 5);
    // Both open lines count: 10 - 3 - 5 leaves 2.
    EXPECT_EQ(available("G1"), 2.0);
    // A done line no longer counts.
    db().execute("UPDATE sellcontractdetail SET scod_state = '完成' WHERE id = ?", {b});
    OrderLines::saveQuantity(db(), "sellcontractdetail", a, 8.0);
    // With b no longer open only a counts: 10 - 8 gives 2.
    EXPECT_EQ(available("G1"), 2.0);
    OrderLines::saveQuantity(db(), "sellcontractdetail", a, 12.0);
    // 10 - 12 would be -2, held at 0.
    EXPECT_EQ(available("G1"), 0.0);
}

TEST_P(TradeServicesTest, ShortfallMovesByTheDifferenceKeepingAFulfilmentBookedMeanwhile)
{
    addGoods("G1", 0.0);
    const qint64 id = addOrderLine("000001", "G1", 10);
    lc::QueryDataset lines;
    lines.setSql("select * from sellcontractdetail where scod_secono = ?", {"000001"});
    lines.open();
    lines.edit();
    lines.fieldByName("scod_dingdannum")->setValue(12.0);
    // The window's copy of the shortfall is stale on purpose; the save must not write it.
    lines.fieldByName("scod_goodsnum")->setValue(-12.0);   // what the window showed while typing
    // Another desk books 6 against the line meanwhile.
    lctest::openSecond(db())->execute("UPDATE sellcontractdetail SET scod_goodsnum = -4 WHERE id = ?", {id});
    OrderLines::saveLine(lines);
    // The ordered quantity rose by 12 - 10 = 2, so the stored -4 moves to -6 and the window's -12
    // is ignored.
    EXPECT_EQ(shortfall(id), -6.0);
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM sellcontractdetail WHERE id = ?", {id}).toDouble(), 12.0);
    EXPECT_EQ(lines.fieldByName("scod_goodsnum")->asFloat(), -6.0);

    // Another 2 booked meanwhile; the correction to 14 gives again the -6 this
    // window read, which must still reach the database.
    lctest::openSecond(db())->execute("UPDATE sellcontractdetail SET scod_goodsnum = -4 WHERE id = ?", {id});
    lines.edit();
    lines.fieldByName("scod_dingdannum")->setValue(14.0);
    OrderLines::saveLine(lines);
    EXPECT_EQ(shortfall(id), -6.0);
}

TEST_P(TradeServicesTest, OrderLineDeleteRules)
{
    addGoods("G1", 0.0);
    const qint64 id = addOrderLine("000001", "G1", 4);
    const QList<lc::OrderLineReference> refs{
        {"kaidangoodsdetail", "kdgd_dingdanid", true, "送货单中有该订单，所以不能删除"},
        {"shengchangoodsinfo", "scgi_dingdanid", false, "生产单中有该订单，所以不能删除"}};
    try {
        // A line still holding quantity 4 is refused before any reference is checked.
        OrderLines::deleteLine(db(), "sellcontractdetail", id, refs);
        FAIL() << "a line with a quantity was deleted";
    } catch (const lc::OrderLineError& e) {
        EXPECT_EQ(e.reason(), lc::OrderLineError::Reason::NotDeletable);
    }
    OrderLines::saveQuantity(db(), "sellcontractdetail", id, 0.0);
    // The production-plan reference is checked even though its flag differs from the delivery
    // reference.
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_dingdanid) VALUES ('P1', ?)", {id});
    try {
        OrderLines::deleteLine(db(), "sellcontractdetail", id, refs);
        FAIL() << "a line a plan points to was deleted";
    } catch (const lc::OrderLineError& e) {
        EXPECT_EQ(e.message(), "生产单中有该订单，所以不能删除");
    }
    db().execute("DELETE FROM shengchangoodsinfo");
    EXPECT_TRUE(OrderLines::deleteLine(db(), "sellcontractdetail", id, refs));
    // The line is already gone, so the second delete reports false instead of throwing.
    EXPECT_FALSE(OrderLines::deleteLine(db(), "sellcontractdetail", id, refs));
}

TEST_P(TradeServicesTest, DeliveryBooking10Then7ThenRefused14)
{
    addGoods("G1", 10.0);
    const lc::StockRule rule = LineBooking::deliveryRule();
    const qint64 id = StockMovement::saveLineRow(db(), rule, "kaidangoodsdetail", 0, "G1", 10.0,
                                                 {{"kdgd_kdinno", "20240315-00007"}});
    EXPECT_EQ(stockOf("G1"), 0.0);
    // Lowering the stored 10 to 7 gives 3 back.
    StockMovement::saveLineRow(db(), rule, "kaidangoodsdetail", id, "G1", 7.0);
    EXPECT_EQ(stockOf("G1"), 3.0);
    try {
        // Raising 7 to 14 needs 7 more while only 3 are left, so the rule refuses it.
        StockMovement::saveLineRow(db(), rule, "kaidangoodsdetail", id, "G1", 14.0);
        FAIL() << "stock went below zero";
    } catch (const StockError& e) {
        EXPECT_EQ(e.message(), "请注意库存不足，不能开单");
    }
    EXPECT_EQ(stockOf("G1"), 3.0);
    // The quantity that moves stock is kept in kdgd_ssgoodsnum, still 7 after the refusal.
    EXPECT_EQ(scalar("SELECT kdgd_ssgoodsnum FROM kaidangoodsdetail WHERE id = ?", {id}).toDouble(), 7.0);

    // Deleted only once its stored quantity is 0; the delete moves no stock.
    EXPECT_THROW(LineBooking::deleteLine(db(), rule, "kaidangoodsdetail", id), StockError);
    StockMovement::saveLineRow(db(), rule, "kaidangoodsdetail", id, "G1", 0.0);
    // Saving 0 gives back the stored 7: 3 + 7 = 10.
    EXPECT_EQ(stockOf("G1"), 10.0);
    EXPECT_TRUE(LineBooking::deleteLine(db(), rule, "kaidangoodsdetail", id));
    EXPECT_EQ(stockOf("G1"), 10.0);
}

TEST_P(TradeServicesTest, DeliverySaveThroughDatasetSetsTheAmount)
{
    addGoods("G1", 5.0);
    // The line is inserted without a quantity, so the first save books the whole 4 against stock
    // 5.
    db().execute("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial, kdgd_price) VALUES ('N1', 'G1', 2.5)");
    lc::QueryDataset lines;
    lines.setSql("select * from kaidangoodsdetail where kdgd_kdinno = ?", {"N1"});
    lines.open();
    lines.edit();
    lines.fieldByName("kdgd_goodsnum")->setValue(4.0);
    lines.fieldByName("kdgd_ssgoodsnum")->setValue(4.0);
    LineBooking::saveLine(lines, LineBooking::deliveryRule());
    EXPECT_EQ(stockOf("G1"), 1.0);
    // The amount is quantity times price: 4 × 2.5 = 10.
    EXPECT_EQ(scalar("SELECT kdgd_total FROM kaidangoodsdetail").toDouble(), 10.0);
}

TEST_P(TradeServicesTest, TwoConnectionsDeliveringOneGoodsNeverGoBelowZero)
{
    addGoods("G1", 50.0);
    // The counters are atomic and the error list is guarded by the mutex because both threads
    // update them.
    std::atomic<int> saved{0}, refused{0};
    std::mutex m;
    QStringList errors;
    std::vector<std::unique_ptr<lc::Database>> conns;
    // Each thread gets its own connection, so the two saves really run as separate sessions.
    for (int i = 0; i < 2; ++i)
        conns.push_back(lctest::openSecond(db()));
    std::vector<std::thread> pool;
    for (int t = 0; t < 2; ++t) {
        pool.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                try {
                    StockMovement::saveLineRow(*conns[size_t(t)], LineBooking::deliveryRule(), "kaidangoodsdetail", 0,
                                               "G1", 1.0, {{"kdgd_kdinno", "N1"}});
                    ++saved;
                } catch (const StockError& e) {
                    if (e.reason() == StockError::Reason::InsufficientStock)
                        ++refused;
                    else {
                        std::lock_guard<std::mutex> lock(m);
                        errors << e.message();
                    }
                } catch (const lc::DataError& e) {
                    std::lock_guard<std::mutex> lock(m);
                    errors << e.message();
                }
            }
        });
    }
    for (auto& th : pool)
        th.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // 80 single-unit attempts against stock 50: exactly 50 may succeed and the other 30 must be
    // refused for stock, with no other error.
    EXPECT_EQ(saved.load(), 50);
    EXPECT_EQ(refused.load(), 30);
    EXPECT_EQ(stockOf("G1"), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidangoodsdetail"), 50);
}

TEST(LineBookingArithmetic, AmountAndTax)
{
    EXPECT_EQ(*LineBooking::amountOf("4", "2.5"), 10.0);
    // An empty quantity gives amount 0, while an unreadable one gives no value.
    EXPECT_EQ(*LineBooking::amountOf("", "2.5"), 0.0);
    EXPECT_FALSE(LineBooking::amountOf("4x", "2.5"));
    struct Case { const char* rate; const char* amount; std::optional<double> tax; bool ok; } cases[] = {
        {"17", "117.00", 17.0, true}, {" 17 ", "117", 17.0, true}, {"0", "117", 0.0, true},
        {"13", "117", std::nullopt, true}, {"17", "abc", std::nullopt, false}, {"17", "", 0.0, true}};
    for (const Case& c : cases) {
        bool ok = true;
        const auto t = LineBooking::taxOf(c.rate, c.amount, &ok);
        EXPECT_EQ(ok, c.ok) << c.rate << "/" << c.amount;
        ASSERT_EQ(t.has_value(), c.tax.has_value()) << c.rate << "/" << c.amount;
        if (t) {
            EXPECT_NEAR(*t, *c.tax, 1e-9) << c.rate << "/" << c.amount;
        }
    }
}

// Without this instantiation none of the TEST_P cases above would run.
LC_BOTH_BACKENDS(TradeServicesTest);

} // namespace
