// A list read a part at a time holds no statement open between its parts
// (on SQLite an open statement keeps the write-ahead log from starting again,
// so the log and every save grow; on PostgreSQL it holds a snapshot and its
// locks), and reading on goes on from the place it stopped.
#include "fixtures.h"

#include "data/errors.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <memory>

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

    // PostgreSQL: whether a connection of this test other than the main one
    // sits in an open transaction (holding a snapshot).
    bool otherSessionHoldsTransaction()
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

TEST_P(DatasetSnapshotTest, HalfReadListHoldsNothingOpen)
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

    // At once, without waiting for anything: no snapshot is held.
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
    } else {
        EXPECT_FALSE(otherSessionHoldsTransaction());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt(), 1)
            << "the lists need no connection of their own";
    }
    // The rows already there stay as they were; reading on brings the rest
    // once each.
    EXPECT_EQ(q.rowCount(), readBefore);
    EXPECT_TRUE(q.canFetchMore());
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L000120"));
    for (int i = 0; i < 600; ++i)
        q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L000720"));
    EXPECT_EQ(q.recordCount(), total);
    EXPECT_EQ(numbers(q), expectedNumbers(0, total));
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("goin_no"))->asString(), QStringLiteral("L009999"));

    // A query filtered while it is read goes on from its place as well, and
    // so does one whose columns name no row.
    QueryDataset filtered;
    filtered.setSql(QStringLiteral("SELECT goin_no, goin_ourserial FROM dt_lines ORDER BY goin_no"));
    filtered.setFilter({{QStringLiteral("goin_ourserial"), QStringLiteral("G1")}});
    filtered.setFiltered(true);
    filtered.open();
    ASSERT_TRUE(filtered.canFetchMore());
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
    // the result while the loop runs, and the loop reads on past them.
    const int total = 400;
    fillLines(total);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_goodsnum >= 0 ORDER BY goin_no"));
    q.open();
    QStringList seen;
    for (; !q.eof(); q.next()) {
        seen << q.fieldByName(QStringLiteral("goin_no"))->asString();
        db().execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -1 WHERE id = ?"),
                     {q.fieldByName(QStringLiteral("id"))->asInteger()});
    }
    EXPECT_EQ(seen, expectedNumbers(0, total));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_lines WHERE goin_goodsnum >= 0")).toInt(), 0);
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
    // The connection is usable again.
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

LC_BOTH_BACKENDS(DatasetSnapshotTest);

} // namespace
