// The connection: schema creation, statements, transactions, LIKE escaping.
#include "fixtures.h"

#include "data/errors.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

using namespace lc;
using datatest::DataTest;

namespace {

class DatabaseTest : public DataTest {};

// tableExists matches table names without regard to case: the two names differ in case from each
// other and from the SQL below.
TEST_P(DatabaseTest, NewDatabaseGetsSchemaAndSeedsOnceOnly)
{
    EXPECT_TRUE(db().tableExists(QStringLiteral("DT_GOODS")));
    EXPECT_TRUE(db().tableExists(QStringLiteral("dt_serial")));
    // The fresh database holds exactly three seed rows in dt_Serial, and the RK counter starts at
    // 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_Serial")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Seri_Num FROM dt_serial WHERE seri_cata = ?"), {QStringLiteral("RK")}).toInt(), 1);

    // A second connection to a database that has the tables changes nothing.
    db().execute(QStringLiteral("DELETE FROM dt_Serial WHERE seri_cata = 'XS'"));
    // openSecond opens another connection to the same database. The XS row deleted just before
    // stays deleted, so seeds go in only when their table is created, never to top up a table that
    // exists.
    auto other = lctest::openSecond(db());
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM dt_Serial")).toInt(), 2);

    // A table added to the schema later is made (with its seeds) on the next open.
    Schema::global().addTable({QStringLiteral("dt_later"), {textCol(QStringLiteral("name"))}, {}, {}});
    // Registering a table and a seed row changes the global schema, which every later open in this
    // test sees.
    Schema::global().addSeed(QStringLiteral("dt_later"), {{QStringLiteral("name"), QStringLiteral("x")}});
    auto third = lctest::openSecond(db());
    // The new table is created with its one seed row, while dt_Serial keeps its 2 rows: seeding
    // the new table does not reseed the old ones.
    EXPECT_EQ(third->scalar(QStringLiteral("SELECT COUNT(*) FROM dt_later")).toInt(), 1);
    EXPECT_EQ(third->scalar(QStringLiteral("SELECT COUNT(*) FROM dt_Serial")).toInt(), 2);
}

// An index added to the schema of a table that exists (also one on an
// expression) is made on the next open, and a join on that expression finds
// its rows.
TEST_P(DatabaseTest, IndexAddedLaterIsMadeOnTheNextOpen)
{
    // The index list, the fourth part, is empty here, so the next open creates the table bare and
    // the rows below go in with no index.
    Schema::global().addTable({QStringLiteral("dt_linked"), {textCol(QStringLiteral("link"))}, {}, {}});
    auto first = lctest::openSecond(db());
    first->execute(QStringLiteral("INSERT INTO dt_linked (link) VALUES ('1'), ('01'), ('x')"));
    const QString id = QStringLiteral("cast(id as varchar(30))");
    // The same table name, redefined with two indexes: one on the column link and one on the text
    // cast of id. The next open must catch up on both.
    Schema::global().addTable({QStringLiteral("dt_linked"), {textCol(QStringLiteral("link"))}, {}, {{"link"}, {id}}});
    auto second = lctest::openSecond(db());
    const QString names = second->dialect().driver() == Driver::SQLite
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_dt_linked_%'")
        : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_dt_linked_%'");
    // Indexes are counted by their ix_dt_linked_ prefix in the engine's own catalog, and both must
    // now exist.
    EXPECT_EQ(second->scalar(names).toInt(), 2);
    // Text against text: '01' and 'x' name no row.
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM dt_linked a JOIN dt_linked b ON "
                                            "cast(b.id as varchar(30)) = a.link"))
                  .toInt(),
              1);
    // Opening again finds nothing to add.
    auto third = lctest::openSecond(db());
    // A third open finds both indexes present and adds no duplicate, so the count stays at 2.
    EXPECT_EQ(third->scalar(names).toInt(), 2);
    if (third->dialect().driver() == Driver::PostgreSQL) {
        // A concurrent build cut short (the desk closed meanwhile) leaves
        // an unusable index behind: it is made again.
        const QString usable = QStringLiteral("SELECT COUNT(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                              "WHERE c.relname = 'ix_dt_linked_1' AND i.indisvalid");
        // Clearing indisvalid in the catalog makes the index look like one left by an interrupted
        // concurrent build, without having to interrupt one.
        third->execute(QStringLiteral("UPDATE pg_index SET indisvalid = false WHERE indexrelid = 'ix_dt_linked_1'::regclass"));
        EXPECT_EQ(third->scalar(usable).toInt(), 0);
        auto fourth = lctest::openSecond(db());
        // The next open notices the invalid index and builds it again. The name count stays at
        // two, so the new index replaces the old one rather than sitting beside it.
        EXPECT_EQ(fourth->scalar(usable).toInt(), 1);
        EXPECT_EQ(fourth->scalar(names).toInt(), 2);
    }
}

// Desks starting at the same moment all start: on an empty database one
// makes the schema with its seed rows once, and on an older database (made
// without an index the program now has, over rows enough that building it
// takes a while) the index is built once and usable.
TEST_P(DatabaseTest, DesksOpeningAtTheSameMomentAllStart)
{
    const bool sqlite = GetParam() == lctest::Backend::SQLite;
    // On PostgreSQL the count also requires indisvalid, so an index whose build is unfinished is
    // not counted.
    const QString indexCount = sqlite
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'ix_dt_older_1'")
        : QStringLiteral("SELECT COUNT(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                         "WHERE c.relname = 'ix_dt_older_1' AND i.indisvalid");
    // Starts three threads that each open their own Database with the same settings, and keeps
    // their DataError messages. The expectations run only after every thread has joined, on the
    // calling thread.
    auto openAtOnce = [](const ConnectionSettings& settings) {
        constexpr int kDesks = 3;
        std::vector<QString> failures(kDesks);
        // A spin barrier: each thread decrements the counter and yields until it reaches zero, so
        // the three open calls start as close together as the scheduler allows.
        std::atomic<int> waiting{kDesks};
        std::vector<std::thread> desks;
        for (int t = 0; t < kDesks; ++t) {
            desks.emplace_back([&, t] {
                --waiting;
                while (waiting > 0)
                    std::this_thread::yield();
                try {
                    Database desk;
                    desk.open(settings);
                } catch (const DataError& e) {
                    // Each thread writes only its own slot, indexed by t, so the vector needs no
                    // lock.
                    failures[size_t(t)] = e.message();
                }
            });
        }
        for (std::thread& d : desks)
            d.join();
        for (const QString& f : failures)
            EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    };

    // Three rounds, each on a new empty database, give the race several chances to show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A first start on an empty database.
        Schema::global().addTable({QStringLiteral("dt_older"), {textCol(QStringLiteral("link"))}, {}, {}});
        // freshDatabase gives settings for a new, empty database on the backend under test.
        const ConnectionSettings empty = lctest::freshDatabase(GetParam());
        openAtOnce(empty);
        Database check;
        check.open(empty);
        // Three concurrent first opens still leave exactly three seed rows in dt_Serial and in
        // dt_cata, so the seeds went in once.
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT COUNT(*) FROM dt_Serial")).toInt(), 3);
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT COUNT(*) FROM dt_cata")).toInt(), 3);

        // The older database: rows, no index.
        check.execute(sqlite ? QStringLiteral("INSERT INTO dt_older (link) WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL "
                                              "SELECT i + 1 FROM s WHERE i < 199999) SELECT 'L' || i FROM s")
                             : QStringLiteral("INSERT INTO dt_older (link) SELECT 'L' || i FROM generate_series(0, 199999) i"));
        EXPECT_EQ(check.scalar(indexCount).toInt(), 0);
        // Adds the index to the table's definition, so the three desks that open next all find it
        // missing.
        Schema::global().addTable({QStringLiteral("dt_older"), {textCol(QStringLiteral("link"))}, {}, {{"link"}}});
        openAtOnce(empty);
        // Exactly one usable index exists afterwards, and no desk reported a failure.
        EXPECT_EQ(check.scalar(indexCount).toInt(), 1);
        check.close();
    }
}

TEST_P(DatabaseTest, IdentityStartsAfterSeededIds)
{
    // Seeds may carry their own ids; later inserts must not collide with them.
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_cata ORDER BY id"));
    q.open();
    // dt_cata starts with its three seed rows.
    ASSERT_EQ(q.recordCount(), 3);
    q.append();
    q.fieldByName(QStringLiteral("cata_name"))->setAsString(QStringLiteral("其他"));
    // post inserts the appended row and reads its id back into the field.
    q.post();
    // The new row gets id 4, right after the three seeded rows, so the identity was moved past the
    // ids the seeds wrote themselves.
    EXPECT_EQ(q.fieldByName(QStringLiteral("id"))->asInteger(), 4);
}

TEST_P(DatabaseTest, StatementErrorsCarryTheEngineText)
{
    try {
        // exec throws DataError for the bad column, and its details() carry the engine's own text,
        // which names the column.
        db().exec(QStringLiteral("SELECT nosuchcolumn FROM dt_goods"));
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.details().contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive)) << e.what();
    }
    // A query that finds no row gives an invalid QVariant, not an error.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT id FROM dt_goods WHERE id = ?"), {42}).isValid());
}

// A loop over a statement's rows that the engine ends early by failing on a
// row is told so: the rows before it come, then the statement's failure, so
// that a sum or a list worked out from them is never taken as whole.
TEST_P(DatabaseTest, RowsEndedByAnEngineFailureAreAFailure)
{
    const bool sqlite = GetParam() == lctest::Backend::SQLite;
    // Inserts 100 rows, with t_n from 1 to 100, through a recursive CTE that both engines accept.
    db().execute(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 100) "
                                "INSERT INTO dt_times (t_name, t_n) SELECT 'ok', n FROM g"));
    // Only the row with t_n 30 is marked, so the failure comes partway through the ordered result.
    db().execute(QStringLiteral("UPDATE dt_times SET t_name = 'bad' WHERE t_n = 30"));
    // abs of the smallest value of the integer type overflows at run time: a 64-bit value on
    // SQLite, a 4-byte one on PostgreSQL. The minimum is written as minus one so that each literal
    // stays within the type.
    const QString failing = sqlite ? QStringLiteral("abs(CASE WHEN t_name = 'bad' THEN -9223372036854775807 - 1 ELSE t_n END)")
                                   : QStringLiteral("abs(CASE WHEN t_name = 'bad' THEN -2147483647 - 1 ELSE t_n END)");
    const QString sql = QStringLiteral("SELECT t_n, %1 FROM dt_times WHERE t_n > ? ORDER BY t_n").arg(failing);
    int rows = 0;
    // eachRow must end with DatabaseError rather than return normally, after the callback has
    // counted the rows read before the failing one.
    EXPECT_THROW(db().eachRow(sql, {0}, [&](const QSqlQuery&) { ++rows; }), DatabaseError);
    // Only an upper bound is checked: at most the 29 rows before t_n 30 can have reached the
    // callback.
    EXPECT_LT(rows, 30);
    // The connection goes on: the same loop over sound rows reads them all.
    db().execute(QStringLiteral("UPDATE dt_times SET t_name = 'ok' WHERE t_n = 30"));
    rows = 0;
    // Each row adds one only if its t_n equals the count so far plus one. A result of 100
    // therefore means every row came, in order, with none skipped or repeated.
    db().eachRow(sql, {0}, [&](const QSqlQuery& q) { rows += q.value(0).toInt() == rows + 1; });
    EXPECT_EQ(rows, 100);
}

TEST_P(DatabaseTest, WriteStatementsTellWhichTableChanged)
{
    // The spy records each tableChanged emission, with the table name as its first argument.
    QSignalSpy spy(&db(), &Database::tableChanged);
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"INSERT INTO dt_Goods (ourserial) VALUES ('a')", "dt_goods"},
        {"update DT_GOODS set GoodsNum = 2", "dt_goods"},
        {"  delete from dbo.dt_goods where ourserial = 'a'", "dt_goods"},
        {"DELETE FROM dt_lines", "dt_lines"},
        {"SELECT * FROM dt_goods", nullptr},
    };
    // Twice: the second time the answers come from what was remembered.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            spy.clear();
            // The target table is read from the statement text. Mixed case, leading spaces and a
            // dbo. prefix all give the bare lower-case name, and a SELECT emits nothing.
            db().exec(QString::fromLatin1(c.sql));
            if (c.table) {
                // ASSERT rather than EXPECT, so that a missing signal stops the case before at(0)
                // is read on an empty spy.
                ASSERT_EQ(spy.count(), 1) << c.sql;
                EXPECT_EQ(spy.at(0).at(0).toString(), QString::fromLatin1(c.table)) << c.sql;
            } else {
                EXPECT_EQ(spy.count(), 0) << c.sql;
            }
        }
    }
}

TEST_P(DatabaseTest, ConnectionsInSeveralThreadsAtOnce)
{
    // Each thread opens connections of its own and works through them while
    // the other does the same; no connection may take another's place.
    const ConnectionSettings settings = db().settings();
    constexpr int kThreads = 2;
    constexpr int kRounds = 8;
    std::vector<QString> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int r = 0; r < kRounds; ++r) {
                    // Each round opens and drops its own Database inside the thread, so
                    // connections are created and destroyed in both threads at once.
                    Database conn;
                    conn.open(settings);
                    conn.execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_goodsnum) VALUES (?, ?)"),
                                 {QStringLiteral("T%1").arg(t), r});
                    // The dataset is bound to this thread's connection instead of the default one.
                    QueryDataset q(nullptr, &conn);
                    q.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_no = ? ORDER BY id"),
                             {QStringLiteral("T%1").arg(t)});
                    q.open();
                    // Round r expects r+1 rows under this thread's goin_no. Seeing the other
                    // thread's rows, or losing one of its own, fails the check.
                    if (q.recordCount() != r + 1)
                        throw DataError(QStringLiteral("thread %1 saw %2 rows").arg(t).arg(q.recordCount()));
                }
            } catch (const DataError& e) {
                failures[size_t(t)] = e.message();
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (const QString& f : failures)
        EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    // 2 threads × 8 rounds gives 16 rows in all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_lines")).toInt(), kThreads * kRounds);
}

TEST_P(DatabaseTest, TransactionRolledBackOnErrorLeavesNoTrace)
{
    // G1 starts with 10 in stock.
    addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 10);
    // The spy starts after addGoods, so only the transaction's notifications are counted.
    QSignalSpy spy(&db(), &Database::tableChanged);
    try {
        // Transaction takes no connection and works on db(). Leaving its scope without commit
        // rolls back, which the checks after the catch rely on.
        Transaction tx;
        db().execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = GoodsNum - ? WHERE ourserial = ?"),
                     {4, QStringLiteral("G1")});
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)"),
                     {QStringLiteral("CK000001"), QStringLiteral("G1"), 4});
        // The duplicate goods number breaks the unique key: everything goes.
        addGoods(QStringLiteral("G1"), QStringLiteral("重复"), 1);
        // Never reached: addGoods throws first, and the Transaction is destroyed during unwinding.
        tx.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const DataError&) {
    }
    EXPECT_FALSE(db().inTransaction());
    // GoodsNum is back to 10, so the 4 taken off was undone.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GoodsNum FROM dt_goods WHERE ourserial = 'G1'")).toDouble(), 10);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_lines")).toInt(), 0);
    // Listeners hear again about what the rollback undid.
    QStringList tables;
    for (const auto& args : spy)
        tables << args.at(0).toString();
    // At least two dt_lines notifications: one for the insert, and another after the rollback
    // removed the row.
    EXPECT_GE(tables.count(QStringLiteral("dt_lines")), 2);

    // A failed statement inside a transaction does not spoil the rest of it.
    {
        Transaction tx;
        // Each failing addGoods throws, yet the transaction goes on. This holds on PostgreSQL too,
        // where by default a failed statement aborts the whole transaction.
        EXPECT_THROW(addGoods(QStringLiteral("G1"), QStringLiteral("重复"), 1), DataError);
        addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 3);
        // Only the failed statement goes, also twice in a row.
        EXPECT_THROW(addGoods(QStringLiteral("G2"), QStringLiteral("重复"), 1), DataError);
        EXPECT_THROW(addGoods(QStringLiteral("G1"), QStringLiteral("重复"), 1), DataError);
        addGoods(QStringLiteral("G3"), QStringLiteral("垫片"), 5);
        tx.commit();
    }
    // Three rows: G1 from before, plus G2 and G3. None of the duplicates went in.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods")).toInt(), 3);
}

TEST_P(DatabaseTest, NestedTransactionsJoinTheOuterOne)
{
    {
        Transaction outer;
        {
            Transaction inner;
            addGoods(QStringLiteral("A"), QStringLiteral("a"), 1);
            // An inner commit only ends the nested level; the transaction itself goes on.
            inner.commit();
        }
        EXPECT_TRUE(db().inTransaction());
        outer.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods")).toInt(), 1);

    // An inner rollback makes the outer commit fail, and nothing is stored.
    Transaction outer;
    addGoods(QStringLiteral("B"), QStringLiteral("b"), 1);
    {
        // Destroyed without commit at the closing brace, which makes the outer transaction unable
        // to commit.
        Transaction inner;
        addGoods(QStringLiteral("C"), QStringLiteral("c"), 1);
    }
    // The commit throws and everything is rolled back, B included. The count stays at 1, which is
    // row A from the first block.
    EXPECT_THROW(outer.commit(), DataError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods")).toInt(), 1);
}

TEST_P(DatabaseTest, UserTextMatchesLiterallyInLike)
{
    // The names hold LIKE wildcards, a quote, a backslash, mixed case and CJK text. Near misses
    // such as "500 off" for "50% off" and "axb" for "a_b" would match if the wildcards in the
    // search text were not taken literally.
    const QStringList names = {QStringLiteral("50% off"), QStringLiteral("500 off"), QStringLiteral("a_b"),
                               QStringLiteral("axb"), QStringLiteral("O'Brien"), QStringLiteral("back\\slash"),
                               QStringLiteral("MixedCase"), QStringLiteral("螺丝刀")};
    int n = 0;
    for (const QString& name : names)
        addGoods(QStringLiteral("S%1").arg(++n), name.left(10), 0);
    // Names are cut at 10 GBK bytes by nothing here: the statement stores them whole.
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("%"), {QStringLiteral("50% off")}},
        {QStringLiteral("_"), {QStringLiteral("a_b")}},
        {QStringLiteral("'"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("\\"), {QStringLiteral("back\\slash")}},
        {QStringLiteral("mixedcase"), {QStringLiteral("MixedCase")}},
        {QStringLiteral("丝"), {QStringLiteral("螺丝刀")}},
        {QStringLiteral("' OR '1'='1"), {}},
    };
    // likeInsensitive puts the column and the ? placeholder into the dialect's case-insensitive
    // LIKE. containsPattern turns the text into a bound contains-pattern: "丝" finds "螺丝刀" in the
    // middle of the name.
    const QString sql = QStringLiteral("SELECT GoodsName FROM dt_goods WHERE %1 ORDER BY id")
                            .arg(db().dialect().likeInsensitive(QStringLiteral("GoodsName"), QStringLiteral("?")));
    for (const auto& c : cases) {
        QSqlQuery q = db().exec(sql, {Dialect::containsPattern(c.text)});
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        // The quote-and-OR text finds nothing, because it is bound as a value and searched for
        // literally.
        EXPECT_EQ(got, c.expected) << c.text.toStdString();
    }
}

TEST_P(DatabaseTest, DatesAreStoredAsDates)
{
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial, riqi) VALUES (?, ?)"),
                 {QStringLiteral("D1"), QDate(2024, 3, 5)});
    // The QDate bounds select the row only if the column holds a date the engine orders:
    // 2024-03-05 lies between March 1 and April 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods WHERE riqi >= ? AND riqi < ?"),
                          {QDate(2024, 3, 1), QDate(2024, 4, 1)}).toInt(), 1);
    // monthOf builds the dialect's expression for the year-month text, which is "2024-03" for this
    // row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM dt_goods").arg(db().dialect().monthOf(QStringLiteral("riqi"))))
                  .toString(),
              QStringLiteral("2024-03"));
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    // Read back through a dataset, the column has type Date, and asString gives the ISO form.
    EXPECT_EQ(t.fieldByName(QStringLiteral("riqi"))->dataType(), ColumnType::Date);
    EXPECT_EQ(t.fieldByName(QStringLiteral("riqi"))->asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(t.fieldByName(QStringLiteral("riqi"))->asString(), QStringLiteral("2024-03-05"));
}

// Registers this fixture's TEST_P cases for the backends the tests branch on, SQLite and
// PostgreSQL.
LC_BOTH_BACKENDS(DatabaseTest);

// ---- opening errors

TEST(DatabaseOpen, UnusableDatabaseNamesTheCause)
{
    QTemporaryDir dir;
    ConnectionSettings folder;
    // A directory, not a file, is given as the database path.
    folder.filePath = dir.path();
    ConnectionSettings notADatabase;
    notADatabase.filePath = dir.filePath(QStringLiteral("junk.sqlite"));
    {
        QFile f(notADatabase.filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' make a file that SQLite refuses as not a database.
        f.write(QByteArray(4096, 'x'));
    }
    ConnectionSettings noServer;
    noServer.driver = Driver::PostgreSQL;
    noServer.host = QStringLiteral("127.0.0.1");
    noServer.port = 1; // nothing listens there
    const struct {
        ConnectionSettings settings;
        QString mentions;
    } cases[] = {
        {folder, dir.path()},
        {notADatabase, QStringLiteral("not a database")},
        {noServer, QStringLiteral("127.0.0.1")},
    };
    for (const auto& c : cases) {
        Database db;
        try {
            db.open(c.settings);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << "opened " << c.mentions.toStdString();
        } catch (const DataError& e) {
            // The place in the Chinese line, the engine's words in the details.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法打开数据库"))) << e.what();
            // The cause may appear in the message or in the details, so either one may name it.
            EXPECT_TRUE(e.message().contains(c.mentions) || e.details().contains(c.mentions))
                << e.what() << " / " << e.details().toStdString();
        }
        // A failed open leaves the Database closed.
        EXPECT_FALSE(db.isOpen());
    }
}

TEST(ConnectionSettings, AliasFileNamesTheDatabase)
{
    // Test mode points QStandardPaths at test locations, so the aliases.ini written here stays
    // apart from the user's real configuration.
    QStandardPaths::setTestModeEnabled(true);
    const QDir configDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    const QString ini = configDir.filePath(QStringLiteral("aliases.ini"));
    // Removing the file first makes the no-file case hold, whatever an earlier run left behind.
    QFile::remove(ini);

    // With no alias file, the settings fall back to SQLite on a file named dbQWMB.sqlite.
    const ConnectionSettings none = ConnectionSettings::fromAlias();
    EXPECT_EQ(none.driver, Driver::SQLite);
    EXPECT_TRUE(none.filePath.endsWith(QStringLiteral("/dbQWMB.sqlite")));

    const struct {
        QStringList lines;
        Driver driver;
        QString pathEnd;   // SQLite
        QString host;      // PostgreSQL
        int port;
        QString database;
    } cases[] = {
        {{QStringLiteral("[brimco]"), QStringLiteral("driver=postgresql"), QStringLiteral("host=db.local"),
          QStringLiteral("port=6543"), QStringLiteral("database=qwmb")},
         Driver::PostgreSQL, {}, QStringLiteral("db.local"), 6543, QStringLiteral("qwmb")},
        {{QStringLiteral("[BRIMCO]"), QStringLiteral("driver=sqlite"), QStringLiteral("path=data/shop.sqlite")},
         Driver::SQLite, QStringLiteral("/data/shop.sqlite"), {}, 0, {}},
        {{QStringLiteral("[other]"), QStringLiteral("driver=postgresql")}, Driver::SQLite,
         QStringLiteral("/dbQWMB.sqlite"), {}, 0, {}},
    };
    // [BRIMCO] answers the lookup of "brimco", so section names match without regard to case. A
    // relative path comes back ending as given. A file with only another section gives the SQLite
    // default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        // mkpath runs on each pass, since the test-mode configuration directory may not exist yet.
        QDir().mkpath(configDir.path());
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.lines.join(QLatin1Char('\n')).toUtf8());
        f.close();
        const ConnectionSettings s = ConnectionSettings::fromAlias(QStringLiteral("brimco"));
        EXPECT_EQ(s.driver, c.driver);
        if (c.driver == Driver::SQLite) {
            EXPECT_TRUE(s.filePath.endsWith(c.pathEnd)) << s.filePath.toStdString();
        } else {
            EXPECT_EQ(s.host, c.host);
            EXPECT_EQ(s.port, c.port);
            EXPECT_EQ(s.database, c.database);
            // The PostgreSQL user and password come back as fixed values, though no case sets
            // them.
            EXPECT_EQ(s.user, QStringLiteral("sa"));
            EXPECT_EQ(s.password, QStringLiteral("qz"));
        }
    }
    QFile::remove(ini);
}

} // namespace
