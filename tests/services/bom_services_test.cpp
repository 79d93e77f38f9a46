// The bill-of-materials services: the one-level expansion, the materials
// stock-out run (a short component keeps nothing, a missing one rolls the
// run back) and the material requirement run.
#include "services/bom_expansion.h"
#include "services/material_requirements.h"
#include "business_db_test.h"

#include <QStringList>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

using lc::BomExpansion;
using lc::BomIssue;
using lc::BomStockOut;
using lc::Demand;
using lc::MaterialRequirements;
using lc::RequirementRow;
using lc::StockError;
using lc::StockRule;

class BomServicesTest : public StockDbTest {
protected:
    void addBom(const QString& product, const QString& component, const QVariant& ratio, const QString& memo = {})
    {
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num, cpjg_memo) "
                     "VALUES (?, ?, ?, ?)",
                     {product, component, ratio, memo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : memo});
    }
    void addLine(const QString& number, const QString& goods, const QVariant& qty)
    {
        db().execute("INSERT INTO cchukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)",
                     {number, goods, qty});
    }
    // The document's lines as "goods=qty" in id order.
    QStringList linesOf(const QString& number)
    {
        QSqlQuery q = db().exec("SELECT goin_ourserial, goin_goodsnum FROM cchukugoodsinfo WHERE goin_no = ? "
                                "ORDER BY id",
                                {number});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }
    QList<lc::BomIssueLine> issue(const QString& product, double qty, const QString& number = "000001")
    {
        BomIssue i;
        i.lineTable = "cchukugoodsinfo";
        i.number = number;
        i.product = product;
        i.quantity = qty;
        return BomStockOut::run(db(), StockRule::stockOut(), i);
    }
    static QStringList text(const QList<RequirementRow>& rows)
    {
        QStringList out;
        for (const RequirementRow& r : rows)
            out << QString("%1=%2|%3|%4").arg(r.component).arg(r.quantity).arg(r.remarks, r.ratio);
        return out;
    }
    QStringList workTable()
    {
        QSqlQuery q = db().exec("SELECT ourserial, goodsnum FROM temp_wuliao ORDER BY ourserial");
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }
};

TEST_P(BomServicesTest, ExpandsOneLevelInRowOrder)
{
    addBom("P", "M2", 2.0, "a");
    addBom("P", "M1", QVariant(), "b");   // empty ratio counts as 0
    addBom("P", "SUB", 0.5);
    addBom("SUB", "X", 7.0);              // not expanded further
    addBom("Q", "M9", 1.0);
    const auto parts = BomExpansion::expand(db(), "P", 10);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].component, "M2");
    EXPECT_DOUBLE_EQ(parts[0].quantity, 20.0);
    EXPECT_EQ(parts[0].memo, "a");
    EXPECT_EQ(parts[1].component, "M1");
    EXPECT_TRUE(parts[1].ratio.isNull());
    EXPECT_DOUBLE_EQ(parts[1].quantity, 0.0);
    EXPECT_DOUBLE_EQ(parts[2].quantity, 5.0);
    EXPECT_TRUE(BomExpansion::expand(db(), "NONE", 3).isEmpty());

    // Several products at once: each bill as expand() gives it per unit.
    addBom("P", "M3", 4.0);               // after Q's row, still P's last
    const auto each = BomExpansion::expandEach(db(), {"P", "Q", "NONE", "P"});
    EXPECT_EQ(each.size(), 2);
    EXPECT_FALSE(each.contains("NONE"));
    for (const QString product : {"P", "Q"}) {
        const auto one = BomExpansion::expand(db(), product, 1);
        ASSERT_EQ(each.value(product).size(), one.size()) << product.toStdString();
        for (int i = 0; i < one.size(); ++i) {
            EXPECT_EQ(each.value(product)[i].id, one[i].id);
            EXPECT_EQ(each.value(product)[i].component, one[i].component);
            EXPECT_EQ(each.value(product)[i].ratio, one[i].ratio);
            EXPECT_DOUBLE_EQ(each.value(product)[i].quantity, one[i].quantity);
            EXPECT_EQ(each.value(product)[i].memo, one[i].memo);
        }
    }
    EXPECT_EQ(each.value("P").last().component, "M3");
}

TEST_P(BomServicesTest, StockOutAddsToTheLastLineAndDeductsOnlyTheRunsNeed)
{
    addGoods("M1", 100.0);
    addGoods("M2", 50.0);
    addBom("P", "M1", 2.0);
    addBom("P", "M2", 0.5);
    addBom("P", "M1", 1.0);               // the same component twice: one line, the sum
    addLine("000001", "M2", 4.0);         // saved before (its stock was taken by its own save)
    addLine("000001", "M2", 1.0);         // the last line of M2 gets the addition
    addLine("000002", "M1", 9.0);         // another document is not touched

    issue("P", 10);
    EXPECT_EQ(linesOf("000001"), QStringList({"M2=4", "M2=6", "M1=30"}));
    EXPECT_DOUBLE_EQ(stockOf("M1"), 70.0);
    EXPECT_DOUBLE_EQ(stockOf("M2"), 45.0);

    issue("P", 1);                        // repeated: grows again by that need only
    EXPECT_EQ(linesOf("000001"), QStringList({"M2=4", "M2=6.5", "M1=33"}));
    EXPECT_DOUBLE_EQ(stockOf("M1"), 67.0);
    EXPECT_DOUBLE_EQ(stockOf("M2"), 44.5);
    EXPECT_EQ(linesOf("000002"), QStringList({"M1=9"}));

    EXPECT_TRUE(issue("NONE", 5).isEmpty());   // no bill rows: nothing happens
    EXPECT_EQ(linesOf("000001").size(), 3);
}

TEST_P(BomServicesTest, ShortComponentKeepsNothingWhileTheOthersGoThrough)
{
    addGoods("M1", 100.0);
    addGoods("M2", 3.0);
    addGoods("M3", 8.0);
    addBom("P", "M1", 2.0);
    addBom("P", "M2", 0.5);
    addBom("Q", "M3", 0.5);               // each need of 5 fits the stock of 8,
    addBom("Q", "M3", 0.5);               // their sum of 10 does not
    addBom("Q", "M1", 1.0);
    addLine("000001", "M2", 1.0);         // a saved line of the short component keeps its 1
    addLine("000003", "M3", QVariant());  // an empty line of a short component ends with 0

    struct Case {
        const char* product;
        const char* number;
        QStringList lines;
        QStringList shortOnes;
        double m1, m2, m3;
    } cases[] = {
        {"P", "000001", {"M2=1", "M1=20"}, {"M2"}, 80, 3, 8},
        {"P", "000002", {"M1=20", "M2=0"}, {"M2"}, 60, 3, 8},   // new lines: 20 and 0
        {"Q", "000003", {"M3=0", "M1=10"}, {"M3"}, 50, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto done = issue(c.product, 10, c.number);
        QStringList shortOnes;
        for (const lc::BomIssueLine& l : done) {
            if (l.shortOfStock) {
                shortOnes << l.component;
                EXPECT_EQ(l.added, 0.0);
            }
            EXPECT_GT(l.lineId, 0);
        }
        EXPECT_EQ(shortOnes, c.shortOnes);
        EXPECT_EQ(linesOf(c.number), c.lines);
        EXPECT_DOUBLE_EQ(stockOf("M1"), c.m1);
        EXPECT_DOUBLE_EQ(stockOf("M2"), c.m2);
        EXPECT_DOUBLE_EQ(stockOf("M3"), c.m3);
    }
}

TEST_P(BomServicesTest, MissingComponentRollsTheWholeRunBack)
{
    addGoods("M1", 100.0);
    addGoods("M2", 3.0);
    addBom("R", "M1", 1.0);
    addBom("R", "M2", 1.0);               // short: would keep nothing anyway
    addBom("R", "GONE", 1.0);
    addLine("000001", "M1", 4.0);
    try {
        issue("R", 10);
        ADD_FAILURE() << "the run went through";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), StockError::Reason::MissingGoods);
        EXPECT_EQ(e.message(), QStringLiteral("数据库中没有此产品号"));
    }
    // Nothing of the run is stored: lines and stock as before.
    EXPECT_EQ(linesOf("000001"), QStringList({"M1=4"}));
    EXPECT_DOUBLE_EQ(stockOf("M1"), 100.0);
    EXPECT_DOUBLE_EQ(stockOf("M2"), 3.0);
}

// Another desk takes stock while the run is on its way: the shortage the
// database finds at the run's own update is handled as any other shortage.
TEST_P(BomServicesTest, ShortageFoundAtTheUpdateUnderAnotherDesksChange)
{
    addGoods("M1", 30.0);
    addGoods("M2", 50.0);
    addBom("P", "M1", 2.0);
    addBom("P", "M2", 1.0);
    std::promise<void> taken;
    bool told = false;
    std::string failure;
    std::thread other([&, main = &db()] {
        try {
            std::unique_ptr<lc::Database> conn = lctest::openSecond(*main);
            lc::Transaction tx(*conn);
            lc::StockMovement::moveStock(*conn, StockRule::stockOut(), "M1", -25.0);
            told = true;
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tx.commit();
        } catch (const lc::DataError& e) {
            failure = e.message().toStdString();
            if (!told)
                taken.set_value();
        }
    });
    taken.get_future().wait();
    QList<lc::BomIssueLine> done;
    EXPECT_NO_THROW(done = issue("P", 10));
    other.join();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(done.size(), 2);
    EXPECT_TRUE(done[0].shortOfStock);
    EXPECT_FALSE(done[1].shortOfStock);
    EXPECT_EQ(linesOf("000001"), QStringList({"M1=0", "M2=10"}));
    EXPECT_DOUBLE_EQ(stockOf("M1"), 5.0);
    EXPECT_DOUBLE_EQ(stockOf("M2"), 40.0);
}

TEST_P(BomServicesTest, RequirementsSumSharedComponentsAndJoinRemarks)
{
    addGoods("C", 7.0);
    addGoods("D", 0.0);
    addBom("P1", "C", 2.0, "A");
    addBom("P1", "D", QVariant(), "");
    addBom("P2", "C", 1.5, "A");
    addBom("P2", "B", 1.0, "x");
    addBom("P3", "C", 1.0, "B");
    addBom("P4", "C", 1.0, "A");
    const QList<Demand> demands{{"P1", 10.0}, {"P2", 2.0}, {"P3", QVariant()}, {"P4", "1"}, {"NOBOM", 5.0}};

    const auto rows = MaterialRequirements::run(db(), demands, true);
    // Ordered by component; C: 20 + 3 + 0 + 1, remarks A, A, B, A give ABA.
    EXPECT_EQ(text(rows), QStringList({"B=2|x|1", "C=24|ABA|2", "D=0||0"}));
    EXPECT_EQ(rows[1].stock.toDouble(), 7.0);
    EXPECT_FALSE(rows[0].stock.isValid());   // B has no goods row
    EXPECT_EQ(workTable(), QStringList({"B=2", "C=24", "D=0"}));

    // Without the ratio flag the ratio stays empty; a new run replaces the old.
    const auto again = MaterialRequirements::run(db(), {{"P2", 1.0}}, false);
    EXPECT_EQ(text(again), QStringList({"B=1|x|", "C=1.5|A|"}));
    EXPECT_EQ(workTable(), QStringList({"B=1", "C=1.5"}));

    // A failing run leaves the previous result; an empty list empties it.
    EXPECT_THROW(MaterialRequirements::run(db(), {{"P1", 1.0}, {"P2", "abc"}}, true), lc::DataError);
    EXPECT_EQ(workTable(), QStringList({"B=1", "C=1.5"}));
    EXPECT_TRUE(MaterialRequirements::run(db(), {}, true).isEmpty());
    EXPECT_TRUE(workTable().isEmpty());

    // More rows than one insert statement takes: all of them, summed.
    for (int i = 0; i < 230; ++i)
        addBom("BIG", QString("K%1").arg(i, 3, 10, QChar('0')), 1.0 + i);
    const auto big = MaterialRequirements::run(db(), {{"BIG", 2.0}, {"BIG", 1.0}}, false);
    ASSERT_EQ(big.size(), 230);
    EXPECT_EQ(workTable().size(), 230);
    EXPECT_EQ(big[229].component, "K229");
    EXPECT_DOUBLE_EQ(big[229].quantity, 230.0 * 3);
}

TEST_P(BomServicesTest, DemandListIsReadInEntryOrder)
{
    db().execute("INSERT INTO caigou_wuliao (ourserial, goodsnum) VALUES ('Z', 1)");
    db().execute("INSERT INTO caigou_wuliao (ourserial, goodsnum) VALUES ('A', NULL)");
    const auto list = MaterialRequirements::demandList(db());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].product, "Z");
    EXPECT_EQ(list[1].product, "A");
    EXPECT_TRUE(list[1].quantity.isNull());
}

TEST_P(BomServicesTest, TwoUsersRunningAtOnceEachGetTheirOwnCompleteResult)
{
    // User 0 needs 40 components X0..X39, user 1 the same count of Y0..Y39.
    for (int i = 0; i < 40; ++i) {
        addBom("PX", QString("X%1").arg(i, 2, 10, QChar('0')), 1.0);
        addBom("PY", QString("Y%1").arg(i, 2, 10, QChar('0')), 2.0);
    }
    lc::Database& main = db();
    QStringList seen[2];
    QStringList errors;
    std::mutex mutex, openMutex;
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u) {
        users.emplace_back([&, u] {
            try {
                std::unique_ptr<lc::Database> conn;
                {
                    std::lock_guard<std::mutex> lock(openMutex);
                    conn = lctest::openSecond(main);
                }
                for (int round = 0; round < 10; ++round) {
                    const auto rows = MaterialRequirements::run(*conn, {{u == 0 ? "PX" : "PY", 1.0}}, true);
                    QStringList prefixes;
                    for (const RequirementRow& r : rows)
                        prefixes << r.component.left(1);
                    prefixes.removeDuplicates();
                    std::lock_guard<std::mutex> lock(mutex);
                    if (rows.size() != 40 || prefixes != QStringList{u == 0 ? "X" : "Y"})
                        seen[u] << QString("round %1: %2 rows of %3").arg(round).arg(rows.size()).arg(prefixes.join(","));
                }
            } catch (const lc::DataError& e) {
                std::lock_guard<std::mutex> lock(mutex);
                errors << e.message();
            }
        });
    }
    for (auto& t : users)
        t.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(seen[0].isEmpty()) << seen[0].join("\n").toStdString();
    EXPECT_TRUE(seen[1].isEmpty()) << seen[1].join("\n").toStdString();
    // The table holds one user's complete result.
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_wuliao"), 40);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT substr(ourserial, 1, 1)) FROM temp_wuliao"), 1);
}

LC_BOTH_BACKENDS(BomServicesTest);

} // namespace
