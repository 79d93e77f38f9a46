// A query left half read gives its read snapshot back when it has not been
// used for a while (on SQLite an open statement keeps the write-ahead log from
// starting again, so the log and every save grow), and reading on later runs
// the statement again and goes on where it stopped.
#include "fixtures.h"

#include "data/errors.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

using namespace lc;
using datatest::DataTest;

namespace {

class DatasetSnapshotTest : public DataTest {
protected:
    bool sqlite() const { return GetParam() == lctest::Backend::SQLite; }

    // Lines L000000, L000001, ... with goods G0, G1 in turn; many to a statement.
    void fillLines(int count)
    {
        Transaction tx;
        for (int from = 0; from < count; from += 500) {
            QStringList rows;
            QVariantList values;
            for (int i = from; i < std::min(count, from + 500); ++i) {
                rows << QStringLiteral("(?, ?, ?)");
                values << QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')) << QStringLiteral("G%1").arg(i % 2) << i;
            }
            db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES ")
                             + rows.join(QStringLiteral(", ")),
                         values);
        }
        tx.commit();
    }

    // Leaves the datasets unused for longer than they keep a statement open,
    // without running the event loop (so only a write can make them let go).
    // Moves the cursor past the list's first page: its first rows come from a
    // statement of their own, the rest from a statement left open.
    static void readPastFirstPage(lc::QueryDataset& q)
    {
        for (int i = 0; i < 41; ++i)
            q.next();
    }
    void stayIdle() { std::this_thread::sleep_for(std::chrono::milliseconds(650)); }

    // PostgreSQL: whether a connection of this test other than the main one
    // sits in an open transaction (the read connection holding a snapshot).
    bool readerHoldsTransaction()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND pid <> pg_backend_pid() AND state LIKE 'idle in transaction%'"))
                   .toInt()
            > 0;
    }

    // A write of this process to a table no query here reads.
    void unrelatedWrite(int n = 0)
    {
        addGoods(QStringLiteral("W%1").arg(n), QStringLiteral("写"), 1);
    }

    // A checkpoint that waits for nobody copies every frame of the log back
    // only when no reader still needs an older state of the file.
    bool logFullyCopiedBack()
    {
        QSqlQuery q = db().exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        if (!q.next())
            return false;
        return q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
    }

    qint64 logSize() { return QFileInfo(db().settings().filePath + QStringLiteral("-wal")).size(); }

    static QStringList numbers(Dataset& d)
    {
        QStringList out;
        const int f = d.fieldByName(QStringLiteral("goin_no"))->index();
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.textAt(r, f);
        return out;
    }
    static QStringList expectedNumbers(int from, int to, int step = 1)
    {
        QStringList out;
        for (int i = from; i < to; i += step)
            out << QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0'));
        return out;
    }
};

TEST_P(DatasetSnapshotTest, IdleHalfReadQueryLetsTheLogStartAgain)
{
    const int total = 10000;
    fillLines(total);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    q.open();
    for (int i = 0; i < 120; ++i)
        q.next();
    ASSERT_TRUE(q.canFetchMore());
    const int readBefore = q.rowCount();
    EXPECT_LT(readBefore, 1000);

    stayIdle();
    unrelatedWrite();
    if (sqlite()) {
        EXPECT_TRUE(logFullyCopiedBack());
        // Many small saves: the log keeps its size instead of growing with each.
        db().exec(QStringLiteral("PRAGMA wal_autocheckpoint=20"));
        unrelatedWrite(1);
        const qint64 before = logSize();
        for (int i = 2; i < 300; ++i)
            db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial, memo) VALUES (?, ?)"),
                         {QStringLiteral("W%1").arg(i), QString(3000, QLatin1Char('m'))});
        EXPECT_LE(logSize() - before, 16 * 4096) << "the log grew from " << before << " to " << logSize();
    }
    // The rows already there stay as they were; reading on brings the rest
    // once each.
    EXPECT_EQ(q.rowCount(), readBefore);
    EXPECT_TRUE(q.canFetchMore());
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L000120"));
    for (int i = 0; i < 600; ++i)
        q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L000720"));

    // Given back a second time, and read to the end.
    stayIdle();
    unrelatedWrite(1000);
    EXPECT_EQ(q.recordCount(), total);
    EXPECT_EQ(numbers(q), expectedNumbers(0, total));
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L009999"));

    // A filtered query counts the rows it left out when it goes on; one
    // without keys finds its place by the values of the last row it read.
    QueryDataset filtered;
    filtered.setSql(QStringLiteral("SELECT goin_no, goin_ourserial FROM dt_lines ORDER BY goin_no"));
    filtered.setFilter({{QStringLiteral("goin_ourserial"), QStringLiteral("G1")}});
    filtered.setFiltered(true);
    filtered.open();
    ASSERT_TRUE(filtered.canFetchMore());
    stayIdle();
    unrelatedWrite(1001);
    EXPECT_EQ(filtered.recordCount(), total / 2);
    EXPECT_EQ(numbers(filtered), expectedNumbers(1, total, 2));
}

TEST_P(DatasetSnapshotTest, ReadingOnAfterChangesGivesNoRowTwiceAndMissesNone)
{
    const int total = 2000;
    fillLines(total);
    auto other = lctest::openSecond(db());
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY goin_no"));
    q.open();
    q.setRecNo(300);
    const QString l100 = QStringLiteral("L000100");

    // This dataset inserts two rows: one that sorts among the rows read, one
    // after them; it removes a row it read. Another user deletes a row read
    // and one not read yet, and adds two that sort first. (Whether the rows
    // not read yet show the other user's changes depends on the driver.)
    q.setRecNo(51);
    q.insert();
    q.fieldByName(QStringLiteral("goin_no"))->setValue(QStringLiteral("L000050x"));
    q.post();
    q.insert();
    q.fieldByName(QStringLiteral("goin_no"))->setValue(QStringLiteral("ZZZ"));
    q.post();
    ASSERT_TRUE(q.locate(QStringLiteral("goin_no"), QStringLiteral("L000010")));
    q.remove();
    other->execute(QStringLiteral("DELETE FROM dt_lines WHERE goin_no IN ('L000100', 'L001500')"));
    other->execute(QStringLiteral("INSERT INTO dt_lines (goin_no) VALUES ('A'), ('B')"));
    stayIdle();
    unrelatedWrite();
    if (sqlite()) {
        EXPECT_TRUE(logFullyCopiedBack());
    }

    const QStringList got = numbers(q);   // rows held so far
    const int count = q.recordCount();
    ASSERT_EQ(count, q.rowCount());
    const QStringList all = numbers(q);
    EXPECT_EQ(all.mid(0, got.size()), got) << "rows read before must stay as they were";
    const QSet<QString> unique(all.cbegin(), all.cend());
    EXPECT_EQ(unique.size(), all.size()) << "a row came twice";
    for (const QString& n : expectedNumbers(0, total)) {
        if (n == QStringLiteral("L000010")) {
            EXPECT_FALSE(unique.contains(n)) << n.toStdString();
        } else if (n != QStringLiteral("L001500")) {
            EXPECT_TRUE(unique.contains(n)) << "missing " << n.toStdString();
        }
    }
    EXPECT_TRUE(unique.contains(l100));   // read before the other user deleted it
    EXPECT_TRUE(unique.contains(QStringLiteral("L000050x")));
    EXPECT_TRUE(unique.contains(QStringLiteral("ZZZ")));
}

TEST_P(DatasetSnapshotTest, LoopThatWritesWhatItReadsSeesEveryRowOnce)
{
    // A loop over open lines that closes each one: the rows it closed leave
    // the result while the loop runs, and a pause midway (a question to the
    // user, say) lets the statement go.
    const int total = 400;
    fillLines(total);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_goodsnum >= 0 ORDER BY goin_no"));
    q.open();
    QStringList seen;
    for (; !q.eof(); q.next()) {
        seen << q.fieldByName(QStringLiteral("goin_no"))->asString();
        if (seen.size() == 70)
            stayIdle();
        db().execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -1 WHERE id = ?"),
                     {q.fieldByName(QStringLiteral("id"))->asInteger()});
    }
    EXPECT_EQ(seen, expectedNumbers(0, total));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_lines WHERE goin_goodsnum >= 0")).toInt(), 0);
}

TEST_P(DatasetSnapshotTest, EventLoopLetsAnIdleStatementGo)
{
    fillLines(1000);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    q.open();
    readPastFirstPage(q);
    EXPECT_LT(q.rowCount(), 1000);
    // Another user's writes are not told to this process: only time lets go.
    auto other = lctest::openSecond(db());
    other->execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -5 WHERE id = 1"));
    if (sqlite())
        EXPECT_FALSE(logFullyCopiedBack());
    else
        EXPECT_TRUE(readerHoldsTransaction());
    QTest::qWait(1200);
    other->execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -5 WHERE id = 2"));
    if (sqlite())
        EXPECT_TRUE(logFullyCopiedBack());
    else
        EXPECT_FALSE(readerHoldsTransaction()) << "an idle list keeps a transaction open";
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(numbers(q), expectedNumbers(0, 1000));
}

TEST_P(DatasetSnapshotTest, HalfReadListHidesNoLaterSaveFromARefresh)
{
    // One list stays half read while this desk saves: a list opened or
    // refreshed afterwards shows the save.
    fillLines(300);
    QueryDataset held;
    held.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    held.open();
    ASSERT_TRUE(held.canFetchMore());
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_ourserial = ? ORDER BY id"), {QStringLiteral("G7")});
    list.open();
    EXPECT_TRUE(list.isEmpty());
    db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)"),
                 {QStringLiteral("N1"), QStringLiteral("G7"), 1});
    list.refresh();
    EXPECT_EQ(numbers(list), QStringList{QStringLiteral("N1")});
    // The held list read its first page only; reading on runs its statement
    // again after the rows it has, so it shows the save too, each row once.
    EXPECT_EQ(held.recordCount(), 301);
    QStringList expected = expectedNumbers(0, 300);
    expected << QStringLiteral("N1");
    EXPECT_EQ(numbers(held), expected);
}

// A sorted list reads its first page through its statement limited to that
// page, and the rest through the whole statement: read to the end it holds
// exactly the rows of the statement, in its order. In a list of a table's
// rows, a save in between that sorts into the page already read does not
// repeat or lose a row: the rows not yet shown follow in the statement's
// order, the new one among them.
TEST_P(DatasetSnapshotTest, SortedListReadsOnPastItsFirstPageInOrder)
{
    fillLines(130);
    auto plain = [&](const QString& sql) {
        QStringList out;
        QSqlQuery q = db().exec(sql, {QStringLiteral("X")});
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // Sorted on an expression no index gives.
    const QString unindexed = QStringLiteral("SELECT goin_no FROM dt_lines WHERE goin_ourserial <> ? "
                                             "ORDER BY goin_goodsnum < 60, goin_no DESC");
    const QString cases[] = {
        unindexed,
        QStringLiteral("SELECT goin_no FROM dt_lines WHERE goin_ourserial <> ? ORDER BY id DESC -- newest first"),
        QStringLiteral("SELECT goin_no FROM dt_lines WHERE goin_ourserial <> ? ORDER BY goin_no LIMIT 60"),
        QStringLiteral("SELECT goin_no FROM dt_lines WHERE goin_ourserial <> ?"),
    };
    for (const QString& sql : cases) {
        SCOPED_TRACE(sql.toStdString());
        QueryDataset list;
        list.setSql(sql, {QStringLiteral("X")});
        list.open();
        list.fetchAll();
        EXPECT_EQ(numbers(list), plain(QString(sql).remove(QStringLiteral("-- newest first"))));
    }

    QueryDataset list;
    list.setSql(QString(unindexed).replace(QStringLiteral("SELECT goin_no"), QStringLiteral("SELECT *")),
                {QStringLiteral("X")});
    list.open();
    ASSERT_TRUE(list.canFetchMore());
    const QStringList shown = numbers(list);
    ASSERT_LT(shown.size(), 130);
    ASSERT_EQ(shown, plain(unindexed).mid(0, shown.size()));
    // A row added meanwhile that sorts before the rows shown is not put
    // after them: the list goes on in the statement's order.
    db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES ('L999999', 'G0', 99)"));
    ASSERT_EQ(plain(unindexed).first(), QStringLiteral("L999999"));
    QStringList expected = shown;
    for (const QString& n : plain(unindexed))
        if (!shown.contains(n) && n != QStringLiteral("L999999"))
            expected << n;
    ASSERT_EQ(expected.size(), 130);
    list.fetchAll();
    EXPECT_EQ(numbers(list), expected);
}

TEST_P(DatasetSnapshotTest, ParametersAreBoundNotWrittenIntoTheStatement)
{
    fillLines(100);
    struct Case {
        QString sql;
        QVariantList params;
        int rows;
    };
    const Case cases[] = {
        // A mark inside quotes or a comment is text, not a parameter.
        {QStringLiteral("SELECT * FROM dt_lines WHERE goin_no <> '?' /* ? */ AND goin_ourserial = ? -- ?\n"
                        "ORDER BY id"),
         {QStringLiteral("G1")}, 50},
        {QStringLiteral("SELECT * FROM dt_lines WHERE goin_ourserial = ? OR goin_no = ?"),
         {QStringLiteral("G0' OR 'a' = 'a"), QStringLiteral("L000003")}, 1},
        {QStringLiteral("SELECT * FROM dt_lines WHERE goin_goodsnum > ? ORDER BY goin_no DESC"), {6.5}, 93},
    };
    for (const Case& c : cases) {
        QueryDataset q;
        q.setSql(c.sql, c.params);
        q.open();
        EXPECT_EQ(q.recordCount(), c.rows) << qPrintable(c.sql);
    }
}

TEST_P(DatasetSnapshotTest, StatementFailingMidwayLeavesOtherListsReadable)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite divides by zero without an error";
    fillLines(100);
    QueryDataset held;
    held.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    held.open();
    ASSERT_TRUE(held.canFetchMore());
    QueryDataset bad;
    bad.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE 100 / (goin_goodsnum - 60) > ? ORDER BY id"), {-1000});
    EXPECT_THROW(
        {
            bad.open();
            bad.recordCount();
        },
        DataError);
    EXPECT_EQ(held.recordCount(), 100);
    EXPECT_EQ(numbers(held), expectedNumbers(0, 100));
    // The read connection is usable again.
    QueryDataset after;
    after.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_goodsnum >= ?"), {90});
    after.open();
    EXPECT_EQ(after.recordCount(), 10);
}

TEST_P(DatasetSnapshotTest, HalfReadListDoesNotHoldUpALockOfItsTable)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no table locks";
    fillLines(300);
    QueryDataset held;
    held.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    held.open();
    ASSERT_TRUE(held.canFetchMore());
    db().exec(QStringLiteral("SET lock_timeout = '3s'"));
    {
        Transaction tx;
        EXPECT_NO_THROW(db().exec(QStringLiteral("LOCK TABLE dt_lines IN ACCESS EXCLUSIVE MODE")));
        tx.commit();
    }
    EXPECT_EQ(held.recordCount(), 300);
}

// PostgreSQL: a sorted list's first page is read whole by a statement of its
// own (one the server may run in parallel, which it never does for a
// cursor), so a list showing only that page holds nothing open; reading on
// opens the cursor of the whole statement, which goes on after those rows.
TEST_P(DatasetSnapshotTest, FirstPageHoldsNoStatementOpen)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads its first page through a read connection's statement";
    fillLines(300);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_no <> ? ORDER BY id"), {QStringLiteral("none")});
    q.open();
    EXPECT_EQ(q.rowCount(), 40);
    EXPECT_FALSE(readerHoldsTransaction());
    readPastFirstPage(q);
    EXPECT_TRUE(readerHoldsTransaction());
    EXPECT_EQ(q.recordCount(), 300);
    EXPECT_EQ(numbers(q), expectedNumbers(0, 300));
}

TEST_P(DatasetSnapshotTest, LostReadConnectionIsMadeAgain)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    fillLines(300);
    {
        QueryDataset first;
        first.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
        first.open();
        readPastFirstPage(first);
    }
    db().scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    q.open();
    readPastFirstPage(q);
    EXPECT_LT(q.rowCount(), 300);
    EXPECT_TRUE(readerHoldsTransaction());
    EXPECT_EQ(q.recordCount(), 300);
}

// SQLite: read connections opened for lists read at the same time are
// closed again (their page caches with them) once unused for a while; the
// first stays, and a list read later opens what it needs again.
TEST_P(DatasetSnapshotTest, IdleReadConnectionsAreClosed)
{
    if (!sqlite())
        GTEST_SKIP() << "PostgreSQL reads every list through one read connection";
    // The read connections of the database, by their names.
    auto connections = [&] {
        const QString prefix = db().connection().connectionName() + QStringLiteral("_read");
        int n = 0;
        for (const QString& name : QSqlDatabase::connectionNames())
            n += name.startsWith(prefix) ? 1 : 0;
        return n;
    };
    fillLines(300);
    EXPECT_EQ(connections(), 0);
    {
        std::vector<std::unique_ptr<QueryDataset>> lists;
        for (int i = 0; i < 5; ++i) {
            lists.push_back(std::make_unique<QueryDataset>());
            lists.back()->setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
            lists.back()->open();
            readPastFirstPage(*lists.back());
        }
        EXPECT_EQ(connections(), 5);
    }
    EXPECT_EQ(connections(), 5);   // not at once: the next list may want one
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    unrelatedWrite();
    EXPECT_EQ(connections(), 1);

    QueryDataset a, b;
    for (QueryDataset* q : {&a, &b}) {
        q->setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
        q->open();
        readPastFirstPage(*q);
    }
    EXPECT_EQ(connections(), 2);
    for (QueryDataset* q : {&a, &b}) {
        EXPECT_EQ(q->recordCount(), 300);
        EXPECT_EQ(numbers(*q), expectedNumbers(0, 300));
    }
}

LC_BOTH_BACKENDS(DatasetSnapshotTest);

} // namespace
