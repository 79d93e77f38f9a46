// A detail dataset following its master's key: which rows it shows as the
// master moves, opens, closes and stores a new row, and what happens to a
// pending edit of the detail when the master moves.
#include "fixtures.h"

#include "data/master_detail.h"

using namespace lc;
using datatest::DataTest;

namespace {

class MasterDetailTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped())
            return;
        addGoods(QStringLiteral("A"), QStringLiteral("甲"), 0);
        addGoods(QStringLiteral("B"), QStringLiteral("乙"), 0);
        addGoods(QStringLiteral("C"), QStringLiteral("丙"), 0);   // no lines
        addLine(QStringLiteral("a1"), QStringLiteral("A"), 1);
        addLine(QStringLiteral("a2"), QStringLiteral("A"), 2);
        addLine(QStringLiteral("b1"), QStringLiteral("B"), 3);
        addLine(QStringLiteral("x1"), QVariant(), 4);   // a line of no goods
        master.setSql(QStringLiteral("SELECT * FROM dt_goods ORDER BY ourserial"));
    }
    void addLine(const QString& no, const QVariant& goods, double num)
    {
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)"),
                     {no, goods, num});
    }
    // The detail's line numbers, or "closed".
    QStringList lines()
    {
        if (!detail.isActive())
            return {QStringLiteral("closed")};
        QStringList r;
        detail.fetchAll();
        for (int row = 0; row < detail.rowCount(); ++row)
            r << detail.textAt(row, detail.fieldByName(QStringLiteral("goin_no"))->index());
        return r;
    }
    double storedNum(const char* no)
    {
        return db().scalar(QStringLiteral("SELECT goin_goodsnum FROM dt_lines WHERE goin_no = ?"),
                           {QString::fromLatin1(no)}).toDouble();
    }
    static const QString& detailSql()
    {
        static const QString sql = QStringLiteral("SELECT * FROM dt_lines WHERE goin_ourserial = ? ORDER BY goin_no");
        return sql;
    }

    QueryDataset master;
    QueryDataset detail;
};

TEST_P(MasterDetailTest, DetailShowsTheLinesOfTheMastersRow)
{
    auto* link = new MasterDetailLink(&master, QStringLiteral("ourserial"), &detail, detailSql());
    EXPECT_EQ(lines(), QStringList{"closed"});   // master not open yet
    master.open();
    EXPECT_EQ(lines(), (QStringList{"a1", "a2"}));
    master.next();
    EXPECT_EQ(lines(), QStringList{"b1"});
    master.last();
    EXPECT_EQ(lines(), QStringList{});           // open and empty
    EXPECT_TRUE(detail.isActive());

    // A refresh of the master reads the detail again.
    master.prior();
    addLine(QStringLiteral("b2"), QStringLiteral("B"), 5);
    master.refresh();
    EXPECT_EQ(lines(), (QStringList{"b1", "b2"}));

    // While the master's controls are off (a loop) the detail stays; it
    // follows once they are on again.
    master.disableControls();
    master.first();
    EXPECT_EQ(lines(), (QStringList{"b1", "b2"}));
    master.enableControls();
    EXPECT_EQ(lines(), (QStringList{"a1", "a2"}));

    master.close();
    EXPECT_EQ(lines(), QStringList{"closed"});

    // An empty master: an open, empty detail (not the lines of no goods).
    master.setSql(QStringLiteral("SELECT * FROM dt_goods WHERE ourserial = 'none'"));
    master.open();
    EXPECT_EQ(lines(), QStringList{});

    // Deleting the link leaves the detail where it is.
    delete link;
    master.close();
    master.setSql(QStringLiteral("SELECT * FROM dt_goods ORDER BY ourserial"));
    master.open();
    EXPECT_EQ(lines(), QStringList{});
}

TEST_P(MasterDetailTest, NewMasterRowHasNoLinesUntilStoredWithItsKey)
{
    addLine(QStringLiteral("d1"), QStringLiteral("D"), 6);
    new MasterDetailLink(&master, QStringLiteral("ourserial"), &detail, detailSql());
    master.open();
    master.append();
    EXPECT_EQ(lines(), QStringList{});   // NULL key: nothing, also not the line of no goods
    master.fieldByName(QStringLiteral("ourserial"))->setValue(QStringLiteral("D"));
    EXPECT_EQ(lines(), QStringList{});   // not stored yet
    master.post();
    EXPECT_EQ(lines(), QStringList{"d1"});
    master.append();
    master.cancel();                     // back on D
    EXPECT_EQ(lines(), QStringList{"d1"});
}

TEST_P(MasterDetailTest, PendingDetailEditIsPostedBeforeTheMasterMoves)
{
    new MasterDetailLink(&master, QStringLiteral("ourserial"), &detail, detailSql());
    master.open();
    detail.edit();
    detail.fieldByName(QStringLiteral("goin_goodsnum"))->setValue(10);
    master.next();
    EXPECT_EQ(storedNum("a1"), 10);
    EXPECT_EQ(lines(), QStringList{"b1"});

    // A new line typed for B is stored by the master's refresh.
    detail.append();
    detail.fieldByName(QStringLiteral("goin_no"))->setValue(QStringLiteral("b9"));
    detail.fieldByName(QStringLiteral("goin_ourserial"))->setValue(QStringLiteral("B"));
    master.refresh();
    EXPECT_EQ(lines(), (QStringList{"b1", "b9"}));
}

TEST_P(MasterDetailTest, FailedDetailPostKeepsTheEditAndStopsTheMove)
{
    new MasterDetailLink(&master, QStringLiteral("ourserial"), &detail, detailSql());
    master.open();
    master.edit();
    master.fieldByName(QStringLiteral("GoodsName"))->setValue(QStringLiteral("改"));
    detail.edit();
    detail.fieldByName(QStringLiteral("goin_goodsnum"))->setValue(10);
    detail.beforePost = [](Dataset&) { throw DataError(QStringLiteral("refused")); };

    using Move = std::function<void()>;
    const struct {
        const char* what;
        Move move;
    } moves[] = {
        {"next", [&] { master.next(); }},
        {"locate", [&] { master.locate(QStringLiteral("ourserial"), QStringLiteral("C")); }},
        {"append", [&] { master.append(); }},
        {"refresh", [&] { master.refresh(); }},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        EXPECT_THROW(m.move(), DataError);
        EXPECT_EQ(master.fieldByName(QStringLiteral("ourserial"))->asString(), "A");
        EXPECT_EQ(master.state(), DatasetState::Edit);   // the master's own edit waits too
        EXPECT_EQ(detail.state(), DatasetState::Edit);
        EXPECT_EQ(detail.fieldByName(QStringLiteral("goin_goodsnum"))->asFloat(), 10);
        EXPECT_EQ(lines(), (QStringList{"a1", "a2"}));
    }
    EXPECT_EQ(storedNum("a1"), 1);

    detail.beforePost = nullptr;
    master.next();
    EXPECT_EQ(storedNum("a1"), 10);
    EXPECT_EQ(lines(), QStringList{"b1"});
}

LC_BOTH_BACKENDS(MasterDetailTest);

} // namespace
