// The stock movement service: a line and its stock change are stored
// together or not at all, the change is computed from the quantity stored in
// the database, and the no-negative rule is part of the same statement.
#include "services/stock_movement.h"
#include "business_db_test.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>


namespace {

using lc::StockError;
using lc::StockMovement;
using lc::StockRule;
using Reason = lc::StockError::Reason;

class StockMovementTest : public StockDbTest {
protected:
    // A document window's line dataset on one line table.
    std::unique_ptr<lc::TableDataset> lines(const QString& table)
    {
        auto ds = std::make_unique<lc::TableDataset>(table);
        ds->open();
        return ds;
    }
    void newLine(lc::Dataset& ds, const QString& goods, const QVariant& qty, const QString& no = "000001")
    {
        ds.append();
        ds.fieldByName("goin_no")->setAsString(no);
        ds.fieldByName("goin_ourserial")->setAsString(goods);
        if (qty.isValid())
            ds.fieldByName("goin_goodsnum")->setValue(qty);
    }
    void setQty(lc::Dataset& ds, const QVariant& qty)
    {
        ds.edit();
        ds.fieldByName("goin_goodsnum")->setValue(qty);
    }
    QVariant storedQty(const QString& table, qint64 id)
    {
        return scalar(QString("SELECT goin_goodsnum FROM %1 WHERE id = ?").arg(table), {id});
    }
    // Runs a save that the rules refuse and returns the reason.
    template <typename F>
    Reason refusal(F&& f)
    {
        try {
            f();
        } catch (const StockError& e) {
            return e.reason();
        }
        ADD_FAILURE() << "not refused";
        return Reason::LineMissing;
    }
};

TEST_P(StockMovementTest, StockInMovesByTheDifferenceToWhatIsStored)
{
    addGoods("G1", QVariant());   // empty stock counts as 0
    auto ds = lines("crukugoodsinfo");
    const StockRule in = StockRule::stockIn();

    newLine(*ds, "G1", 10.0);
    EXPECT_EQ(StockMovement::saveLine(*ds, in), 10.0);
    EXPECT_EQ(stockOf("G1"), 10.0);
    const qint64 id = ds->fieldByName("id")->asLargeInt();
    EXPECT_EQ(storedQty("crukugoodsinfo", id).toDouble(), 10.0);

    setQty(*ds, 4.0);
    EXPECT_EQ(StockMovement::saveLine(*ds, in), -6.0);
    EXPECT_EQ(stockOf("G1"), 4.0);
    setQty(*ds, 4.0);
    EXPECT_EQ(StockMovement::saveLine(*ds, in), 0.0);
    EXPECT_EQ(stockOf("G1"), 4.0);
    EXPECT_EQ(ds->state(), lc::DatasetState::Browse);

    // Lowering below what the stock can give back is refused (stock 3 after
    // others took goods out; the line saved 10 -> 5 would leave -2).
    setQty(*ds, 10.0);
    StockMovement::saveLine(*ds, in);
    db().execute("UPDATE goodsdetail SET GoodsNum = 3 WHERE ourserial = 'G1'");
    setQty(*ds, 5.0);
    try {
        StockMovement::saveLine(*ds, in);
        ADD_FAILURE() << "not refused";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), Reason::InsufficientStock);
        EXPECT_EQ(e.message(), "库存为负数，或者检查以前操作是否有错，看看这个货物是否已经开单");
    }
    EXPECT_EQ(stockOf("G1"), 3.0);
    EXPECT_EQ(storedQty("crukugoodsinfo", id).toDouble(), 10.0);
    // A negative quantity is fine while the stock stays at or above 0.
    setQty(*ds, 8.0);
    StockMovement::saveLine(*ds, in);
    EXPECT_EQ(stockOf("G1"), 1.0);
}

TEST_P(StockMovementTest, StockOutRefusesBelowZero)
{
    addGoods("G1", 10.0);
    auto ds = lines("chukugoodsinfo");
    const StockRule out = StockRule::stockOut();

    newLine(*ds, "G1", 4.0);
    EXPECT_EQ(StockMovement::saveLine(*ds, out), -4.0);
    EXPECT_EQ(stockOf("G1"), 6.0);
    setQty(*ds, 7.0);
    StockMovement::saveLine(*ds, out);
    EXPECT_EQ(stockOf("G1"), 3.0);

    setQty(*ds, 14.0);
    try {
        StockMovement::saveLine(*ds, out);
        ADD_FAILURE() << "not refused";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), Reason::InsufficientStock);
        EXPECT_EQ(e.message(), "库存已经不足");
    }
    EXPECT_EQ(stockOf("G1"), 3.0);
    // The line stays in edit with what was typed; the database keeps 7.
    EXPECT_EQ(ds->state(), lc::DatasetState::Edit);
    EXPECT_EQ(ds->fieldByName("goin_goodsnum")->asFloat(), 14.0);
    const qint64 id = ds->fieldByName("id")->asLargeInt();
    EXPECT_EQ(storedQty("chukugoodsinfo", id).toDouble(), 7.0);
    ds->cancel();
    EXPECT_EQ(ds->fieldByName("goin_goodsnum")->asFloat(), 7.0);

    // Deleting the saved 7 puts it back.
    EXPECT_EQ(StockMovement::deleteLine(*ds, out, true), 7.0);
    EXPECT_EQ(stockOf("G1"), 10.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 0);
}

TEST_P(StockMovementTest, SupplierIsCutToItsColumnWidth)
{
    addGoods("G1", 0.0);
    auto ds = lines("crukugoodsinfo");
    newLine(*ds, "G1", 1.0);
    const QString twenty = QString(20, QChar(0x7532));   // 20 Chinese characters, 40 bytes
    ds->fieldByName("goin_gonghuoshang")->setAsString(twenty);
    StockMovement::saveLine(*ds, StockRule::stockIn());
    EXPECT_EQ(scalar("SELECT goin_gonghuoshang FROM crukugoodsinfo").toString(), twenty.left(15));
}

TEST_P(StockMovementTest, RefusalsWriteNothing)
{
    addGoods("Z", 0.0);
    addGoods("G1", 5.0);
    auto ds = lines("tchukugoodsinfo");
    const StockRule out = StockRule::stockOut();

    // Stock 0 and quantity 0: accepted.
    newLine(*ds, "Z", 0.0);
    EXPECT_EQ(StockMovement::saveLine(*ds, out), 0.0);
    EXPECT_EQ(stockOf("Z"), 0.0);

    // Empty quantity.
    newLine(*ds, "G1", QVariant());
    EXPECT_EQ(refusal([&] { StockMovement::saveLine(*ds, out); }), Reason::EmptyQuantity);
    ds->cancel();

    // Goods number without a goods row: the line stays in insert, unsaved.
    newLine(*ds, "NOPE", 1.0);
    try {
        StockMovement::saveLine(*ds, out);
        ADD_FAILURE() << "not refused";
    } catch (const StockError& e) {
        EXPECT_EQ(e.reason(), Reason::MissingGoods);
        EXPECT_EQ(e.message(), "数据库中没有此产品号");
    }
    EXPECT_EQ(ds->state(), lc::DatasetState::Insert);
    EXPECT_EQ(ds->fieldByName("goin_ourserial")->asString(), "NOPE");
    ds->cancel();

    EXPECT_EQ(stockOf("G1"), 5.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tchukugoodsinfo"), 1);   // only the 0 line
}

TEST_P(StockMovementTest, DeleteRules)
{
    addGoods("G1", 20.0);
    const StockRule in = StockRule::stockIn();
    const StockRule out = StockRule::stockOut();

    // Stock-out: a line never stored is just cancelled; a stored empty line
    // goes without a stock change.
    auto outLines = lines("cchukugoodsinfo");
    newLine(*outLines, "G1", QVariant());
    EXPECT_EQ(StockMovement::deleteLine(*outLines, out, true), 0.0);
    newLine(*outLines, "G1", QVariant());
    outLines->post();
    EXPECT_EQ(StockMovement::deleteLine(*outLines, out, true), 0.0);
    EXPECT_EQ(stockOf("G1"), 20.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoodsinfo"), 0);

    // A stock-out line whose goods row is gone: deletable only without a
    // stored quantity.
    addGoods("OLD", 10.0);
    newLine(*outLines, "OLD", 3.0);
    StockMovement::saveLine(*outLines, out);
    db().execute("DELETE FROM goodsdetail WHERE ourserial = 'OLD'");
    EXPECT_EQ(refusal([&] { StockMovement::deleteLine(*outLines, out, true); }), Reason::MissingGoods);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoodsinfo"), 1);
    setQty(*outLines, 0.0);
    db().execute("INSERT INTO goodsdetail (ourserial, GoodsNum) VALUES ('OLD', 0)");
    StockMovement::saveLine(*outLines, out);
    db().execute("DELETE FROM goodsdetail WHERE ourserial = 'OLD'");
    EXPECT_EQ(StockMovement::deleteLine(*outLines, out, true), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoodsinfo"), 0);

    // Stock-in: deleted only after the quantity was saved as 0.
    auto inLines = lines("crukugoodsinfo");
    newLine(*inLines, "G1", QVariant());
    inLines->post();   // picked, never saved
    EXPECT_EQ(refusal([&] { StockMovement::deleteLine(*inLines, in, false); }), Reason::NotDeletable);
    setQty(*inLines, 5.0);
    StockMovement::saveLine(*inLines, in);
    EXPECT_EQ(refusal([&] { StockMovement::deleteLine(*inLines, in, false); }), Reason::NotDeletable);
    setQty(*inLines, 0.0);
    StockMovement::saveLine(*inLines, in);
    EXPECT_EQ(StockMovement::deleteLine(*inLines, in, false), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 0);
    EXPECT_EQ(stockOf("G1"), 20.0);
}

TEST_P(StockMovementTest, ChangeComesFromTheDatabaseNotTheWindowsCopy)
{
    addGoods("G1", 0.0);
    addGoods("G2", 0.0);
    const StockRule in = StockRule::stockIn();
    auto a = lines("crukugoodsinfo");
    newLine(*a, "G1", QVariant());
    a->post();
    auto b = lines("crukugoodsinfo");   // a second window on the same line
    ASSERT_EQ(b->recordCount(), 1);

    setQty(*a, 10.0);
    StockMovement::saveLine(*a, in);
    // b still shows the line empty; its save of 10 changes nothing more.
    setQty(*b, 10.0);
    EXPECT_EQ(StockMovement::saveLine(*b, in), 0.0);
    EXPECT_EQ(stockOf("G1"), 10.0);

    // A stored line moved to other goods takes its quantity along.
    b->edit();
    b->fieldByName("goin_ourserial")->setAsString("G2");
    b->fieldByName("goin_goodsnum")->setValue(6.0);
    StockMovement::saveLine(*b, in);
    EXPECT_EQ(stockOf("G1"), 0.0);
    EXPECT_EQ(stockOf("G2"), 6.0);
}

TEST_P(StockMovementTest, RefusedLineWriteLeavesStockUnchanged)
{
    // A line table whose rows the database refuses on a duplicate number.
    lc::TableDef def{"refusing_lines",
                     {lc::textCol("goin_no", 30), lc::textCol("goin_ourserial", 30),
                      lc::floatCol("goin_goodsnum")},
                     {{"goin_no"}},
                     {}};
    for (const QString& sql : db().dialect().createTable(def))
        db().exec(sql);
    addGoods("G1", 1.0);
    const StockRule in = StockRule::stockIn();

    auto ds = lines("refusing_lines");
    newLine(*ds, "G1", 5.0, "A");
    StockMovement::saveLine(*ds, in);
    EXPECT_EQ(stockOf("G1"), 6.0);

    newLine(*ds, "G1", 7.0, "A");
    EXPECT_THROW(StockMovement::saveLine(*ds, in), lc::DataError);
    EXPECT_EQ(stockOf("G1"), 6.0);
    EXPECT_EQ(ds->state(), lc::DatasetState::Insert);
    EXPECT_EQ(ds->fieldByName("goin_goodsnum")->asFloat(), 7.0);
    ds->cancel();

    EXPECT_THROW(StockMovement::saveLineRow(db(), in, "refusing_lines", 0, "G1", 7.0, {{"goin_no", "A"}}),
                 lc::DataError);
    EXPECT_EQ(stockOf("G1"), 6.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM refusing_lines"), 1);
}

TEST_P(StockMovementTest, PlainStatementFormAndScrapStore)
{
    addGoods("G1", 10.0);
    addGoods("G1", 4.0, "goodsdetailbf");
    const StockRule out = StockRule::stockOut("goodsdetailbf");

    const qint64 id =
        StockMovement::saveLineRow(db(), out, "chukugoodsinfobf", 0, "G1", 3.0, {{"goin_no", "000001"}});
    EXPECT_GT(id, 0);
    EXPECT_EQ(stockOf("G1", "goodsdetailbf"), 1.0);
    EXPECT_EQ(stockOf("G1"), 10.0);   // the main store is not touched
    EXPECT_EQ(scalar("SELECT goin_no FROM chukugoodsinfobf WHERE id = ?", {id}).toString(), "000001");

    // Raising the line from 3 to 5 needs 2 more than the 1 left.
    EXPECT_EQ(refusal([&] { StockMovement::saveLineRow(db(), out, "chukugoodsinfobf", id, "G1", 5.0); }),
              Reason::InsufficientStock);
    EXPECT_EQ(stockOf("G1", "goodsdetailbf"), 1.0);
    EXPECT_EQ(StockMovement::saveLineRow(db(), out, "chukugoodsinfobf", id, "G1", 4.0), id);
    EXPECT_EQ(stockOf("G1", "goodsdetailbf"), 0.0);
    EXPECT_EQ(scalar("SELECT goin_goodsnum FROM chukugoodsinfobf WHERE id = ?", {id}).toDouble(), 4.0);

    EXPECT_EQ(StockMovement::deleteLineRow(db(), out, "chukugoodsinfobf", id, true), 4.0);
    EXPECT_EQ(stockOf("G1", "goodsdetailbf"), 4.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfobf"), 0);
}

// What the database cannot hold is refused with a clear message and writes
// nothing, whether it comes by statement or through a window's fields; text
// is cut to its column's width on both ways.
TEST_P(StockMovementTest, BadNumbersAndLongTextsNeverReachTheDatabase)
{
    addGoods("G1", 10.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QVariant qty;
        const char* shown;   // the value as both messages show it; nullptr: refused as empty
    } cases[] = {
        {"abc", "abc"}, {"1,5", "1,5"}, {"1e400", "1e400"}, {" inf ", "inf"}, {"nan", "nan"},
        {nan, "nan"},   {inf, "inf"},   {-inf, "-inf"},     {"", nullptr},    {QVariant(), nullptr},
    };
    auto ds = lines("chukugoodsinfo");
    for (const StockRule& rule : {StockRule::stockIn(), StockRule::stockOut()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.qty.toString().toStdString());
            try {
                StockMovement::saveLineRow(db(), rule, "chukugoodsinfo", 0, "G1", c.qty, {{"goin_no", "1"}});
                ADD_FAILURE() << "saved";
            } catch (const StockError& e) {
                EXPECT_EQ(e.reason(), c.shown ? Reason::InvalidValue : Reason::EmptyQuantity);
                EXPECT_EQ(e.message(), c.shown ? QString("数量“%1”不是有效的数字").arg(c.shown) : "！数量不能为空");
            }
            newLine(*ds, "G1", QVariant());
            if (c.shown) {
                try {
                    ds->fieldByName("goin_goodsnum")->setValue(c.qty);
                    ADD_FAILURE() << "accepted by the field";
                } catch (const lc::DataError& e) {
                    EXPECT_EQ(e.message(), QString("“%1”不是有效的数字").arg(c.shown));
                }
            } else {
                ds->fieldByName("goin_goodsnum")->setValue(c.qty);
                EXPECT_EQ(refusal([&] { StockMovement::saveLine(*ds, rule); }), Reason::EmptyQuantity);
            }
            ds->cancel();
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 0);
    EXPECT_EQ(stockOf("G1"), 10.0);

    // A stock that would leave the range of stored sums (below 10^15 in
    // size), up or (without the no-negative rule) down: refused, nothing
    // stored. A line of 10^12 or more is refused as too large a quantity.
    addGoods("BIG", 0.0);
    StockRule freeOut = StockRule::stockOut();
    freeOut.noNegative = false;
    for (const StockRule& rule : {StockRule::stockIn(), freeOut}) {
        const double near = rule.direction == lc::StockDirection::In ? 9.99999e14 : -9.99999e14;
        db().execute("UPDATE goodsdetail SET GoodsNum = ? WHERE ourserial = 'BIG'", {near});
        StockMovement::saveLineRow(db(), rule, "crukugoodsinfo", 0, "BIG", 1e8);
        try {
            StockMovement::saveLineRow(db(), rule, "crukugoodsinfo", 0, "BIG", 9e11);
            ADD_FAILURE() << "overflowed";
        } catch (const StockError& e) {
            EXPECT_EQ(e.reason(), Reason::OutOfRange);
            EXPECT_EQ(e.message(), "数量太大，库存超出可以保存的范围");
        }
        for (const QVariant& typed : {QVariant(9e11), QVariant(1e12), QVariant(-1e12), QVariant(1e308)}) {
            newLine(*ds, "BIG", typed);
            EXPECT_EQ(refusal([&] { StockMovement::saveLine(*ds, rule); }), Reason::OutOfRange);
            ds->cancel();
        }
        EXPECT_EQ(stockOf("BIG"), near + (rule.direction == lc::StockDirection::In ? 1e8 : -1e8));
        EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 1);
        db().execute("DELETE FROM crukugoodsinfo");
    }

    // Texts are cut to their columns; whole numbers and dates must fit theirs.
    const QString goods(30, 'L');
    addGoods(goods, 0.0);
    const StockRule in = StockRule::stockIn();
    const qint64 id = StockMovement::saveLineRow(
        db(), in, "brukugoodsinfo", 0, QString(300, 'L'), "2",
        {{"goin_no", QString(300, '1')}, {"goin_memo", QString(150, QChar(0x7532))}, {"goin_dingdanid", "7"}});
    QSqlQuery q = db().exec("SELECT goin_ourserial, goin_no, goin_memo, goin_dingdanid FROM brukugoodsinfo WHERE id = ?",
                            {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), goods);
    EXPECT_EQ(q.value(1).toString(), QString(30, '1'));
    EXPECT_EQ(q.value(2).toString(), QString(100, QChar(0x7532)));
    EXPECT_EQ(q.value(3).toInt(), 7);
    EXPECT_EQ(stockOf(goods), 2.0);
    const struct {
        const char* column;
        QVariant value;
        const char* message;
    } badColumns[] = {
        {"goin_dingdanid", 1e30, "“1e+30”不是goin_dingdanid的有效值"},
        {"goin_dingdanid", nan, "“nan”不是goin_dingdanid的有效值"},
        {"goin_dingdanid", "99999999999", "“99999999999”不是goin_dingdanid的有效值"},
        {"goin_riqi", "2023-02-30", "“2023-02-30”不是入库日期的有效值"},
    };
    for (const auto& c : badColumns) {
        SCOPED_TRACE(c.message);
        for (qint64 lineId : {qint64(0), id}) {
            try {
                StockMovement::saveLineRow(db(), in, "brukugoodsinfo", lineId, goods, 5.0, {{c.column, c.value}});
                ADD_FAILURE() << "saved";
            } catch (const StockError& e) {
                EXPECT_EQ(e.reason(), Reason::InvalidValue);
                EXPECT_EQ(e.message(), QString(c.message));
            }
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM brukugoodsinfo"), 1);
    EXPECT_EQ(stockOf(goods), 2.0);
}

LC_BOTH_BACKENDS(StockMovementTest);

} // namespace
