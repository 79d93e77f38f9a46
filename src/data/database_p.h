#pragma once
// Inside of Database, shared with the datasets of this library.
#include "data/database.h"
#include "data/errors.h"
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <functional>
#include <optional>
#include <unordered_map>

class QTimer;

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

// How long a statement must go unused before it is given back.
constexpr qint64 kSnapshotIdleMs = 500;
// How long an SQLite read connection other than the first must go unused
// before it is closed (with it goes its page cache).
constexpr qint64 kReaderIdleMs = 2000;
// The most memory SQLite may take for the page caches of all connections of
// the process together: near it a cache reuses its own pages instead of
// growing. Each connection's own cache may grow to 64 MB (the index walk of
// a large list's first page, sorting); up to 32 read connections and the
// write connection would otherwise hold about 2 GB.
constexpr qint64 kSqliteHeapLimitBytes = 256LL * 1024 * 1024;

// The holder of an unfinished statement on a read connection. While the
// statement is open its connection keeps a read snapshot, and SQLite cannot
// start its write-ahead log again: the log grows with every write and writes
// get slower. A holder that has not used its statement for a while gives it
// back (and re-runs it when more rows are wanted).
class SnapshotHolder {
public:
    virtual ~SnapshotHolder() = default;
    // Called after this process committed a write and from time to time while
    // the event loop runs; `nowMs` is Database::Impl::clock's time.
    virtual void releaseIfIdle(qint64 nowMs) = 0;
    // Gives the statement back now, whatever its age.
    virtual void release() = 0;
};

struct Database::Impl {
    QSqlDatabase conn;
    // SQLite files: read-only connections for results read a part at a time.
    // Each carries at most one unfinished statement, because a statement
    // left open keeps its connection's read snapshot: a second statement on
    // that connection would see old data, and a write on it could fail.
    // On SQLite the first read connection stays open; the others are closed
    // after kReaderIdleMs unused and opened again when wanted.
    struct Reader {
        QString name;
        QSqlDatabase db;
        bool busy = false;
        qint64 idleSinceMs = 0;   // SQLite: when it was last given back
        bool declared = false;   // PostgreSQL: its cursor exists
        SnapshotHolder* holder = nullptr;
    };
    std::vector<Reader> readers;
    bool readersFailed = false;
    // PostgreSQL: one read connection for every list. Each open list holds a
    // server-side cursor on it, all inside one read-only transaction that
    // lasts while any cursor is open (a cursor lives only in a transaction).
    // The transaction reads committed data: every cursor declared sees the
    // rows committed before it, this desk's own later saves included, so a
    // refresh that declares its cursor again sees them.
    QString pgReaderName;
    QSqlDatabase pgReader;
    int pgCursors = 0;
    QHash<QString, QList<quint32>> paramTypes;   // a cursor statement's parameter types, by its text
    // Prepared statements of the layer's own writes and look-ups, by text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, QStringHasher> cache;
    QSet<QString> writtenInTx;
    // PostgreSQL: the transaction's savepoint "lc_statement" was made after
    // the last statement that ran (see guardedStatement).
    bool savepointFresh = false;
    // The last failed attempt to make a lost connection again (clock time,
    // -1 for none) and what the server answered.
    qint64 lastReconnectFailMs = -1;
    QString lastReconnectError;
    // The shared read connection was found gone: the write connection is
    // looked at before the next statement.
    bool writeSuspect = false;
    // The table a statement writes ("" for none), by statement text: the
    // same few statements run again and again, and reading the text is not
    // free.
    QHash<QString, QString> writtenTables;
    QString writtenTable(const QString& sql);

    // A free read-only connection for a cursor that may stay open (on
    // PostgreSQL a cursor slot of the shared read connection, its transaction
    // begun), marked busy until releaseReader(); -1 when the write connection
    // must serve (a database in memory, too many cursors, a read connection
    // that cannot be opened, and a transaction unless `inTransaction` allows
    // it: a new result in a transaction must see the transaction's own rows).
    int acquireReader(Database& db, SnapshotHolder* holder, bool inTransaction = false);
    void releaseReader(int index);
    QSqlDatabase reader(int index) const { return readers[size_t(index)].db; }
    void closeReaders();
    // SQLite: closes the read connections (but the first) that have gone
    // unused for kReaderIdleMs by `nowMs`; whether any other stays open idle.
    bool closeIdleReaders(qint64 nowMs);
    bool pgReading(int index) const { return index >= 0 && !pgReaderName.isEmpty() && readers[size_t(index)].db.driverName() == QLatin1String("QPSQL"); }
    // PostgreSQL: declares the cursor of reader `index` for `sql` (its "?"
    // parameters bound by the server, never written into the text) and moves
    // it past its first `skip` rows. False when the statement cannot be a
    // cursor (it does not start as a query, or its marks do not match the
    // parameters); throws DataError with the server's text when it fails.
    bool declareCursor(int index, const QString& sql, const QVariantList& params, qint64 skip);
    // The statement with its "?" parameters numbered ($1, $2, ...) for the
    // server; quoted text, quoted names and comments are left as they are.
    // Empty when the marks found are not `count`.
    static QString numberedParameters(const QString& sql, qsizetype count);
    // The name of reader `index`'s cursor.
    static QString cursorName(int index) { return QStringLiteral("lc_cur%1").arg(index); }
    // A statement failed on the shared read connection: its transaction is
    // spoilt, so every other cursor on it is given back now (each runs its
    // statement again when read on) and the transaction ends.
    void readerFailed(SnapshotHolder* except);
    // Before a statement that locks whole tables (DDL, TRUNCATE, LOCK, ...):
    // the read transaction's locks would make it wait for the lists of this
    // very desk, so every cursor is given back first.
    void yieldReadersTo(const QString& sql)
    {
        if (pgCursors > 0 && locksTables(sql))
            readerFailed(nullptr);
    }
    static bool locksTables(const QString& sql);

    // Idle statements on read connections: checked after each write this
    // process commits, and by a timer while any is open (in a thread with an
    // event loop).
    QElapsedTimer clock;
    QTimer* idleTimer = nullptr;
    qint64 nowMs();
    void releaseIdleSnapshots();
    void watchSnapshots(Database& db);
};

// Runs `f` so that a failing statement inside a PostgreSQL transaction does
// not spoil the transaction (it goes back to a savepoint made just before
// it); plain call otherwise. Every statement the layer runs on the write
// connection inside a transaction goes through here.
void guardedStatement(Database& db, const std::function<void()>& f);

// Prepares (once, cached) and runs a statement of the layer itself with
// positional parameters. The caller reads it and calls finish().
QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params);

} // namespace lc
