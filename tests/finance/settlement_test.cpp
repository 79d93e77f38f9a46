// Settlement arithmetic on both drivers and both sides: which lines a filter
// lists, pricing, marking settled, the statistics and their work table.
#include "business_db_test.h"
#include "data/errors.h"
#include "settlement_fixture.h"
#include "test_db.h"
#include <QSet>
#include <QSqlQuery>
#include <mutex>
#include <thread>

using namespace lc;
using namespace settlementtest;

namespace {

// Helpers that call Settlement directly, with no window, so each case checks the service's own SQL
// and arithmetic.
class SettlementTest : public StockDbTest {
protected:
    // Builds the criteria as a window would and runs the list SQL with the criteria's bound
    // parameters. It returns the kdgd_kdinno labels as a set, so the cases do not depend on row
    // order.
    QSet<QString> listed(const SettlementSide& side, const SettlementFilter& f)
    {
        const Criteria c = Settlement::criteria(db(), side, f);
        QSqlQuery q = db().exec(Settlement::listSql(side, c), c.params());
        QSet<QString> labels;
        while (q.next())
            labels << q.value(QStringLiteral("kdgd_kdinno")).toString();
        return labels;
    }
    // Reads one column of the line with the given fixture label. The column and table are spliced
    // into the SQL text, and the label is bound.
    QVariant lineValue(const SettlementSide& side, const QString& label, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE kdgd_kdinno = ?").arg(column, side.lineTable), {label});
    }
};

// L5, L6 and L7 appear in no expected set. A line whose link is empty, is not a number or names no
// order line is never listed, whatever the filter.
TEST_P(SettlementTest, FiltersListLinesOnlyThroughTheirOrderLine)
{
    struct Case {
        const char* what;
        SettlementFilter filter;
        QSet<QString> expected;
    };
    // Starts from a default filter and applies one setter, so each case names only the fields it
    // sets.
    auto f = [](auto set) { SettlementFilter x; set(x); return x; };
    // Worked cases. The party is trimmed on both sides but the goods only on the right, so " G1"
    // matches nothing. The dates 2024-03-05 to 2024-03-31 keep L2 and L4 at the two ends and drop
    // L1 (03-01) and L8 (04-01). The open state with a trailing blank still matches, while L8,
    // with no state, does not count as open.
    const QList<Case> cases = {
        {"no criterion", {}, {"L1", "L2", "L3", "L4", "L8", "L9"}},
        {"party trimmed", f([](auto& x) { x.party = QStringLiteral("  甲公司 "); }), {"L1", "L2", "L8"}},
        {"party with a quote", f([](auto& x) { x.party = QStringLiteral("O'Brien 公司"); }), {"L3", "L9"}},
        {"long party cut to the column", f([](auto& x) { x.party = longParty(); }), {"L4"}},
        {"goods right-trimmed", f([](auto& x) { x.goods = QStringLiteral("G1  "); }), {"L1", "L2", "L4", "L8"}},
        {"goods with a leading blank", f([](auto& x) { x.goods = QStringLiteral(" G1"); }), {}},
        {"name", f([](auto& x) { x.name = QStringLiteral("Bolt"); }), {"L3", "L9"}},
        {"size (规格)", f([](auto& x) { x.spec = QStringLiteral("m8"); }), {"L3", "L9"}},
        {"category", f([](auto& x) { x.category = 2; }), {"L3", "L9"}},
        {"dates, both ends included",
         f([](auto& x) { x.from = QDate(2024, 3, 5); x.to = QDate(2024, 3, 31); }), {"L2", "L3", "L4", "L9"}},
        {"open lines; no state is not open", f([](auto& x) { x.state = QStringLiteral("未结 "); }), {"L1", "L3", "L4", "L9"}},
        {"settled lines of a party",
         f([](auto& x) { x.state = kSettled; x.party = QStringLiteral("甲公司"); }), {"L2"}},
    };
    // Both sides seed their own line and order tables but share goodsdetail. That table is emptied
    // first so the second seeding does not add G1 and G2 again.
    for (const SettlementSide& side : {SettlementSide::customers(), SettlementSide::suppliers()}) {
        db().execute(QStringLiteral("DELETE FROM goodsdetail"));
        seedLines(db(), side);
        for (const Case& c : cases)
            EXPECT_EQ(listed(side, c.filter), c.expected) << side.lineTable.toStdString() << ": " << c.what;
    }
}

TEST_P(SettlementTest, PricingComputesTheAmountAndAllLinesGoTogether)
{
    const SettlementSide side = SettlementSide::customers();
    seedLines(db(), side);
    // L1 has quantity 10, so a price of 2.5 gives kdgd_total 25.0.
    EXPECT_TRUE(Settlement::priceLine(db(), side, lineId(db(), side, "L1"), 2.5));
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 25.0);
    // No received quantity: nothing is written.
    EXPECT_FALSE(Settlement::priceLine(db(), side, lineId(db(), side, "L9"), 4));
    EXPECT_TRUE(lineValue(side, "L9", "kdgd_price").isNull());

    SettlementFilter obrien;
    obrien.party = QStringLiteral("O'Brien 公司");
    // The party's lines are L3 and L9. L9 has no quantity, so the whole run returns -1 and L3
    // keeps its empty price.
    EXPECT_EQ(Settlement::priceAll(db(), side, Settlement::criteria(db(), side, obrien), 3), -1);
    EXPECT_TRUE(lineValue(side, "L3", "kdgd_price").isNull()) << "L3 was priced although L9 refused";

    SettlementFilter jia;
    jia.party = QStringLiteral("甲公司");
    // No state is set, so the party lists L1, L2 and L8, settled or not. At price 3, L2 gives 5 x
    // 3 = 15 and L8 gives 3 x 3 = 9.
    EXPECT_EQ(Settlement::priceAll(db(), side, Settlement::criteria(db(), side, jia), 3), 3);
    EXPECT_DOUBLE_EQ(lineValue(side, "L2", "kdgd_total").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(lineValue(side, "L8", "kdgd_price").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(lineValue(side, "L8", "kdgd_total").toDouble(), 9.0);

    // Returns the number of lines marked; L4 is not in the list and keeps its open state.
    EXPECT_EQ(Settlement::markSettled(db(), side, {lineId(db(), side, "L1"), lineId(db(), side, "L3")}), 2);
    EXPECT_EQ(lineValue(side, "L3", "kdgd_state").toString(), kSettled);
    EXPECT_EQ(lineValue(side, "L4", "kdgd_state").toString(), QStringLiteral("未结"));
}

TEST_P(SettlementTest, StatisticsPerPartyGoodsAndPrice)
{
    for (const SettlementSide& side : {SettlementSide::customers(), SettlementSide::suppliers()}) {
        db().execute(QStringLiteral("DELETE FROM goodsdetail"));
        seedLines(db(), side);
        // With no criterion, the listed lines L1, L2, L3, L4, L8 and L9 fall into four
        // party-and-price groups: 甲公司 at 2, 甲公司 at 2.5, O'Brien with no price, and the long party.
        EXPECT_EQ(Settlement::refillWorkTable(db(), side, Settlement::criteria(db(), side, {})), 4);
        struct Row {
            QString party, goods;
            QVariant price;
            double quantity, total;
        };
        QList<Row> rows;
        QSqlQuery q = db().exec("SELECT t_custcomp, t_ourserial, t_price, t_goodsnum, t_total FROM temp_jiezhang "
                                "ORDER BY t_custcomp, t_price");
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3).toDouble(),
                         q.value(4).toDouble()});
        q.finish();
        ASSERT_EQ(rows.size(), 4) << side.lineTable.toStdString();
        // Matches a row by party and price, with an empty price as its own key. Prices are
        // compared with ==, so a stored price must come back exactly.
        auto find = [&](const QString& party, const QVariant& price) -> const Row* {
            for (const Row& r : rows)
                if (r.party == party && r.price.isNull() == price.isNull()
                    && (price.isNull() || r.price.toDouble() == price.toDouble()))
                    return &r;
            return nullptr;
        };
        const Row* jia2 = find(QStringLiteral("甲公司"), 2.0);
        ASSERT_TRUE(jia2);
        // L1 and L2 at price 2 give quantities 10 + 5 = 15. t_total sums their tax amounts, 3.4 +
        // 1.7 = 5.1, not quantity times price.
        EXPECT_DOUBLE_EQ(jia2->quantity, 15);
        EXPECT_DOUBLE_EQ(jia2->total, 5.1);
        const Row* jia25 = find(QStringLiteral("甲公司"), 2.5);
        ASSERT_TRUE(jia25);
        EXPECT_DOUBLE_EQ(jia25->quantity, 3);
        EXPECT_EQ(jia25->total, 0) << "an empty tax amount counts 0";
        const Row* noPrice = find(QStringLiteral("O'Brien 公司"), QVariant());
        ASSERT_TRUE(noPrice) << "an empty price is a group of its own";
        // L3's quantity of 7 plus L9's empty quantity gives 7.
        EXPECT_DOUBLE_EQ(noPrice->quantity, 7);
        EXPECT_EQ(noPrice->goods, QStringLiteral("G2"));
        const Row* many = find(gbkTruncate(longParty(), 50), 1234.56789012345);
        ASSERT_TRUE(many) << "a price of many digits keeps them";
        EXPECT_DOUBLE_EQ(many->total, 0.5);

        // A filter that lists nothing leaves the table empty.
        SettlementFilter nothing;
        nothing.goods = QStringLiteral("none");
        // Zero rows are written, and the count below shows that the previous run's rows are gone,
        // not kept.
        EXPECT_EQ(Settlement::refillWorkTable(db(), side, Settlement::criteria(db(), side, nothing)), 0);
        EXPECT_EQ(count("SELECT count(*) FROM temp_jiezhang"), 0);
    }
}

// Each thread runs on its own second connection. The rows its callback reads during a run must be
// exactly that run's rows, never the other user's.
TEST_P(SettlementTest, TwoUsersRunningStatisticsEachReadTheirOwnRows)
{
    const SettlementSide side = SettlementSide::customers();
    seedLines(db(), side);
    SettlementFilter jia, obrien;
    jia.party = QStringLiteral("甲公司");        // two rows
    obrien.party = QStringLiteral("O'Brien 公司");  // one row
    QStringList errors;
    std::mutex m, openMutex;
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u) {
        users.emplace_back([&, u] {
            try {
                std::unique_ptr<Database> conn;
                {
                    std::lock_guard<std::mutex> lock(openMutex);
                    conn = lctest::openSecond(db());
                }
                const SettlementFilter& f = u == 0 ? jia : obrien;
                const QString party = *f.party;
                // 甲公司 gives two groups (prices 2 and 2.5); O'Brien gives one (no price).
                const int expected = u == 0 ? 2 : 1;
                for (int i = 0; i < 30; ++i) {
                    // What the statistics window reads of the run, as it reads it.
                    QStringList seen;
                    const int written =
                        Settlement::refillWorkTable(*conn, side, Settlement::criteria(*conn, side, f), [&] {
                            QSqlQuery q = conn->exec("SELECT t_custcomp FROM temp_jiezhang ORDER BY id");
                            while (q.next())
                                seen << q.value(0).toString();
                        });
                    // QStringList(n, s) holds n copies of s, so the read must show only this
                    // user's party, once per row written.
                    if (written != expected || seen != QStringList(expected, party)) {
                        std::lock_guard<std::mutex> lock(m);
                        errors << QStringLiteral("run wrote %1 rows, read %2").arg(written).arg(seen.join(','));
                    }
                }
            } catch (const DataError& e) {
                // An exception leaving a std::thread function would end the process. Data errors
                // are therefore collected and reported by the main thread.
                std::lock_guard<std::mutex> lock(m);
                errors << e.message();
            }
        });
    }
    for (auto& t : users)
        t.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // After both threads finish, the main connection sees the rows of a single run: one party,
    // with one or two rows depending on which user's run is the one left.
    const int parties = count("SELECT count(DISTINCT t_custcomp) FROM temp_jiezhang");
    const int rows = count("SELECT count(*) FROM temp_jiezhang");
    EXPECT_EQ(parties, 1);
    EXPECT_TRUE(rows == 1 || rows == 2) << rows;
}

} // namespace

LC_BOTH_BACKENDS(SettlementTest);
