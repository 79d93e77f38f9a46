// Every service that multiplies or sums quantities, prices or amounts refuses
// a number the program does not store (a sum of 10^15 or more in size, a
// typed number of 10^12 or more, infinite or NaN) with one Chinese text, and
// stores nothing: on SQLite and PostgreSQL.
#include "business_db_test.h"
#include "data/dataset.h"
#include "data/field.h"
#include "services/amounts.h"
#include "services/available_quantity.h"
#include "services/bom_expansion.h"
#include "services/line_booking.h"
#include "services/material_requirements.h"
#include "services/order_lines.h"
#include "services/order_statistics.h"
#include "services/production_plans.h"
#include "services/purchase_from_plan.h"
#include "services/receipt_booking.h"
#include "services/settlement.h"
#include "services/stock_closing.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <limits>

using namespace lc;

namespace {

// 1e308 is near the largest double, so doubling it overflows to infinity: for example, two bill
// rows of ratio 1e308 summed give 2e308, which is infinite.
constexpr double kBig = 1e308;   // stored data from elsewhere, far beyond every bound
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class AmountsTest : public StockDbTest {
protected:
    // Every row of the tables a service may write, as text.
    QString contents()
    {
        QString out;
        for (const char* t : {"goodsdetail", "sellcontractdetail", "kaidangoodsdetail", "caigoudetail",
                              "caigourukugoodsinfo", "shengchangoodsinfo", "cchukugoodsinfo", "temp_jiezhang",
                              "temp_dingdan", "temp_shenchan", "temp_wuliao", "temp_crknum", "Serial"}) {
            QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
            while (q.next()) {
                out += t;
                for (int i = 0; i < q.record().count(); ++i)
                    out += '|' + q.value(i).toString();
                out += '\n';
            }
        }
        return out;
    }
    // Appends RETURNING id and reads the new row's id through scalar, so the same call serves both
    // backends.
    qint64 insert(const QString& sql, const QVariantList& params = {})
    {
        return scalar(sql + " RETURNING id", params).toLongLong();
    }
};

TEST_P(AmountsTest, NumbersOutOfRangeAreRefusedAndNothingIsStored)
{
    addGoods("G", 0.0);
    // Putting G in the first finished-goods category lets the finished-goods stock closing reach
    // it and the month's stock-in rows of 1e308.
    db().execute("UPDATE goodsdetail SET catavalue = ? WHERE ourserial = 'G'", {kClosingFinishedGoodsCategories[0]});
    addGoods("C", 0.0);
    // A bill: one G takes two C. One B takes C twice over, by the largest
    // ratio each time; one D takes one C.
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('G', 'C', 2)");
    // B's two rows of 1e308 overflow when summed per unit. D's ratio of 1 leaves the overflow to
    // the quantity issued plus M1's stored 1e308.
    for (const auto& [product, ratio] : {std::pair{"B", kBig}, {"B", kBig}, {"D", 1.0}})
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES (?, 'C', ?)",
                     {product, ratio});
    // A materials stock-out that has taken the largest quantity of C already.
    insert("INSERT INTO cchukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum) VALUES ('M1', 'C', ?)", {kBig});
    // The date of the deliveries and stock-ins. Stock closing covers the four days up to it.
    const QDate day(2024, 3, 5);
    // A customer-order line with two deliveries of the largest quantity.
    const qint64 order = insert("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_kehuming, scod_state, "
                                "scod_dingdannum, scod_goodsnum) VALUES ('S1', 'G', '甲', '未完成', ?, ?)",
                                {kBig, -kBig});
    insert("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_kehuming, scod_state, scod_dingdannum, "
           "scod_goodsnum) VALUES ('S1', 'G', '甲', '未完成', ?, ?)",
           {kBig, -kBig});
    // An order line already short of the largest quantity.
    const qint64 shortLine = insert("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, "
                                    "scod_dingdannum, scod_goodsnum) VALUES ('S2', 'C', '完成', 0, ?)",
                                    {-kBig});
    // Ten units delivered, so a price of 1e308 makes a line total of 1e309, which is infinite.
    const qint64 delivery = insert("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_dingdanid, kdgd_ssgoodsnum, "
                                   "kdgd_zhtotal, kdgd_riqi) VALUES ('K1', ?, 10, ?, ?)",
                                   {QString::number(order), kBig, day});
    // A second delivery of 1e308 units on the same order line, so the delivered quantities summed
    // per line overflow.
    insert("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_dingdanid, kdgd_ssgoodsnum, kdgd_zhtotal, kdgd_riqi) "
           "VALUES ('K2', ?, ?, ?, ?)",
           {QString::number(order), kBig, kBig, day});
    // Two plan lines of the largest quantity.
    for (int i = 0; i < 2; ++i)
        insert("INSERT INTO shengchangoodsinfo (scgi_no, scgi_dingdanid, scgi_ourserial, scgi_goodsnum) "
               "VALUES ('P1', ?, 'G', ?)",
               {order, kBig});
    // A purchase-order line received the largest quantity over, a receipt line
    // with the largest price, and two stock-in lines of the month.
    const qint64 purchase = insert("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                                   "scod_goodsnum) VALUES ('C1', 'C', '未完成', ?, ?)",
                                   {kBig, kBig});
    // One unit at a price of 1e308. Saving it with a quantity of 10 pushes price times quantity
    // past the range.
    const qint64 receipt = insert("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_goodsnum, "
                                  "kdgd_ssgoodsnum, kdgd_price) VALUES ('R1', ?, 1, 1, ?)",
                                  {QString::number(purchase), kBig});
    // These stock-in rows live in a table the snapshot does not read. They only feed the sums of
    // statistics and closing.
    for (int i = 0; i < 2; ++i)
        db().execute("INSERT INTO rukugoodsinfoqt (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES ('I', 'G', ?, ?)",
                     {kBig, day});
    // Earlier runs' rows, which a refused run leaves in place.
    db().execute("INSERT INTO temp_jiezhang (t_custcomp, t_goodsnum) VALUES ('earlier', 1)");
    db().execute("INSERT INTO temp_dingdan (t_ourserial, t_dingdannum) VALUES ('earlier', 1)");
    db().execute("INSERT INTO temp_shenchan (t_ourserial, t_goodsnum) VALUES ('earlier', 1)");
    db().execute("INSERT INTO temp_wuliao (ourserial, goodsnum) VALUES ('earlier', 1)");

    const SettlementSide customers = SettlementSide::customers();
    const Criteria all(db().dialect());
    // Opens the delivery row for editing and sets a price and 10 units without saving.
    // LineBooking::saveLine then saves that edit: for example, 1e308 × 10 overflows.
    auto deliveryLine = [&](double price) {
        auto ds = std::make_unique<QueryDataset>();
        ds->setSql("select * from kaidangoodsdetail where id = ?", {delivery});
        ds->open();
        ds->edit();
        ds->fieldByName("kdgd_price")->setValue(price);
        ds->fieldByName("kdgd_goodsnum")->setValue(10.0);
        return ds;
    };
    // Books the product's components onto stock-out document M1. For D the need of 1e308 meets the
    // line of C already holding 1e308.
    auto bomIssue = [&](const QString& product, double quantity) {
        BomIssue issue;
        issue.lineTable = "cchukugoodsinfo";
        issue.number = "M1";
        issue.product = product;
        issue.quantity = quantity;
        BomStockOut::run(db(), StockRule::stockOut(), issue);
    };
    // Changes the ordered quantity in an open dataset and saves it through the same path an
    // editing window uses.
    auto orderLine = [&](qint64 id, double ordered) {
        auto ds = std::make_unique<QueryDataset>();
        ds->setSql("select * from sellcontractdetail where id = ?", {id});
        ds->open();
        ds->edit();
        ds->fieldByName("scod_dingdannum")->setValue(ordered);
        OrderLines::saveLine(*ds);
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"settlement: price x quantity", [&] { Settlement::priceLine(db(), customers, delivery, kBig); }},
        {"settlement: NaN price", [&] { Settlement::priceLine(db(), customers, delivery, kNan); }},
        {"settlement: infinite price", [&] { Settlement::priceLine(db(), customers, delivery, -kInf); }},
        {"settlement: all lines priced", [&] { Settlement::priceAll(db(), customers, all, 2); }},
        {"settlement: statistics", [&] { Settlement::refillWorkTable(db(), customers, all); }},
        {"settlement: totals", [&] { Settlement::totals(db(), customers, all); }},
        {"order statistics", [&] { OrderStatistics::run(db(), "sellcontractdetail", all); }},
        {"production statistics", [&] { ProductionStatistics::run(db(), all); }},
        {"material requirements", [&] { MaterialRequirements::run(db(), {{"G", kBig}}, true); }},
        {"bill of materials", [&] { BomExpansion::expand(db(), "G", kBig); }},
        {"purchase from a plan", [&] { PurchaseFromPlan::add(db(), {"C1", "供", ""}, "P1", day); }},
        {"production plan quantity", [&] { ProductionPlans::saveOrderLine(db(), order, kInf, day); }},
        {"materials stock-out: needs of one component", [&] { bomIssue("B", 1); }},
        {"materials stock-out: need and stored quantity", [&] { bomIssue("D", kBig); }},
        {"order line shortfall", [&] { OrderLines::saveQuantity(db(), "sellcontractdetail", shortLine, kBig); }},
        {"order line shortfall of a window", [&] { orderLine(shortLine, kBig); }},
        {"order line: stored shortfall and quantity beyond the range",
         [&] { OrderLines::saveQuantity(db(), "caigoudetail", purchase, 1.0); }},
        {"available quantity", [&] { AvailableQuantity::rewrite(db(), "sellcontractdetail", "G"); }},
        {"receipt: price x quantity", [&] { ReceiptBooking::saveLineRow(db(), receipt, 10, "R1", purchase); }},
        {"receipt: order shortfall", [&] { ReceiptBooking::saveLineRow(db(), 0, kBig, "R2", purchase); }},
        {"delivery: price x quantity", [&] { LineBooking::saveLine(*deliveryLine(kBig), LineBooking::deliveryRule()); }},
        {"stock closing", [&] { StockClosing::close(db(), ClosingHalf::FinishedGoods, day.addDays(-4), day); }},
    };
    // The snapshot is taken again for each case, so a case that stored something would also show
    // up as a mismatch in the one after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = contents();
        try {
            c.run();
            ADD_FAILURE() << "accepted";
        } catch (const StockError& e) {
            EXPECT_EQ(e.reason(), StockError::Reason::OutOfRange);
            EXPECT_EQ(e.message(), QStringLiteral("数量或金额太大，超出可以保存的范围"));
        } catch (const DataError& e) {
            ADD_FAILURE() << "refused with " << e.message().toStdString();
        }
        // Refusal must come before any write, or inside a transaction that is rolled back, so
        // every watched table and the earlier runs' rows stay as they were.
        EXPECT_EQ(contents(), before);
    }
}

// Stored sums stay below 10^15, where a double still holds every unit
// exactly: a product of two numbers that may each be typed, or a stock that
// would pass the bound, is refused the same way; just below it is stored.
TEST_P(AmountsTest, StoredSumsStayBelowTenToTheFifteen)
{
    // Stock just under 10^15, so adding 9e11 crosses the bound while subtracting it stays under.
    addGoods("G", 9.999e14);
    // 2000 units delivered: 9e11 × 2000 = 1.8e15 is refused, and 4e11 × 2000 = 8e14 is stored.
    const qint64 delivery = insert("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial, kdgd_ssgoodsnum) "
                                   "VALUES ('K1', 'G', 2000)");
    const SettlementSide customers = SettlementSide::customers();
    const struct {
        const char* what;
        std::function<void()> run;
        bool refused;
    } cases[] = {
        {"settlement: 9e11 x 2000", [&] { Settlement::priceLine(db(), customers, delivery, 9e11); }, true},
        {"settlement: 4e11 x 2000", [&] { Settlement::priceLine(db(), customers, delivery, 4e11); }, false},
        {"stock: 9.999e14 + 2e12 typed", [&] {
             // 2e12 is refused as a typed number of 10^12 or more before any sum is formed.
             StockMovement::saveLineRow(db(), StockRule::stockIn(), "crukugoodsinfo", 0, "G", 2e12); }, true},
        {"stock: 9.999e14 + 9e11", [&] {
             // 9.999e14 + 9e11 = 1.0008e15, which is past the bound for stored sums.
             StockMovement::saveLineRow(db(), StockRule::stockIn(), "crukugoodsinfo", 0, "G", 9e11); }, true},
        {"stock: 9.999e14 - 9e11", [&] {
             // A stock-out of 9e11 lowers the stock to 9.99e14, so it is accepted.
             StockMovement::saveLineRow(db(), StockRule::stockOut(), "crukugoodsinfo", 0, "G", 9e11); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stock is added to the snapshot explicitly, because the refused cases concern exactly
        // this value.
        const QString before = contents() + db().scalar("SELECT GoodsNum FROM goodsdetail").toString();
        try {
            c.run();
            // An accepted case must be one marked as allowed. A refused one must leave the
            // snapshot as it was.
            EXPECT_FALSE(c.refused) << "accepted";
        } catch (const StockError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.reason(), StockError::Reason::OutOfRange);
            EXPECT_EQ(contents() + db().scalar("SELECT GoodsNum FROM goodsdetail").toString(), before);
        }
    }
    // Exact equality is used instead of a tolerance: only the accepted cases left effects, and
    // both values are below 10^15, where a double holds every unit.
    EXPECT_EQ(db().scalar("SELECT kdgd_total FROM kaidangoodsdetail").toDouble(), 8e14);
    EXPECT_EQ(db().scalar("SELECT GoodsNum FROM goodsdetail").toDouble(), 9.999e14 - 9e11);
}

} // namespace

// Runs each parameterized test of this fixture on both database backends.
LC_BOTH_BACKENDS(AmountsTest);
