#pragma once
// Inside of Database, shared with the datasets of this library.
#include "data/database.h"
#include "data/errors.h"
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <functional>
#include <unordered_map>
#include <vector>

typedef struct pg_conn PGconn;

namespace lc {

// The value as it is bound: dates as "yyyy-MM-dd" text, date-times as
// "yyyy-MM-dd hh:mm:ss", booleans as 0/1; everything else unchanged.
QVariant toStorage(const QVariant& v);
// The failure `e` of statement `sql` on `conn`, classified for the user (a
// PostgreSQL connection found closed after it is a lost connection) and
// written to the log.
DatabaseError statementFailure(const QSqlDatabase& conn, const QSqlError& e, const QString& sql = {});
DatabaseError statementFailure(const QSqlDriver* driver, const QSqlError& e, const QString& sql = {});

struct QStringHasher {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

// The most memory SQLite may take for the page caches of all connections of
// the process together (tests and services may open more than one): near it
// a cache reuses its own pages instead of growing.
constexpr qint64 kSqliteHeapLimitBytes = 256LL * 1024 * 1024;

struct Database::Impl {
    QSqlDatabase conn;
    // Prepared statements of the layer's own writes and look-ups, and of the
    // pages of lists, by text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, QStringHasher> cache;
    // Prepared statements of a connection found gone (retireIfGone): let go
    // after the connection, with the cache.
    QList<QSqlQuery> retired;
    QSet<QString> writtenInTx;
    // PostgreSQL: the transaction's savepoint "lc_statement" was made after
    // the last statement that ran (see guardedStatement).
    bool savepointFresh = false;
    // open() succeeded and close() has not been called since (the
    // connection itself may be gone meanwhile).
    bool opened = false;
    // The action (UserAction::current()) in which an attempt to make a lost
    // connection again failed (0 for none), and what the server answered.
    quint64 reconnectFailedIn = 0;
    QString lastReconnectError;
    // The table a statement writes ("" for none), by statement text: the
    // same few statements run again and again, and reading the text is not
    // free.
    QHash<QString, QString> writtenTables;
    QString writtenTable(const QString& sql);

    // PostgreSQL: whether the server has ended this connection while it was
    // idle (a restart, an ended session): it then has said so, or closed
    // the connection, which the client reads without sending anything.
    bool endedByServer() const;
    // The connection is closed, or its client library has found it gone.
    bool gone() const;
};

// Runs `f` so that a failing statement inside a PostgreSQL transaction does
// not spoil the transaction (it goes back to a savepoint made just before
// it); plain call otherwise. Every statement the layer runs on the write
// connection inside a transaction goes through here.
void guardedStatement(Database& db, const std::function<void()>& f);

// A prepared statement let go while its driver lives asks the server to free
// it; on a connection that is gone that only fails, and the driver says so on
// the terminal ("Unable to free statement"). So a statement whose connection
// is found gone is kept (a copy of `query`) until the connection is let go,
// driver first. Nothing is kept while the connection is well.
void retireIfGone(Database& db, const QSqlQuery& query);

// Prepares (once, cached) and runs a statement of the layer itself with
// positional parameters. The caller reads it and calls finish().
QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params);

// After a statement's rows were read (next() gave false, or the rows wanted
// were read): lets the statement go and throws, as the statement's failure,
// an error the engine met while giving its rows (an overflow or malformed
// text in a row far down), which next() tells only by ending the rows early.
void finishRows(QSqlQuery& q, const QSqlDatabase& conn, const QString& sql);

// The client library's connection under a PostgreSQL connection of the
// driver (null for another driver).
PGconn* clientConnection(const QSqlDatabase& conn);

// Whether rows of these column types (as the driver types a result's
// columns) can be read by readRowsAsSent.
bool rowsCanBeSent(const QSqlRecord& record);

// Text of a value read straight from the engine, still in UTF-8, checked to
// decode to exactly the text the driver would give.
struct Utf8Text {
    const char* data = nullptr;   // null: the value is given as a QVariant
    quint32 bytes = 0;
    quint32 units = 0;            // its length in UTF-16
    bool latin1 = false;          // every character below U+0100
};
// Whether text is well formed UTF-8 (each character in its shortest form, no
// surrogates, nothing above U+10FFFF) without U+FFFE or U+FFFF; if so `t`
// describes it. Text that is decodes by the functions below to exactly what
// QString::fromUtf8 makes of it.
bool wellFormedUtf8(const unsigned char* s, quint32 n, Utf8Text& t);
// The text decoded: into `units` characters of one byte (latin1 text), of
// UTF-16 (at any address, in the machine's byte order), or a QString.
void utf8ToLatin1(const Utf8Text& t, char* out);
void utf8ToUtf16(const Utf8Text& t, char* out);
QString utf8ToString(const Utf8Text& t);

// Columns whose text a reader may leave in UTF-8 (`wanted`, by column;
// columns past its end never), and for each column of the row just read,
// the text where it did.
struct RawText {
    std::vector<char> wanted;
    std::vector<Utf8Text> utf8;
};

// Runs a reading statement (positional parameters, bound as toStorage binds
// them) on PostgreSQL through the client library itself, and calls `row` for
// each row as the server sends it, its values in `values` as the driver
// gives them for these column types (see rowsCanBeSent), except text of the
// columns `raw` (may be null) wants, left in UTF-8 there as readSqliteRows
// leaves it. The driver's own prepared statements make the server keep the
// whole result before it sends its first row; here the engine's reading and
// the client's go on together. False, having called `row` for no row, when
// the connection is not PostgreSQL's or a column is of another type. A
// failure throws as a statement's does; the rows given before it stay given.
bool readRowsAsSent(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                    RawText* raw, const std::function<void()>& row);

// The same as readRowsAsSent for SQLite: the statement prepared and stepped
// through the engine's own interface on the driver's connection (its busy
// time-out holds), its values as the driver gives them (whole numbers as
// qlonglong, reals as double, text as QString, blobs as QByteArray, NULL as
// a null QString) except text of the columns `raw` wants, which is left in
// UTF-8 there with a null QVariant in `values`. False, having called `row`
// for no row, for another driver, a driver told to give numbers otherwise,
// several statements or parameters the driver binds otherwise.
bool readSqliteRows(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                    RawText* raw, const std::function<void()>& row);

// Whether the rows of a result with these columns can be read straight by
// readRowsDirectly: on SQLite every column can.
bool rowsCanBeRead(const Database& db, const QSqlRecord& record);
// readRowsAsSent or readSqliteRows, by the connection's driver.
bool readRowsDirectly(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                      RawText* raw, const std::function<void()>& row);

} // namespace lc
