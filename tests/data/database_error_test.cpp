// Failures of the database as the user reads them (a Chinese line, the
// engine's text beside it as the details), and a connection that went away
// being made again.
#include "fixtures.h"

#include "data/errors.h"

#include <QScopeGuard>
#include <functional>
#include <optional>

using namespace lc;
using datatest::DataTest;
using Kind = DatabaseError::Kind;

namespace {

class DatabaseErrorTest : public DataTest {
protected:
    bool sqlite() const { return GetParam() == lctest::Backend::SQLite; }

    // The kind of DatabaseError `f` throws (nothing when it throws none),
    // with its message and the engine's text.
    static std::optional<Kind> failureOf(const std::function<void()>& f, QString* message = nullptr,
                                         QString* details = nullptr)
    {
        try {
            f();
        } catch (const DatabaseError& e) {
            if (message)
                *message = e.message();
            if (details)
                *details = e.details();
            return e.kind();
        }
        return std::nullopt;
    }

    // Goods L000, L001, ...
    void fillGoods(int count)
    {
        Transaction tx;
        for (int i = 0; i < count; ++i)
            addGoods(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("n"), 1);
        tx.commit();
    }

    int goodsCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods")).toInt(); }
};

TEST_P(DatabaseErrorTest, EngineFailuresAreWordedInChinese)
{
    addGoods(QStringLiteral("G1"), QStringLiteral("a"), 1);
    auto other = lctest::openSecond(db());
    const QString insert = QStringLiteral("INSERT INTO dt_goods (ourserial, catavalue) VALUES (?, ?)");
    const struct {
        const char* name;
        bool onSqlite, onPostgres;
        std::function<void()> provoke;
        Kind kind;
        const char* engineSays;   // a part of the engine's text
    } cases[] = {
        {"duplicate key", true, true, [&] { db().execute(insert, {QStringLiteral("G1"), 1}); }, Kind::Duplicate,
         nullptr},
        {"integer out of range", false, true, [&] { db().execute(insert, {QStringLiteral("G2"), qlonglong(1) << 40}); },
         Kind::OutOfRange, "out of range"},
        {"sum overflows", true, false,
         [&] { db().scalar(QStringLiteral("SELECT SUM(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT 1) t")); },
         Kind::OutOfRange, "integer overflow"},
        {"another desk holds the write lock", true, true,
         [&] {
             Transaction held(*other);
             other->execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = 2 WHERE ourserial = 'G1'"));
             if (sqlite()) {
                 db().exec(QStringLiteral("PRAGMA busy_timeout = 0"));
                 Transaction tx(db());
             } else {
                 db().exec(QStringLiteral("SET lock_timeout = '50ms'"));
                 db().execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = 3 WHERE ourserial = 'G1'"));
             }
         },
         Kind::Busy, nullptr},
        {"read-only database", true, true,
         [&] {
             db().exec(sqlite() ? QStringLiteral("PRAGMA query_only = 1")
                                : QStringLiteral("SET default_transaction_read_only = on"));
             db().execute(insert, {QStringLiteral("G3"), 1});
         },
         Kind::ReadOnly, nullptr},
        {"file is full", true, false,
         [&] {
             db().exec(QStringLiteral("PRAGMA max_page_count = 1"));
             db().execute(QStringLiteral("UPDATE dt_goods SET memo = ?"), {QString(20000, QLatin1Char('m'))});
         },
         Kind::DiskFull, "full"},
        {"session ended by the server midway", false, true,
         [&] {
             Transaction tx;
             lctest::endOtherSessions(*other);
             db().execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = 4"));
         },
         Kind::ConnectionLost, "terminating connection"},
    };
    for (const auto& c : cases) {
        if (!(sqlite() ? c.onSqlite : c.onPostgres))
            continue;
        QString message, details;
        EXPECT_EQ(failureOf(c.provoke, &message, &details), c.kind) << c.name;
        // The Chinese line alone; the engine's text is the details.
        EXPECT_EQ(message, DatabaseError::wording(c.kind)) << c.name;
        EXPECT_FALSE(details.isEmpty()) << c.name << ": the engine's text";
        if (c.engineSays) {
            EXPECT_TRUE(details.contains(QLatin1String(c.engineSays), Qt::CaseInsensitive)) << details.toStdString();
        }
        // Each case leaves the connection as it found it.
        db().exec(sqlite() ? QStringLiteral("PRAGMA query_only = 0") : QStringLiteral("RESET ALL"));
    }
    // Nothing of the refused writes was stored; the connection goes on.
    EXPECT_EQ(goodsCount(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT GoodsNum FROM dt_goods")).toDouble(), 1.0);
}

// The server ends the session while a save is in flight: the save fails as a
// lost connection and is rolled back, the next action opens the connection
// again, and a list half read reads on from its place.
TEST_P(DatabaseErrorTest, LostConnectionIsMadeAgainAtTheNextAction)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    fillGoods(300);
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT * FROM dt_goods ORDER BY ourserial"));
    list.open();
    ASSERT_LT(list.rowCount(), 300) << "the list is read a part at a time";
    auto other = lctest::openSecond(db());

    EXPECT_EQ(failureOf([&] {
                  Transaction tx;
                  addGoods(QStringLiteral("X1"), QStringLiteral("n"), 1);
                  lctest::endOtherSessions(*other);
                  addGoods(QStringLiteral("X2"), QStringLiteral("n"), 1);
                  tx.commit();
              }),
              Kind::ConnectionLost);
    EXPECT_FALSE(db().inTransaction());
    // The next action goes on, on a new connection; the save in flight left nothing.
    EXPECT_EQ(goodsCount(), 300);
    EXPECT_EQ(list.recordCount(), 300);
    EXPECT_EQ(list.fieldByName(QStringLiteral("ourserial"))->asString(), QStringLiteral("L000"));
    addGoods(QStringLiteral("X1"), QStringLiteral("n"), 1);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods WHERE ourserial LIKE 'X%'")).toInt(), 1);
}

// The server ends the session of a desk that is idle (a restart, a session
// ended by an administrator): before its next statement the desk finds the
// connection gone and makes it again unnoticed, since nothing of it had been
// sent. A half-read list reads on from its place, and saves go on.
TEST_P(DatabaseErrorTest, IdleDeskGoesOnAfterTheServerEndedItsSession)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    fillGoods(300);
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT * FROM dt_goods"));
    list.open();
    ASSERT_LT(list.rowCount(), 300) << "the list is read a part at a time";
    auto other = lctest::openSecond(db());
    lctest::endOtherSessions(*other);
    EXPECT_EQ(failureOf([&] { list.fetchAll(); }), std::nullopt);
    EXPECT_EQ(list.recordCount(), 300);
    lctest::endOtherSessions(*other);
    EXPECT_EQ(failureOf([&] { addGoods(QStringLiteral("X1"), QStringLiteral("n"), 1); }), std::nullopt);
    lctest::endOtherSessions(*other);
    EXPECT_EQ(failureOf([&] {
                  Transaction tx;
                  addGoods(QStringLiteral("X2"), QStringLiteral("n"), 1);
                  tx.commit();
              }),
              std::nullopt);
    list.refresh();
    EXPECT_EQ(list.recordCount(), 302);
}

// A list whose reading on fails (the server down) keeps the rows it has and
// its place, and says it may have more; once the server is back the next
// read goes on from there, each row once and in order.
TEST_P(DatabaseErrorTest, ListWhoseReadingOnFailedGoesOnFromItsPlace)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    fillGoods(300);
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT * FROM dt_goods ORDER BY ourserial"));
    list.open();
    list.fetchMore(100);
    const int held = list.rowCount();
    ASSERT_LT(held, 300);
    auto other = lctest::openSecond(db());
    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    EXPECT_EQ(failureOf([&] { list.fetchAll(); }), Kind::ConnectionLost);
    EXPECT_EQ(list.rowCount(), held);
    EXPECT_TRUE(list.canFetchMore());
    lctest::refuseConnections(db(), false);
    EXPECT_EQ(failureOf([&] { list.fetchAll(); }), std::nullopt);
    ASSERT_EQ(list.rowCount(), 300);
    const int f = list.fieldByName(QStringLiteral("ourserial"))->index();
    for (int r = 0; r < 300; ++r)
        EXPECT_EQ(list.textAt(r, f), QStringLiteral("L%1").arg(r, 3, 10, QLatin1Char('0')));
}

// While the database refuses connections, an action whose attempt to
// connect again was refused fails its later statements at once, without
// asking the server again (even once the server takes connections again);
// the next action asks again at once and goes on.
TEST_P(DatabaseErrorTest, RefusedAttemptIsNotRepeatedWithinTheActionOnly)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    auto other = lctest::openSecond(db());
    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    {
        const UserAction action;
        QString refused;
        EXPECT_EQ(failureOf([&] { goodsCount(); }, nullptr, &refused), Kind::ConnectionLost);
        EXPECT_TRUE(refused.contains(QLatin1String("not currently accepting connections"))) << refused.toStdString();
        lctest::refuseConnections(db(), false);
        {
            const UserAction inner;   // a handler called by the action's own
            EXPECT_EQ(failureOf([&] { goodsCount(); }), Kind::ConnectionLost);
        }
        EXPECT_EQ(failureOf([&] { goodsCount(); }), Kind::ConnectionLost);
    }
    {
        const UserAction next;
        EXPECT_EQ(failureOf([&] { EXPECT_EQ(goodsCount(), 0); }), std::nullopt);
    }
    // Outside every action each statement is one: nothing is remembered.
    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    EXPECT_EQ(failureOf([&] { goodsCount(); }), Kind::ConnectionLost);
    lctest::refuseConnections(db(), false);
    EXPECT_EQ(failureOf([&] { EXPECT_EQ(goodsCount(), 0); }), std::nullopt);
}

// Statements prepared on a connection the server has ended are let go
// without asking the server to free them: making the connection again, or
// closing it, says nothing about them.
TEST_P(DatabaseErrorTest, StatementsOfAConnectionThatIsGoneAreLetGoQuietly)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite reads a file";
    fillGoods(3);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg)
            warnings << m;
    });
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    auto other = lctest::openSecond(db());
    for (const bool closeIt : {false, true}) {
        SCOPED_TRACE(closeIt);
        for (int i = 0; i < 3; ++i)   // statements of the layer, prepared and kept
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_goods WHERE ourserial > ?"),
                        {QStringLiteral("L%1").arg(i)});
        lctest::endOtherSessions(*other);
        if (closeIt)
            db().close();
        else
            EXPECT_EQ(goodsCount(), 3);
    }
    EXPECT_TRUE(warnings.filter(QStringLiteral("free statement")).isEmpty()) << warnings.join(" | ").toStdString();
}

LC_BOTH_BACKENDS(DatabaseErrorTest);

} // namespace
