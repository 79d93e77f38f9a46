// Editing through datasets: the state machine, writes, failures and conflicts.
#include "fixtures.h"

#include "data/errors.h"

#include <QSignalSpy>
#include <functional>

using namespace lc;
using datatest::DataTest;

namespace {

// The helpers read the table itself. stored counts the rows actually in dt_goods, as opposed to
// the dataset's rowCount, and storedName reads a stored name by serial.
class DatasetEditTest : public DataTest {
protected:
    int stored() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods")).toInt(); }
    QString storedName(const QString& serial)
    {
        return db().scalar(QStringLiteral("SELECT GoodsName FROM dt_goods WHERE ourserial = ?"), {serial}).toString();
    }
    // Static, so that the capture-less lambdas in the steps table can call it.
    static void set(Dataset& ds, const char* field, const QVariant& v) { ds.fieldByName(QString::fromLatin1(field))->setValue(v); }
};

TEST_P(DatasetEditTest, StateMachineWithImplicitPosts)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1);
    addGoods(QStringLiteral("B"), QStringLiteral("乙"), 2);
    TableDataset t(QStringLiteral("dt_goods"));
    QList<DatasetState> states;
    // Records every state the dataset passes through, in order.
    QObject::connect(&t, &Dataset::stateChanged, [&](DatasetState s) { states << s; });
    t.open();

    using Action = std::function<void(Dataset&)>;
    const struct {
        const char* what;
        Action action;
        DatasetState state;
        int stored;   // rows in the table afterwards
        int rows;     // rows in the dataset afterwards
        int recNo;
    } steps[] = {
        {"append", [](Dataset& d) { d.append(); }, DatasetState::Insert, 2, 3, 3},
        {"type", [](Dataset& d) { set(d, "ourserial", QStringLiteral("C")); }, DatasetState::Insert, 2, 3, 3},
        {"first posts", [](Dataset& d) { d.first(); }, DatasetState::Browse, 3, 3, 1},
        {"edit", [](Dataset& d) { d.edit(); }, DatasetState::Edit, 3, 3, 1},
        {"edit again is no-op", [](Dataset& d) { d.edit(); }, DatasetState::Edit, 3, 3, 1},
        {"type", [](Dataset& d) { set(d, "GoodsName", QStringLiteral("改")); }, DatasetState::Edit, 3, 3, 1},
        {"next posts", [](Dataset& d) { d.next(); }, DatasetState::Browse, 3, 3, 2},
        {"append", [](Dataset& d) { d.append(); }, DatasetState::Insert, 3, 4, 4},
        // The new row nobody typed into goes; the move starts from where the cursor was.
        {"untouched row goes on move", [](Dataset& d) { d.prior(); }, DatasetState::Browse, 3, 3, 1},
        {"append", [](Dataset& d) { d.append(); }, DatasetState::Insert, 3, 4, 4},
        {"type", [](Dataset& d) { set(d, "ourserial", QStringLiteral("D")); }, DatasetState::Insert, 3, 4, 4},
        {"append posts", [](Dataset& d) { d.append(); }, DatasetState::Insert, 4, 5, 5},
        {"cancel", [](Dataset& d) { d.cancel(); }, DatasetState::Browse, 4, 4, 4},
        {"edit", [](Dataset& d) { d.edit(); }, DatasetState::Edit, 4, 4, 4},
        {"type", [](Dataset& d) { set(d, "GoodsNum", 7); }, DatasetState::Edit, 4, 4, 4},
        {"refresh posts", [](Dataset& d) { d.refresh(); }, DatasetState::Browse, 4, 4, 4},
        {"remove", [](Dataset& d) { d.remove(); }, DatasetState::Browse, 3, 3, 3},
        {"insert before current", [](Dataset& d) { d.insert(); }, DatasetState::Insert, 3, 4, 3},
        {"remove in insert cancels", [](Dataset& d) { d.remove(); }, DatasetState::Browse, 3, 3, 3},
    };
    // Starting from 2 stored rows: "first posts" stores C (3). "append posts" stores D (4) and
    // starts another row, and "cancel" drops it, leaving the cursor on D. "remove" then deletes D,
    // so both counts fall to 3.
    for (const auto& s : steps) {
        s.action(t);
        // The trace comes after the action, so it labels only this step's checks.
        SCOPED_TRACE(s.what);
        EXPECT_EQ(t.state(), s.state);
        EXPECT_EQ(stored(), s.stored);
        EXPECT_EQ(t.rowCount(), s.rows);
        EXPECT_EQ(t.recNo(), s.recNo);
    }
    // A's new name comes from the edit that "next" posted.
    EXPECT_EQ(storedName(QStringLiteral("A")), QStringLiteral("改"));
    // D was stored by "append posts" and removed later, so none is left.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods WHERE ourserial = 'D'")).toInt(), 0);
    // Opening emits Browse first.
    EXPECT_EQ(states.first(), DatasetState::Browse);
    EXPECT_TRUE(states.contains(DatasetState::Insert) && states.contains(DatasetState::Edit));

    // Closing drops a pending edit silently.
    t.edit();
    set(t, "GoodsName", QStringLiteral("丢"));
    t.close();
    EXPECT_EQ(t.state(), DatasetState::Inactive);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods WHERE GoodsName = '丢'")).toInt(), 0);

    // Edit on an empty dataset starts an insert; remove on it is an error.
    db().execute(QStringLiteral("DELETE FROM dt_goods"));
    // The reopened dataset is empty after the DELETE.
    t.open();
    EXPECT_THROW(t.remove(), DataError);
    t.edit();
    EXPECT_EQ(t.state(), DatasetState::Insert);
}

TEST_P(DatasetEditTest, FailedPostKeepsTheEditAndNothingMoves)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1);
    addGoods(QStringLiteral("B"), QStringLiteral("乙"), 2);
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    int afterPosts = 0;
    t.afterPost = [&](Dataset&) { ++afterPosts; };

    // Insert with a duplicate key (unique index on ourserial).
    t.append();
    set(t, "ourserial", QStringLiteral("A"));
    set(t, "GoodsNum", 5);
    // The unique index on ourserial rejects the insert. The dataset stays in Insert, with the
    // typed values kept for correcting.
    EXPECT_THROW(t.post(), DataError);
    EXPECT_EQ(t.state(), DatasetState::Insert);
    EXPECT_EQ(t.fieldByName(QStringLiteral("ourserial"))->asString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("GoodsNum"))->asFloat(), 5);
    // first() posts implicitly. When that post fails, the move does not happen and the cursor
    // stays on row 3.
    EXPECT_THROW(t.first(), DataError);   // the implicit post fails: the cursor stays
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.state(), DatasetState::Insert);
    set(t, "ourserial", QStringLiteral("C"));
    // With a free key, the implicit post succeeds and the move goes ahead.
    t.first();
    EXPECT_EQ(stored(), 3);
    // Only one afterPost call: the failed posts did not run it.
    EXPECT_EQ(afterPosts, 1);

    // An update hitting the same key.
    t.edit();
    set(t, "ourserial", QStringLiteral("B"));
    try {
        t.post();
        FAIL() << "duplicate accepted";
    } catch (const DataError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(t.state(), DatasetState::Edit);
    EXPECT_EQ(t.fieldByName(QStringLiteral("ourserial"))->asString(), QStringLiteral("B"));

    // A handler's Abort stops the post silently, keeping the edit.
    t.beforePost = [](Dataset&) { throw Abort(); };
    set(t, "ourserial", QStringLiteral("E"));
    // An Abort from beforePost comes out of post, and the row stays in Edit. Clearing beforePost
    // lets the next post go through.
    EXPECT_THROW(t.post(), Abort);
    EXPECT_EQ(t.state(), DatasetState::Edit);
    t.beforePost = nullptr;
    t.post();
    // The edited row is the one first() moved to, A with 甲, so its serial is now E.
    EXPECT_EQ(storedName(QStringLiteral("E")), QStringLiteral("甲"));
}

TEST_P(DatasetEditTest, InsertReadsBackIdAndWritesOnlyAssignedColumns)
{
    QueryDataset q;
    // A serial that matches nothing, so the dataset opens empty but still knows its columns.
    q.setSql(QStringLiteral("SELECT * FROM dt_goods WHERE ourserial = ?"), {QStringLiteral("kongjilu")});
    q.open();
    ASSERT_TRUE(q.isEmpty());
    QList<qint64> ids;
    for (const char* s : {"N1", "N2"}) {
        q.append();
        set(q, "ourserial", QString::fromLatin1(s));
        q.post();
        ids << q.fieldByName(QStringLiteral("id"))->asLargeInt();
    }
    EXPECT_GT(ids[0], 0);
    // The second id is the highest in the table.
    EXPECT_EQ(ids[1], db().scalar(QStringLiteral("SELECT MAX(id) FROM dt_goods")).toLongLong());
    // GoodsNum was never assigned, so it is stored as NULL: the insert wrote only the assigned
    // columns.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT GoodsNum FROM dt_goods WHERE id = ?"), {ids[1]}).isNull());

    // The row just inserted can be edited at once: it is found by its id.
    q.edit();
    set(q, "GoodsName", QStringLiteral("新"));
    // Posting the edit finds the new row by the id read back at insert.
    q.post();
    EXPECT_EQ(storedName(QStringLiteral("N2")), QStringLiteral("新"));
    q.first();
    // first() is N1, and removing it leaves only N2.
    q.remove();
    EXPECT_EQ(stored(), 1);
}

TEST_P(DatasetEditTest, UpdateWritesOnlyChangedColumns)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 10);
    TableDataset mine(QStringLiteral("dt_goods"));
    mine.open();
    auto other = lctest::openSecond(db());
    // Another connection sets GoodsNum to 99 after mine loaded 10.
    other->execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = 99 WHERE ourserial = 'A'"));

    mine.edit();
    set(mine, "GoodsName", QStringLiteral("改名"));
    set(mine, "GoodsNum", 10);   // set to what it was: not written
    // GoodsNum set to its loaded value counts as unchanged. Only GoodsName is written, so the
    // other user's 99 survives.
    mine.post();
    EXPECT_EQ(storedName(QStringLiteral("A")), QStringLiteral("改名"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GoodsNum FROM dt_goods")).toDouble(), 99);
}

TEST_P(DatasetEditTest, MatchedUpdateConflictsWithAnotherUser)
{
    auto other = lctest::openSecond(db());
    // Builds a dataset on dt_Serial over the given connection, filtered to the CK row, with
    // UpdateMode::WhereChanged.
    auto counter = [](Database& on) {
        auto t = std::make_unique<TableDataset>(QStringLiteral("dt_Serial"), nullptr, &on);
        t->setFilter({{QStringLiteral("seri_cata"), QStringLiteral("CK")}});
        t->setFiltered(true);
        t->setUpdateMode(UpdateMode::WhereChanged);
        t->open();
        return t;
    };
    auto mine = counter(db());
    auto theirs = counter(*other);
    ASSERT_EQ(mine->recordCount(), 1);
    // Field names are spelt in differing case across these calls, so fieldByName matches without
    // regard to case.
    ASSERT_EQ(theirs->fieldByName(QStringLiteral("seri_num"))->asInteger(), 1);

    theirs->edit();
    theirs->fieldByName(QStringLiteral("Seri_Num"))->setValue(2);
    theirs->post();

    mine->edit();
    mine->fieldByName(QStringLiteral("Seri_Num"))->setValue(2);
    try {
        // mine still holds the old value 1, which the update matches on. The stored value is now
        // 2, so no row matches and ConflictError is raised, even though mine writes the same 2.
        mine->post();
        FAIL() << "the later update overwrote the other user's";
    } catch (const ConflictError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("记录已被其他用户修改，请重新读取后再试。"));
    }
    // After the conflict, mine stays in Edit with its typed value kept.
    EXPECT_EQ(mine->state(), DatasetState::Edit);
    EXPECT_EQ(mine->fieldByName(QStringLiteral("Seri_Num"))->asInteger(), 2);

    mine->cancel();
    // refresh reads the stored 2, so the next update's match succeeds.
    mine->refresh();
    mine->edit();
    mine->fieldByName(QStringLiteral("Seri_Num"))->setValue(3);
    mine->post();
    // CK is now 3, and the sum checked next is 5, so the other two counters still add up to 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Seri_Num FROM dt_serial WHERE seri_cata = 'CK'")).toInt(), 3);
    // Other counters are untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(Seri_Num) FROM dt_serial")).toInt(), 5);

    // An empty old value is matched as NULL, not as a value.
    db().execute(QStringLiteral("UPDATE dt_serial SET Seri_Num = NULL WHERE seri_cata = 'CK'"));
    mine->refresh();
    ASSERT_TRUE(mine->fieldByName(QStringLiteral("Seri_Num"))->isNull());
    mine->edit();
    mine->fieldByName(QStringLiteral("Seri_Num"))->setValue(1);
    // The old value NULL must be matched with IS NULL. An = NULL comparison matches no row, and
    // the post would be reported as a conflict.
    mine->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Seri_Num FROM dt_serial WHERE seri_cata = 'CK'")).toInt(), 1);
}

TEST_P(DatasetEditTest, CancelOfInsertReturnsTheCursor)
{
    // The table starts with three rows: A, B and C.
    for (const char* s : {"A", "B", "C"})
        addGoods(QString::fromLatin1(s), QString::fromLatin1(s), 0);
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    int scrolls = 0;
    t.afterScroll = [&](Dataset&) { ++scrolls; };
    const struct {
        int from;
        bool append;
    } cases[] = {{2, false}, {2, true}, {1, true}, {3, false}};
    // Insert and append are tried from the first, middle and last rows. After cancel, the dataset
    // is back to 3 rows, on the row it came from.
    for (const auto& c : cases) {
        t.setRecNo(c.from);
        const QString before = t.fieldByName(QStringLiteral("ourserial"))->asString();
        c.append ? t.append() : t.insert();
        set(t, "ourserial", QStringLiteral("X"));
        // Reset after the insert, so only cancel's scrolls are counted: exactly one.
        scrolls = 0;
        t.cancel();
        EXPECT_EQ(t.rowCount(), 3);
        EXPECT_EQ(t.recNo(), c.from);
        EXPECT_EQ(t.fieldByName(QStringLiteral("ourserial"))->asString(), before);
        EXPECT_EQ(scrolls, 1);
    }
    EXPECT_EQ(stored(), 3);
}

TEST_P(DatasetEditTest, ReadOnlyQueriesRefuseWrites)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1);
    db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial) VALUES ('N', 'A')"));
    // Two joins, a GROUP BY, a DISTINCT and a computed column. The last query reads a single table
    // but, unlike the live cases below, has no id column.
    const char* readOnly[] = {
        "SELECT g.id, g.ourserial, l.goin_no FROM dt_goods g, dt_lines l WHERE l.goin_ourserial = g.ourserial",
        "SELECT g.* FROM dt_goods g JOIN dt_lines l ON l.goin_ourserial = g.ourserial",
        "SELECT catavalue, COUNT(*) AS n FROM dt_goods GROUP BY catavalue",
        "SELECT DISTINCT id, ourserial FROM dt_goods",
        "SELECT id, GoodsNum * 2 AS twice FROM dt_goods",
        "SELECT ourserial, GoodsName FROM dt_goods",
    };
    for (const char* sql : readOnly) {
        SCOPED_TRACE(sql);
        QueryDataset q;
        q.setSql(QString::fromLatin1(sql));
        q.open();
        ASSERT_FALSE(q.isEmpty());
        EXPECT_TRUE(q.isReadOnly());
        EXPECT_THROW(q.edit(), DataError);
        EXPECT_THROW(q.append(), DataError);
        EXPECT_THROW(q.remove(), DataError);
        // The refused calls leave the state at Browse.
        EXPECT_EQ(q.state(), DatasetState::Browse);
    }
    const char* live[] = {
        "select * from dt_goods where GoodsNum > ?",
        "SELECT id, ourserial, GoodsName FROM DT_GOODS g WHERE g.id > ? ORDER BY ourserial",
    };
    for (const char* sql : live) {
        SCOPED_TRACE(sql);
        QueryDataset q;
        q.setSql(QString::fromLatin1(sql), {0});
        q.open();
        EXPECT_FALSE(q.isReadOnly());
        // Both live queries resolve to the base table dt_goods in lower case, including the
        // upper-case name with an alias.
        EXPECT_EQ(q.baseTable(), QStringLiteral("dt_goods"));
        q.edit();
        set(q, "GoodsName", QStringLiteral("乙"));
        q.post();
        EXPECT_EQ(storedName(QStringLiteral("A")), QStringLiteral("乙"));
        // Resets the name for the next case.
        db().execute(QStringLiteral("UPDATE dt_goods SET GoodsName = '甲'"));
    }
    // The read-only flag refuses writes on a live result too.
    TableDataset t(QStringLiteral("dt_goods"));
    // setReadOnly refuses edits even on a query that could be written.
    t.setReadOnly(true);
    t.open();
    EXPECT_THROW(t.edit(), DataError);
}

TEST_P(DatasetEditTest, HandlersRunAtTheirMoments)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1);
    addGoods(QStringLiteral("B"), QStringLiteral("乙"), 2);
    TableDataset t(QStringLiteral("dt_goods"));
    QueryDataset detail;
    detail.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_ourserial = ?"));
    QStringList log;
    t.afterOpen = [&](Dataset&) { log << QStringLiteral("open"); };
    // Reloads detail on every scroll, with the current row's serial as its parameter.
    t.afterScroll = [&](Dataset& d) {
        // Handlers may reload other datasets here.
        detail.close();
        detail.setParams({d.fieldByName(QStringLiteral("ourserial"))->value()});
        detail.open();
        log << QStringLiteral("scroll");
    };
    // Sets a default on each new row before anything is typed into it.
    t.onNewRecord = [&](Dataset& d) {
        d.fieldByName(QStringLiteral("GoodsNum"))->setValue(1);
        log << QStringLiteral("new");
    };
    // The Abort for row A stops that delete before anything is logged.
    t.beforeDelete = [&](Dataset& d) {
        if (d.fieldByName(QStringLiteral("ourserial"))->asString() == QStringLiteral("A"))
            throw Abort();
        log << QStringLiteral("delete");
    };
    t.afterDelete = [&](Dataset&) { log << QStringLiteral("deleted"); };
    // post emits updateRecord at least once.
    QSignalSpy flushes(&t, &Dataset::updateRecord);

    t.open();
    t.next();
    t.append();
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("GoodsNum"))->asFloat(), 1);
    t.fieldByName(QStringLiteral("ourserial"))->setValue(QStringLiteral("C"));
    t.post();
    EXPECT_GE(flushes.count(), 1);
    t.first();
    EXPECT_THROW(t.remove(), Abort);
    EXPECT_EQ(stored(), 3);
    t.last();
    t.remove();
    // open logs "open" and scrolls to A, and next scrolls to B. append logs "new" before its
    // scroll, and first scrolls again. The aborted delete logs nothing, last scrolls to C, and
    // removing C logs delete, deleted and a scroll onto B.
    EXPECT_EQ(log, (QStringList{QStringLiteral("open"), QStringLiteral("scroll"), QStringLiteral("scroll"),
                                QStringLiteral("new"), QStringLiteral("scroll"), QStringLiteral("scroll"),
                                QStringLiteral("scroll"), QStringLiteral("delete"), QStringLiteral("deleted"),
                                QStringLiteral("scroll")}));
    EXPECT_TRUE(detail.isActive());
    // detail was last loaded for B, where the cursor landed after C was removed.
    EXPECT_EQ(detail.params().value(0).toString(), QStringLiteral("B"));
}

LC_BOTH_BACKENDS(DatasetEditTest);

} // namespace
