/*
 * Creates and disposes of the empty databases that test fixtures open. On SQLite it is a numbered
 * file in one temporary folder per process. On PostgreSQL it is a database created on the test
 * server through a shared admin connection, and its name is remembered so TearDown can drop it.
 * Other helpers install triggers that make writes fail or end the session, or switch whether the
 * server accepts connections, so tests can simulate engine errors and a lost server. Fixtures call
 * prepareSchema before openFresh so that the open creates the registered schema.
 */
#include "test_db.h"

#include "data/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

namespace lctest {

namespace {

// Incremented by each freshDatabase call, so file and database names never repeat within one
// process.
int g_counter = 0;
QStringList g_pgDatabases;   // made by this process, dropped at TearDown

// A function-local static: the folder is made on first use and removed, with its SQLite files,
// when the process exits.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

lc::ConnectionSettings serverSettings()
{
    lc::ConnectionSettings s;
    s.driver = lc::Driver::PostgreSQL;
    s.host = qEnvironmentVariable("LC_PG_HOST", QStringLiteral("127.0.0.1"));
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("LC_PG_PORT", &ok);
    // An unset or non-numeric LC_PG_PORT falls back to 5432.
    s.port = ok ? port : 5432;
    s.database = QStringLiteral("dbqwmb");
    s.user = QStringLiteral("sa");
    s.password = QStringLiteral("qz");
    return s;
}

} // namespace

QSqlDatabase plainConnection(const lc::ConnectionSettings& s, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    return db;
}

namespace {

// A connection to the server's own database, for CREATE / DROP DATABASE.
QSqlDatabase adminConnection()
{
    const QString name = QStringLiteral("lctest_admin");
    // The named admin connection is reused across calls; if it cannot be reopened, a new one is
    // registered under the same name.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() || db.open())
            return db;
    }
    QSqlDatabase db = plainConnection(serverSettings(), name);
    if (!db.open())
        throw lc::DataError(QStringLiteral("Cannot reach the test server: ") + db.lastError().text());
    return db;
}

} // namespace

void adminExec(const QString& sql)
{
    QSqlQuery q(adminConnection());
    if (!q.exec(sql))
        throw lc::DataError(sql + QStringLiteral(": ") + q.lastError().text());
}

namespace {

void dropPgDatabases()
{
    // The list is emptied before any drop runs, so a database is dropped at most once even if this
    // runs again.
    const QStringList names = std::exchange(g_pgDatabases, {});
    for (const QString& n : names) {
        try {
            // WITH (FORCE) ends sessions still connected, such as one from openSecond, on which a
            // plain DROP DATABASE would fail.
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(n));
        } catch (const lc::DataError&) {
            // A leftover database on a throw-away server does no harm.
        }
    }
}

} // namespace

bool postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("LC_PG_HOST");
}

std::string backendName(Backend b)
{
    return b == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

lc::ConnectionSettings freshDatabase(Backend b)
{
    ++g_counter;
    if (b == Backend::SQLite) {
        lc::ConnectionSettings s;
        s.driver = lc::Driver::SQLite;
        s.filePath = tempDir().filePath(
            QStringLiteral("test_%1_%2.sqlite").arg(QCoreApplication::applicationPid()).arg(g_counter));
        return s;
    }
    lc::ConnectionSettings s = serverSettings();
    // Process id, counter and the time modulo 10^9 keep names apart between parallel processes and
    // between runs on a server that kept old databases, e.g. lc_t_4121_3_123456789.
    s.database = QStringLiteral("lc_t_%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(g_counter)
                     .arg(QDateTime::currentMSecsSinceEpoch() % 1000000000);
    adminExec(QStringLiteral("CREATE DATABASE %1 OWNER sa").arg(s.database));
    g_pgDatabases << s.database;
    return s;
}

void openFresh(Backend b, lc::Database& db)
{
    db.open(freshDatabase(b));
}

std::unique_ptr<lc::Database> openSecond(lc::Database& db)
{
    auto second = std::make_unique<lc::Database>();
    second->open(db.settings());
    return second;
}

void refuseWrites(lc::Database& db, const QString& table, const QString& event, const QString& text)
{
    // Lower-cased because PostgreSQL folds unquoted names; table goodsdetail with event UPDATE
    // gives refuse_goodsdetail_update.
    const QString name = QStringLiteral("refuse_%1_%2").arg(table, event).toLower();
    if (db.driver() == lc::Driver::PostgreSQL) {
        db.execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                       .arg(name, text));
        db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                       .arg(name, event, table));
    } else {
        // SQLite triggers fire per row by default and can RAISE directly; PostgreSQL needs a
        // trigger function.
        db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                       .arg(name, event, table, text));
    }
}

void loseConnectionOn(lc::Database& db, const QString& table, const QString& event, bool on)
{
    // Uses the same name rule as refuseWrites, so a call with on false drops exactly the trigger
    // and function that an earlier call with on true created; the two calls must pair.
    const QString name = QStringLiteral("lose_%1_%2").arg(table, event).toLower();
    if (!on) {
        db.execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        db.execute(QStringLiteral("DROP FUNCTION %1()").arg(name));
        return;
    }
    // The session ends itself: the statement that fired the trigger, and the
    // transaction around it, are lost midway.
    db.execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NEW; END $$")
                   .arg(name));
    db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

void endOtherSessions(lc::Database& other)
{
    // COUNT makes pg_terminate_backend run for every matching row; its 5000 ms timeout makes each
    // call wait for that session to end.
    other.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

void refuseConnections(lc::Database& db, bool refuse)
{
    // A database cannot refuse connections from inside itself.
    adminExec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                  .arg(db.settings().database, refuse ? QStringLiteral("false") : QStringLiteral("true")));
}

void DbTest::SetUp()
{
    // Without a configured server, the PostgreSQL instance is reported as skipped rather than
    // failed.
    if (GetParam() == Backend::PostgreSQL && !postgresConfigured())
        GTEST_SKIP() << "PostgreSQL is not configured (LC_PG_HOST)";
    prepareSchema();
    openFresh(GetParam());
}

void DbTest::TearDown()
{
    db().close();
    // Drops every server database created since the previous TearDown, including any that the test
    // itself created through freshDatabase.
    dropPgDatabases();
}

void SqliteTest::SetUp()
{
    prepareSchema();
    openFresh(Backend::SQLite);
}

void SqliteTest::TearDown()
{
    // No drop is needed here because the SQLite files live in the process's temporary folder.
    db().close();
}

} // namespace lctest
