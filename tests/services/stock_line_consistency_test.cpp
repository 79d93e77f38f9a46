// Stock and lines agree whatever happened to a line after a window read it:
// another desk changed or deleted it, or the commit failed. After every save
// and delete each goods' stock is its starting stock plus the effects of its
// stored lines.
#include "services/stock_movement.h"
#include "business_db_test.h"

namespace {

using lc::StockError;
using lc::StockMovement;
using lc::StockRule;
using Reason = lc::StockError::Reason;

constexpr double kStart = 100.0;

class StockLineConsistencyTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped())
            return;
        addGoods("GA", kStart);
        addGoods("GB", kStart);
        other = lctest::openSecond(db());
    }
    void TearDown() override
    {
        other.reset();
        StockDbTest::TearDown();
    }

    // A window's line dataset with one saved line (goods, qty).
    std::unique_ptr<lc::TableDataset> windowWithLine(const QString& table, const StockRule& rule,
                                                     const QString& goods, double qty, const QString& no = "A")
    {
        auto ds = std::make_unique<lc::TableDataset>(table);
        ds->open();
        ds->append();
        ds->fieldByName("goin_no")->setAsString(no);
        ds->fieldByName("goin_ourserial")->setAsString(goods);
        ds->fieldByName("goin_goodsnum")->setValue(qty);
        StockMovement::saveLine(*ds, rule);
        return ds;
    }
    static qint64 idOf(lc::Dataset& ds) { return ds.fieldByName("id")->asLargeInt(); }

    // Each goods' stock equals its start plus the effects of its stored lines.
    void expectStockMatchesLines(const QString& table, double sign)
    {
        for (const QString goods : {"GA", "GB"}) {
            const double sum =
                scalar(QString("SELECT COALESCE(SUM(goin_goodsnum), 0) FROM %1 WHERE goin_ourserial = ?").arg(table),
                       {goods})
                    .toDouble();
            EXPECT_EQ(stockOf(goods), kStart + sign * sum) << goods.toStdString();
        }
    }
    QPair<QString, double> storedLine(const QString& table, qint64 id)
    {
        QSqlQuery q = db().exec(QString("SELECT goin_ourserial, goin_goodsnum FROM %1 WHERE id = ?").arg(table), {id});
        if (!q.next())
            return {};
        return {q.value(0).toString(), q.value(1).toDouble()};
    }

    std::unique_ptr<lc::Database> other;   // another desk
};

// The window read (GA, 5); another desk then stored other goods or another
// quantity; this window saves what it shows with what was typed.
TEST_P(StockLineConsistencyTest, StaleWindowSavesLineAndStockTogether)
{
    const struct {
        const char* what;
        const char* otherGoods;
        double otherQty;
        QVariant typedQty;    // invalid: only the remark is edited
        const char* lineGoods;
        double lineQty;
        double stockA, stockB;
    } cases[] = {
        {"moved to GB, 7 typed", "GB", 5, 7.0, "GA", 7, 107, 100},
        {"5 changed to 9, remark typed", "GA", 9, QVariant(), "GA", 5, 105, 100},
    };
    const StockRule in = StockRule::stockIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("DELETE FROM crukugoodsinfo");
        db().execute("UPDATE goodsdetail SET GoodsNum = ?", {kStart});
        auto window = windowWithLine("crukugoodsinfo", in, "GA", 5);
        const qint64 id = idOf(*window);

        StockMovement::saveLineRow(*other, in, "crukugoodsinfo", id, c.otherGoods, c.otherQty);
        expectStockMatchesLines("crukugoodsinfo", 1);

        window->edit();
        if (c.typedQty.isValid())
            window->fieldByName("goin_goodsnum")->setValue(c.typedQty);
        window->fieldByName("goin_memo")->setAsString("备注");
        StockMovement::saveLine(*window, in);

        EXPECT_EQ(storedLine("crukugoodsinfo", id), qMakePair(QString(c.lineGoods), c.lineQty));
        EXPECT_EQ(scalar("SELECT goin_memo FROM crukugoodsinfo WHERE id = ?", {id}).toString(), "备注");
        EXPECT_EQ(stockOf("GA"), c.stockA);
        EXPECT_EQ(stockOf("GB"), c.stockB);
        expectStockMatchesLines("crukugoodsinfo", 1);
    }
}

TEST_P(StockLineConsistencyTest, LineDeletedByAnotherDesk)
{
    const StockRule out = StockRule::stockOut();
    auto window = windowWithLine("chukugoodsinfo", out, "GA", 5);
    const qint64 id = idOf(*window);
    EXPECT_EQ(StockMovement::deleteLineRow(*other, out, "chukugoodsinfo", id, true), 5.0);

    // Saving from the window and by statement: refused, nothing moves.
    window->edit();
    window->fieldByName("goin_goodsnum")->setValue(7.0);
    try {
        StockMovement::saveLine(*window, out);
        ADD_FAILURE() << "saved a deleted line";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), Reason::LineMissing);
        EXPECT_EQ(e.message(), "此记录已被其他用户删除，请重新打开单据");
    }
    EXPECT_EQ(window->state(), lc::DatasetState::Edit);
    try {
        StockMovement::saveLineRow(db(), out, "chukugoodsinfo", id, "GA", 7.0);
        ADD_FAILURE() << "saved a deleted line";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), Reason::LineMissing);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 0);
    EXPECT_EQ(stockOf("GA"), kStart);

    // Deleting it again puts nothing back a second time.
    EXPECT_EQ(StockMovement::deleteLine(*window, out, true), 0.0);
    EXPECT_EQ(StockMovement::deleteLineRow(db(), out, "chukugoodsinfo", id, true), 0.0);
    EXPECT_TRUE(window->isEmpty());
    EXPECT_EQ(stockOf("GA"), kStart);
    expectStockMatchesLines("chukugoodsinfo", -1);
}

// The database refuses the commit itself (a line naming a document that does
// not exist, checked only at commit): neither the stock nor the line changes,
// and the window keeps what was typed.
TEST_P(StockLineConsistencyTest, FailedCommitChangesNothing)
{
    if (db().driver() == lc::Driver::SQLite)
        db().exec("PRAGMA foreign_keys = ON");
    db().exec("CREATE TABLE docs (no VARCHAR(30) PRIMARY KEY)");
    db().exec(QString("CREATE TABLE checked_lines (%1, goin_no VARCHAR(30) REFERENCES docs (no) "
                      "DEFERRABLE INITIALLY DEFERRED, goin_ourserial VARCHAR(30), goin_goodsnum DOUBLE PRECISION)")
                  .arg(db().dialect().identityColumn()));
    db().exec("INSERT INTO docs (no) VALUES ('A')");
    const StockRule in = StockRule::stockIn();
    auto window = windowWithLine("checked_lines", in, "GA", 5, "A");
    const qint64 id = idOf(*window);
    ASSERT_EQ(stockOf("GA"), 105.0);

    window->edit();
    window->fieldByName("goin_no")->setAsString("NONE");
    window->fieldByName("goin_goodsnum")->setValue(7.0);
    EXPECT_THROW(StockMovement::saveLine(*window, in), lc::DataError);
    EXPECT_EQ(window->state(), lc::DatasetState::Edit);
    EXPECT_EQ(window->fieldByName("goin_no")->asString(), "NONE");
    EXPECT_EQ(window->fieldByName("goin_goodsnum")->asFloat(), 7.0);
    window->cancel();

    EXPECT_THROW(StockMovement::saveLineRow(db(), in, "checked_lines", id, "GB", 7.0, {{"goin_no", "NONE"}}),
                 lc::DataError);
    EXPECT_THROW(StockMovement::saveLineRow(db(), in, "checked_lines", 0, "GA", 3.0, {{"goin_no", "NONE"}}),
                 lc::DataError);

    // A new line from the window: still there to correct, unsaved.
    window->append();
    window->fieldByName("goin_no")->setAsString("NONE");
    window->fieldByName("goin_ourserial")->setAsString("GB");
    window->fieldByName("goin_goodsnum")->setValue(4.0);
    EXPECT_THROW(StockMovement::saveLine(*window, in), lc::DataError);
    EXPECT_EQ(window->state(), lc::DatasetState::Insert);
    EXPECT_EQ(window->fieldByName("goin_ourserial")->asString(), "GB");
    window->fieldByName("goin_no")->setAsString("A");
    StockMovement::saveLine(*window, in);

    EXPECT_EQ(storedLine("checked_lines", id), qMakePair(QString("GA"), 5.0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checked_lines"), 2);
    expectStockMatchesLines("checked_lines", 1);
}

LC_BOTH_BACKENDS(StockLineConsistencyTest);

} // namespace
