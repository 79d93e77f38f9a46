// Purchase receipts booked against purchase-order lines: stock, shortfall and
// state move together from the stored quantities, on SQLite and PostgreSQL.
#include "services/order_lines.h"
#include "services/purchase_from_plan.h"
#include "services/receipt_booking.h"
#include "business_db_test.h"

#include "data/dataset.h"

#include <mutex>
#include <thread>

namespace {

using lc::ReceiptBooking;
using lc::StockError;

// Fixture for purchase-order lines and receipt lines of receipt 000001, saved the way the receipt
// window saves them.
class ReceiptBookingTest : public StockDbTest {
protected:
    // Purchase-order line on order 000001, open, with shortfall stored as -qty: qty 10 gives -10.
    qint64 addOrderLine(const QString& goods, double qty)
    {
        return scalar("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                      "scod_goodsnum) VALUES ('000001', ?, '未完成', ?, ?) RETURNING id",
                      {goods, qty, -qty})
            .toLongLong();
    }
    double shortfall(qint64 id) { return scalar("SELECT scod_goodsnum FROM caigoudetail WHERE id = ?", {id}).toDouble(); }
    QString state(qint64 id) { return scalar("SELECT scod_state FROM caigoudetail WHERE id = ?", {id}).toString(); }
    // A receipt line for `orderLine` as the window makes it (quantities empty).
    qint64 addReceiptLine(const QVariant& orderLine)
    {
        // The order line id goes in as a QVariant so that tests can also store NULL or text that
        // is not an id. The price of 2 gives each line a total of 2 × quantity.
        return scalar("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_price) "
                      "VALUES ('000001', ?, 2) RETURNING id",
                      {orderLine})
            .toLongLong();
    }
    // Types `qty` as received and accepted into the receipt line and saves it.
    void receive(qint64 id, const QVariant& qty)
    {
        // Reopens every line of the receipt and locates the one to edit, as the window does.
        // Received and accepted quantities are set to the same value, and saveLine must leave edit
        // mode whether it books or not.
        lc::QueryDataset lines;
        lines.setSql("select * from caigourukugoodsinfo where kdgd_kdinno = ?", {"000001"});
        lines.open();
        ASSERT_TRUE(lines.locate("id", id));
        lines.edit();
        lines.fieldByName("kdgd_goodsnum")->setValue(qty);
        lines.fieldByName("kdgd_ssgoodsnum")->setValue(qty);
        ReceiptBooking::saveLine(lines);
        EXPECT_FALSE(lines.isEditing());
    }
};

TEST_P(ReceiptBookingTest, ReceiveFourThenSixClosesTheLineAndCorrectionsBookTheDifferenceOnce)
{
    addGoods("M1", 0.0);
    const qint64 order = addOrderLine("M1", 10);
    const qint64 a = addReceiptLine(QString::number(order));
    // 4 received: stock 4, shortfall -10 + 4 = -6, line still open, total 4 × 2 = 8.
    receive(a, 4);
    EXPECT_EQ(stockOf("M1"), 4.0);
    EXPECT_EQ(shortfall(order), -6.0);
    EXPECT_EQ(state(order), "未完成");
    EXPECT_EQ(scalar("SELECT kdgd_total FROM caigourukugoodsinfo WHERE id = ?", {a}).toDouble(), 8.0);

    const qint64 b = addReceiptLine(QString::number(order));
    // 6 more makes the shortfall 0, so the order line closes.
    receive(b, 6);
    EXPECT_EQ(stockOf("M1"), 10.0);
    EXPECT_EQ(shortfall(order), 0.0);
    EXPECT_EQ(state(order), "完成");

    // Correcting the first line from 4 to 7 books 3 more, once; saving it
    // again unchanged books nothing.
    receive(a, 7);
    receive(a, 7);
    EXPECT_EQ(stockOf("M1"), 13.0);
    EXPECT_EQ(shortfall(order), 3.0);
    EXPECT_EQ(state(order), "完成");   // over-receipt keeps the line closed

    // Back to 0 on both: the order is open again, the stock back at 0, and
    // the lines may now be deleted.
    receive(a, 0);
    receive(b, 0);
    EXPECT_EQ(stockOf("M1"), 0.0);
    EXPECT_EQ(shortfall(order), -10.0);
    EXPECT_EQ(state(order), "未完成");
}

TEST_P(ReceiptBookingTest, NoLowerLimitOnStock)
{
    addGoods("M1", 0.0);
    const qint64 order = addOrderLine("M1", 10);
    const qint64 a = addReceiptLine(QString::number(order));
    receive(a, 5);
    // Stock is changed behind the booking. Going 5 → 0 subtracts 5 from the 1 now on hand, giving
    // -4, which is kept as it is.
    db().execute("UPDATE goodsdetail SET GoodsNum = 1 WHERE ourserial = 'M1'");
    receive(a, 0);
    EXPECT_EQ(stockOf("M1"), -4.0);
}

TEST_P(ReceiptBookingTest, RefusalsStoreNothingAndGiveTheEditUp)
{
    addGoods("M1", 0.0);
    const qint64 order = addOrderLine("M1", 10);
    const qint64 noGoods = addOrderLine("NOSUCH", 10);
    // The first five order-line values, none of which points at an order line whose goods exist,
    // are refused as MissingGoods: NULL, non-numeric text, text with more after a number, an
    // unknown id, and an order line for goods not in goodsdetail. The last case has a valid line
    // but no quantity.
    struct Case { QVariant orderLine; QVariant qty; StockError::Reason reason; } cases[] = {
        {QVariant(), 3.0, StockError::Reason::MissingGoods},
        {QString("abc"), 3.0, StockError::Reason::MissingGoods},
        {QString("1; DROP TABLE caigoudetail"), 3.0, StockError::Reason::MissingGoods},
        {QString::number(order + 1000), 3.0, StockError::Reason::MissingGoods},
        {QString::number(noGoods), 3.0, StockError::Reason::MissingGoods},
        {QString::number(order), QVariant(), StockError::Reason::EmptyQuantity},
    };
    // Each case gets a receipt line and a dataset of its own, so one refusal cannot affect the
    // next.
    for (const Case& c : cases) {
        const qint64 id = addReceiptLine(c.orderLine);
        lc::QueryDataset lines;
        lines.setSql("select * from caigourukugoodsinfo where id = ?", {id});
        lines.open();
        lines.edit();
        lines.fieldByName("kdgd_goodsnum")->setValue(c.qty);
        lines.fieldByName("kdgd_ssgoodsnum")->setValue(c.qty);
        try {
            ReceiptBooking::saveLine(lines);
            ADD_FAILURE() << c.orderLine.toString().toStdString();
        } catch (const StockError& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.orderLine.toString().toStdString();
            if (c.reason == StockError::Reason::MissingGoods) {
                EXPECT_EQ(e.message(), "数据库中没有此产品号");
            }
        }
        // A refusal cancels the edit: the field is back to its stored NULL and the dataset is no
        // longer editing.
        EXPECT_FALSE(lines.isEditing());
        EXPECT_TRUE(lines.fieldByName("kdgd_goodsnum")->isNull());
    }
    // None of the refusals moved stock or shortfall.
    EXPECT_EQ(stockOf("M1"), 0.0);
    EXPECT_EQ(shortfall(order), -10.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo WHERE kdgd_goodsnum IS NOT NULL"), 0);
}

TEST_P(ReceiptBookingTest, OrderLineWithReceiptLinesIsNotDeleted)
{
    addGoods("M1", 0.0);
    const qint64 order = addOrderLine("M1", 10);
    const qint64 free = addOrderLine("M1", 5);
    // With every ordered quantity at 0, the only difference between the two lines is the receipt
    // line that points at `order`.
    db().execute("UPDATE caigoudetail SET scod_dingdannum = 0");
    addReceiptLine(QString::number(order));
    const QList<lc::OrderLineReference> refs = {
        {"caigourukugoodsinfo", "kdgd_dingdanid", true, ReceiptBooking::referencedText()}};
    try {
        lc::OrderLines::deleteLine(db(), "caigoudetail", order, refs);
        ADD_FAILURE();
    } catch (const lc::OrderLineError& e) {
        EXPECT_EQ(e.message(), "送货单中有该订单，所以不能删除");
    }
    // The unreferenced line is deleted, so one line is left.
    EXPECT_TRUE(lc::OrderLines::deleteLine(db(), "caigoudetail", free, refs));
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigoudetail"), 1);
}

TEST_P(ReceiptBookingTest, TwoConnectionsReceivingAgainstOneOrderLineKeepShortfallAndStockExact)
{
    addGoods("M1", 0.0);
    const qint64 order = addOrderLine("M1", 1000);
    std::mutex m;
    QStringList errors;
    std::vector<std::thread> pool;
    for (int t = 0; t < 2; ++t) {
        pool.emplace_back([&, t] {
            try {
                // Each thread opens its own connection, one at a time under the mutex.
                std::unique_ptr<lc::Database> conn;
                {
                    std::lock_guard<std::mutex> lock(m);
                    conn = lctest::openSecond(db());
                }
                for (int i = 0; i < 40; ++i) {
                    // A new line of 1..4, then corrected to 2..5.
                    const qint64 id = ReceiptBooking::saveLineRow(*conn, 0, double(i % 4 + 1),
                                                                  QString::number(t), order);
                    ReceiptBooking::saveLineRow(*conn, id, double(i % 4 + 2));
                }
            } catch (const lc::DataError& e) {
                std::lock_guard<std::mutex> lock(m);
                errors << e.message();
            }
        });
    }
    for (auto& th : pool)
        th.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Per desk 10 rounds of 2+3+4+5 = 140; two desks 280.
    EXPECT_EQ(stockOf("M1"), 280.0);
    // 1000 ordered less 280 received leaves a shortfall of -720.
    EXPECT_EQ(shortfall(order), -720.0);
    // The stored accepted quantities add up to the booked stock, so no update was lost.
    EXPECT_EQ(scalar("SELECT SUM(kdgd_ssgoodsnum) FROM caigourukugoodsinfo").toDouble(), 280.0);
}

TEST_P(ReceiptBookingTest, BatchInputOfAPlanWithTwoProductsMergesComponentsAndKeepsWhatWasReceived)
{
    addGoods("P1", 0.0);
    addGoods("P2", 0.0);
    addGoods("M1", 0.0);
    addGoods("M2", 0.0);
    // M2's own price must reach its new order line. P1's 99 is a product price that no component
    // line should carry.
    db().execute("UPDATE goodsdetail SET goodsprice = 2.5 WHERE ourserial = 'M2'");
    db().execute("UPDATE goodsdetail SET goodsprice = 99 WHERE ourserial = 'P1'");
    // Bill of materials: P1 needs 1 M1 and 2 M2, and P2 needs 1 M1.
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES "
                 "('P1', 'M1', 1), ('P1', 'M2', 2), ('P2', 'M1', 1)");
    // Plan SC1 makes 2 P1 and 3 P2. SC2 must not be counted.
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES "
                 "('SC1', 'P1', 2), ('SC1', 'P2', 3), ('SC2', 'P1', 100)");
    // M1 is on the order already: 10 ordered, all 10 received (closed).
    const qint64 m1 = addOrderLine("M1", 10);
    // Id 0 adds a receipt line of 10 against m1, which closes it.
    ReceiptBooking::saveLineRow(db(), 0, 10.0, "R1", m1);
    ASSERT_EQ(state(m1), "完成");

    const lc::PurchaseHeader header{"000001", "余姚精工", "CG-01"};
    // Two component goods, M1 and M2, are touched, so add returns 2.
    EXPECT_EQ(lc::PurchaseFromPlan::add(db(), header, "SC1", QDate(2024, 5, 1)), 2);
    // M1: 2 x 1 + 3 x 1 more to order; the 10 received stay counted, and the
    // line is open again.
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM caigoudetail WHERE id = ?", {m1}).toDouble(), 15.0);
    EXPECT_EQ(shortfall(m1), -5.0);
    EXPECT_EQ(state(m1), "未完成");
    // M2: a new line of 2 x 2 at its own price, with the header's values.
    QSqlQuery q = db().exec("SELECT scod_dingdannum, scod_goodsnum, scod_price, scod_kehuming, scod_kdanhao, "
                            "scod_shengchandan, scod_state FROM caigoudetail WHERE scod_ourserial = 'M2'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 4.0);
    EXPECT_EQ(q.value(1).toDouble(), -4.0);
    EXPECT_EQ(q.value(2).toDouble(), 2.5);
    EXPECT_EQ(q.value(3).toString(), "余姚精工");
    EXPECT_EQ(q.value(4).toString(), "CG-01");
    EXPECT_EQ(q.value(5).toString(), "SC1");
    EXPECT_EQ(q.value(6).toString(), "未完成");
    EXPECT_FALSE(q.next());
    // Releases the query's result before the plan is added again.
    q = QSqlQuery();

    // The same plan again raises the quantities again.
    lc::PurchaseFromPlan::add(db(), header, "SC1", QDate(2024, 5, 1));
    // Adding SC1 again raises M1 by 5 to 20 and M2 by 4 to 8. Existing lines are raised, not
    // duplicated, so there are still two lines.
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM caigoudetail WHERE id = ?", {m1}).toDouble(), 20.0);
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM caigoudetail WHERE scod_ourserial = 'M2'").toDouble(), 8.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigoudetail"), 2);
}

LC_BOTH_BACKENDS(ReceiptBookingTest);

} // namespace
