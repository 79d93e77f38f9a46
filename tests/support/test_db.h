#pragma once
// Fresh databases for tests: SQLite in a temporary file, or the PostgreSQL
// server that scripts/test starts (LC_PG_HOST / LC_PG_PORT; new databases are
// created from its database dbqwmb as role sa / qz). Each test gets an empty
// database with the whole schema.
#include "data/database.h"
#include "qt_printers.h"
#include <gtest/gtest.h>
#include <memory>

namespace lctest {

enum class Backend { SQLite, PostgreSQL };

bool postgresConfigured();
std::string backendName(Backend b);

// Settings of a fresh, empty database of the backend: a new temporary SQLite
// file, or a new database created on the test server (tests run in parallel
// processes, so each gets a database of its own; DbTest drops it again at
// TearDown). Every call makes a new empty database.
lc::ConnectionSettings freshDatabase(Backend b);

// Opens `db` (default: the process-wide connection) on a fresh database; the
// schema registered in lc::Schema::global() is created by the open.
void openFresh(Backend b, lc::Database& db = lc::Database::instance());

// Runs `sql` on the PostgreSQL test server's own database (statements about
// the test databases themselves); DataError when it fails.
void adminExec(const QString& sql);

// A driver connection named `name` to the PostgreSQL database of `settings`,
// not opened yet, without anything the program adds (for a thread of a test,
// or the server's own database).
QSqlDatabase plainConnection(const lc::ConnectionSettings& settings, const QString& name);

// A second connection to the database `db` is open on (another user).
std::unique_ptr<lc::Database> openSecond(lc::Database& db = lc::Database::instance());

// Makes `db` refuse every `event` (INSERT, UPDATE, DELETE) on `table` with
// the engine message `text`, as a trigger would that guards the table.
void refuseWrites(lc::Database& db, const QString& table, const QString& event, const QString& text);

// PostgreSQL: with `on`, every `event` (INSERT, UPDATE, DELETE) on `table`
// ends the session that makes it, in the middle of its statement: the
// connection is lost midway through the action. Without, that stops again.
void loseConnectionOn(lc::Database& db, const QString& table, const QString& event, bool on = true);

// PostgreSQL: ends, through `other`, every other session on its database
// (every connection of this desk), as a restart of the server does, and
// waits until they are gone.
void endOtherSessions(lc::Database& other);

// PostgreSQL: the database `db` is open on refuses every new connection (as
// a server that is down does), or takes them again. An attempt to connect
// again that was refused is not repeated within the same lc::UserAction.
void refuseConnections(lc::Database& db, bool refuse);

// Fixture for tests that run on both drivers: SetUp opens the process-wide
// connection on a fresh database (PostgreSQL skipped when not configured),
// TearDown closes it. Subclasses may override prepareSchema() to register
// their tables before the open.
class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void prepareSchema() {}
    lc::Database& db() { return lc::Database::instance(); }
};

// The same on SQLite only (window tests).
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void prepareSchema() {}
    lc::Database& db() { return lc::Database::instance(); }
};

} // namespace lctest

// Runs a DbTest-derived suite on both drivers.
#define LC_BOTH_BACKENDS(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                        \
                             ::testing::Values(::lctest::Backend::SQLite,            \
                                               ::lctest::Backend::PostgreSQL),       \
                             [](const auto& info) { return ::lctest::backendName(info.param); })
