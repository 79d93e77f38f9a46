#pragma once
// Inside of Database, shared with the datasets of this library.
#include "data/database.h"
#include "data/errors.h"
#include <QSet>
#include <QSqlError>
#include <functional>
#include <unordered_map>

namespace lc {

// The value as it is bound: dates as "yyyy-MM-dd" text, date-times as
// "yyyy-MM-dd hh:mm:ss", booleans as 0/1; everything else unchanged.
QVariant toStorage(const QVariant& v);
// The engine's own message, else Qt's.
QString errorText(const QSqlError& e);

struct QStringHasher {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

struct Database::Impl {
    QSqlDatabase conn;
    // SQLite files: read-only connections for results read a part at a time.
    // Each carries at most one unfinished statement, because a statement
    // left open keeps its connection's read snapshot: a second statement on
    // that connection would see old data, and a write on it could fail.
    struct Reader {
        QString name;
        QSqlDatabase db;
        bool busy = false;
    };
    std::vector<Reader> readers;
    bool readersFailed = false;
    // Prepared statements of the layer's own writes and look-ups, by text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, QStringHasher> cache;
    QSet<QString> writtenInTx;

    // A free read-only connection for a cursor that may stay open, marked
    // busy until releaseReader(); -1 when the write connection must serve
    // (PostgreSQL, a transaction, a database in memory, too many cursors).
    int acquireReader(Database& db);
    void releaseReader(int index);
    QSqlDatabase reader(int index) const { return readers[size_t(index)].db; }
    void closeReaders();
};

// Runs `f` so that a failing statement inside a PostgreSQL transaction does
// not spoil the transaction (a savepoint around it); plain call otherwise.
void guardedStatement(Database& db, const std::function<void()>& f);

// Prepares (once, cached) and runs a statement of the layer itself with
// positional parameters. The caller reads it and calls finish().
QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params);

} // namespace lc
