// Plans made from customer-order lines (one number per order, taken with the
// counter in one transaction, also when two desks plan at once) and the
// production statistics, on SQLite and PostgreSQL.
#include "services/production_plans.h"
#include "business_db_test.h"

#include "data/criteria.h"
#include "datamodule/document_counter.h"

#include <QSqlQuery>
#include <mutex>
#include <thread>

namespace {

using lc::ProductionPlans;
using lc::ProductionStatistics;

// Fixture that seeds customer-order lines and reads plan lines back; the connection and the
// scalar, count and counter helpers come from StockDbTest.
class ProductionPlansTest : public StockDbTest {
protected:
    // Inserts an order line whose shortfall is stored as the negative of the ordered quantity,
    // with remark "纸箱" plus the goods number and deadline 2024-05-01, and returns the new id. For
    // example, qty 10 gives scod_dingdannum 10 and scod_goodsnum -10.
    qint64 addOrderLine(const QString& order, const QString& goods, double qty, const QString& state = "未完成")
    {
        return scalar("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                      "scod_goodsnum, memon, scod_deadline) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
                      {order, goods, state, qty, -qty, "纸箱" + goods, QDate(2024, 5, 1)})
            .toLongLong();
    }
    // "number goods quantity order-line remark grade" of every plan line, in id order.
    QStringList planLines()
    {
        // Ordering by id makes the list follow save order, so a test can compare the whole list at
        // once.
        QSqlQuery q = db().exec("SELECT scgi_no, scgi_ourserial, scgi_goodsnum, scgi_dingdanid, scgi_memo, scgi_dengji "
                                "FROM shengchangoodsinfo ORDER BY id");
        QStringList out;
        while (q.next())
            out << QString("%1 %2 %3 %4 %5 %6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return out;
    }
};

TEST_P(ProductionPlansTest, OneOrderOneNumberLinesJoinAndResavesUpdate)
{
    // Setting the counter to 7 makes the next plan number 000007 and leaves the counter at 8 once
    // it is taken.
    db().execute("UPDATE Serial SET Seri_Num = 7 WHERE seri_cata = 'SCJH'");
    const qint64 a = addOrderLine("000001", "P1", 10);
    const qint64 b = addOrderLine("000001", "P2", 20);
    const qint64 c = addOrderLine("000001", "P3", 30);

    // First line of order 000001: it takes a new number and adds a new plan line with quantity 12.
    auto r = ProductionPlans::saveOrderLine(db(), a, 12);
    EXPECT_EQ(r.number, "000007");
    EXPECT_TRUE(r.newNumber && r.newLine);
    EXPECT_EQ(counter("SCJH"), 8);
    // Another line of the same order reuses 000007, so the counter stays at 8 and only a line is
    // added.
    r = ProductionPlans::saveOrderLine(db(), c, 30);
    EXPECT_EQ(r.number, "000007");
    EXPECT_FALSE(r.newNumber);
    EXPECT_TRUE(r.newLine);
    // The packing text changes on the order line: a re-save carries it over.
    db().execute("UPDATE sellcontractdetail SET memon = '托盘' WHERE id = ?", {a});
    // A second save of line a rewrites its plan line (15 instead of 12) rather than adding one,
    // and takes no new number.
    r = ProductionPlans::saveOrderLine(db(), a, 15);
    EXPECT_FALSE(r.newLine);
    EXPECT_EQ(counter("SCJH"), 8);
    // Line b was never saved, so only a and c appear. Both carry grade 普通 and the order line's id,
    // and a now carries the new packing text.
    EXPECT_EQ(planLines(), QStringList({QString("000007 P1 15 %1 托盘 普通").arg(a),
                                        QString("000007 P3 30 %1 纸箱P3 普通").arg(c)}));
    // The planned quantity is written back to the order line; b keeps NULL because it was never
    // planned.
    EXPECT_EQ(scalar("SELECT scod_xscnum FROM sellcontractdetail WHERE id = ?", {a}).toDouble(), 15.0);
    EXPECT_TRUE(scalar("SELECT scod_xscnum FROM sellcontractdetail WHERE id = ?", {b}).isNull());
    // The deadline is copied from the order line.
    EXPECT_EQ(scalar("SELECT scgi_deadline FROM shengchangoodsinfo WHERE scgi_dingdanid = ?", {c}).toDate(),
              QDate(2024, 5, 1));
    EXPECT_EQ(ProductionPlans::planNumberOfOrder(db(), "000001"), "000007");
}

TEST_P(ProductionPlansTest, RefusalsLeaveEverythingAsItWas)
{
    // A line already in state 完成 must be refused.
    const qint64 done = addOrderLine("000001", "P1", 10, "完成");
    try {
        ProductionPlans::saveOrderLine(db(), done, 5);
        FAIL() << "a finished line was planned";
    } catch (const lc::PlanError& e) {
        EXPECT_EQ(e.message(), "此记录已经处于完成状态不能开生产计划单");
    }
    // An id with no order line behind it is refused the same way.
    EXPECT_THROW(ProductionPlans::saveOrderLine(db(), done + 100, 5), lc::PlanError);
    // The counter's six digits are used up.
    const qint64 open = addOrderLine("000002", "P1", 10);
    // At 1000000 the next number would need seven digits, so taking it fails with CounterError.
    db().execute("UPDATE Serial SET Seri_Num = 1000000 WHERE seri_cata = 'SCJH'");
    EXPECT_THROW(ProductionPlans::saveOrderLine(db(), open, 5), lc::CounterError);
    // After the refusal nothing has been kept: no plan line, no write-back, and the counter is
    // unmoved.
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo"), 0);
    EXPECT_TRUE(scalar("SELECT scod_xscnum FROM sellcontractdetail WHERE id = ?", {open}).isNull());
    EXPECT_EQ(counter("SCJH"), 1000000);
}

// Two desks plan at once: every order gets a number of its own, the lines of
// one order share one, and the counter moves once per order.
TEST_P(ProductionPlansTest, TwoDesksPlanningAtOnceNeverShareOrSplitANumber)
{
    // Numbering starts at 1, so the eight orders can take 000001 to 000008 only.
    db().execute("UPDATE Serial SET Seri_Num = 1 WHERE seri_cata = 'SCJH'");
    constexpr int kOrders = 8;
    QList<qint64> lines[2];
    for (int o = 0; o < kOrders; ++o) {
        // Order numbers are zero-padded to six digits: o = 0 gives 000001.
        const QString order = QString("%1").arg(o + 1, 6, 10, QChar('0'));
        // Each desk saves one line of every order.
        lines[0] << addOrderLine(order, "P1", 1);
        lines[1] << addOrderLine(order, "P2", 2);
    }
    // Both extra connections are opened before any thread starts, and each thread uses only
    // conns[t].
    std::vector<std::unique_ptr<lc::Database>> conns;
    for (int i = 0; i < 2; ++i)
        conns.push_back(lctest::openSecond(db()));
    std::mutex m;
    QStringList errors;
    std::vector<std::thread> pool;
    for (int t = 0; t < 2; ++t) {
        // Both threads walk the orders in the same order, so the two desks keep reaching the same
        // order at about the same time.
        pool.emplace_back([&, t] {
            for (qint64 id : lines[t]) {
                try {
                    ProductionPlans::saveOrderLine(*conns[size_t(t)], id, 3);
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
    // One counter step per order: 1 + 8 = 9.
    EXPECT_EQ(counter("SCJH"), 1 + kOrders);
    // Sixteen lines in all, eight distinct numbers, and every order maps to exactly one number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo"), 2 * kOrders);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT scgi_no) FROM shengchangoodsinfo"), kOrders);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT scgi_dingdanhao FROM shengchangoodsinfo "
                    "GROUP BY scgi_dingdanhao HAVING COUNT(DISTINCT scgi_no) = 1) x"),
              kOrders);
    // Numbering began at 1, so the largest number taken must be the eighth order's number.
    EXPECT_EQ(scalar("SELECT MAX(scgi_no) FROM shengchangoodsinfo").toString(),
              DocumentNumberPadding(kOrders));
}

TEST_P(ProductionPlansTest, StatisticsTotalPerProductUnderTheCriteria)
{
    // Open lines: P1 10 and P2 4 on order 000001, and P1 6 on order 000002. The P1 100 line is
    // finished.
    const qint64 a1 = addOrderLine("000001", "P1", 10);
    const qint64 a2 = addOrderLine("000001", "P2", 4);
    const qint64 b1 = addOrderLine("000002", "P1", 6);
    const qint64 done = addOrderLine("000003", "P1", 100, "完成");
    // Goods names let a criterion filter on goodsnamecn.
    db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn) VALUES ('P1', '桌'), ('P2', '椅')");
    // Adds a plan line tied to an order line, with planned quantity `qty` and already-stocked
    // quantity `stocked`; either may be NULL.
    auto plan = [&](qint64 line, const QVariant& qty, const QVariant& stocked) {
        db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_dingdanid, scgi_goodsnum, "
                     "scgi_ygoodsnum) VALUES ('000001', (SELECT scod_ourserial FROM sellcontractdetail WHERE id = ?), "
                     "?, ?, ?)",
                     {line, line, qty, stocked});
    };
    plan(a1, 12.0, 5.0);
    plan(a2, QVariant(), QVariant());
    plan(b1, 6.5, QVariant());
    plan(done, 100.0, 100.0);
    // A line added by hand has no order line: never counted.
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('000001', 'P1', 99)");
    // A stale row that run must clear before it writes.
    db().execute("INSERT INTO temp_shenchan (t_ourserial) VALUES ('left over')");

    auto totals = [&] {
        QSqlQuery q = db().exec("SELECT t_ourserial, t_goodsnum, t_ygoodsnum, t_dingdan, t_duanque FROM temp_shenchan "
                                "ORDER BY t_ourserial");
        QStringList out;
        while (q.next())
            out << QString("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString(), q.value(4).toString());
        return out;
    };
    // Only open lines count. P1 gives planned 12 + 6.5 = 18.5, stocked 5 + NULL = 5, ordered 10 +
    // 6 = 16 and shortfall -16. P2 has a NULL plan, so it shows 0 and 0, with ordered 4 and
    // shortfall -4. Two products, so run returns 2.
    lc::Criteria open(db().dialect());
    open.exact("scod_state", "未完成");
    EXPECT_EQ(ProductionStatistics::run(db(), open), 2);
    EXPECT_EQ(totals(), QStringList({"P1 18.5 5 16 -16", "P2 0 0 4 -4"}));

    // A criterion that matches nothing returns 0 and still empties temp_shenchan, including the
    // stale row.
    lc::Criteria none(db().dialect());
    none.exact("goodsnamecn", "no such goods");
    EXPECT_EQ(ProductionStatistics::run(db(), none), 0);
    EXPECT_TRUE(totals().isEmpty());
}

// Runs every test of this fixture on both back ends.
LC_BOTH_BACKENDS(ProductionPlansTest);

} // namespace
