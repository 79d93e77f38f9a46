#pragma once
// The connection to the one database. The program has one process-wide
// connection (Database::instance()); tests and services may open more to act
// as another user.
#include "data/dialect.h"
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <memory>

namespace lc {

struct ConnectionSettings {
    Driver driver = Driver::SQLite;
    QString filePath;           // SQLite
    QString host = "127.0.0.1"; // PostgreSQL
    int port = 5432;
    QString database = "dbqwmb";
    QString user = "sa";
    QString password = "qz";

    // The settings an alias names: the INI file `aliases.ini` in the user's
    // configuration folder maps [brimco] to driver=sqlite + path=..., or
    // driver=postgresql + host/port/database. Without the file (or the
    // section) the alias means the SQLite file dbQWMB.sqlite in the user's
    // data folder.
    static ConnectionSettings fromAlias(const QString& alias = QStringLiteral("brimco"));
};

// One action of the user: a handler, one scroll or key press of a grid. It
// bounds how long a connection that could not be made again is given up on:
// within the action every later statement fails at once (no second wait for
// the server, and the user is told once); the next action tries again at
// once. Scopes nest; the outermost one is the action. Outside every action
// each statement is an action of its own. For the thread that makes it.
class UserAction {
public:
    UserAction();
    ~UserAction();
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

    // The number of the action under way (counting from 1), 0 when none.
    static quint64 current();

    // Held while a window runs modally from inside an action: what the
    // user does in it are actions of their own. The action around it goes
    // on when it ends.
    class Apart {
    public:
        Apart();
        ~Apart();
        Apart(const Apart&) = delete;
        Apart& operator=(const Apart&) = delete;

    private:
        int m_depth;
        quint64 m_serial;
    };
};

// Held while a view paints what is held: a statement that would first have
// to make a lost connection again fails at once instead (a DatabaseError,
// connection lost), so a paint never connects nor waits for the server; the
// user's next action makes the connection again. Scopes nest. For the
// thread that makes it.
class NoConnecting {
public:
    NoConnecting();
    ~NoConnecting();
    NoConnecting(const NoConnecting&) = delete;
    NoConnecting& operator=(const NoConnecting&) = delete;
    // Whether a statement failed within this scope for want of the connection.
    bool refused() const;

private:
    quint64 m_refusedBefore;
};

class Database;
// Internal (see database_p.h).
void guardedStatement(Database& db, const std::function<void()>& f);
// Internal: runs one of the data layer's own statements through a cached
// prepared query (read it, then call finish()).
QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params);
std::unique_ptr<QSqlQuery> runOnce(Database& db, const QString& sql, const QVariantList& params);
// Internal (see database_p.h).
void retireIfGone(Database& db, const QSqlQuery& query);

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // The process-wide connection every dataset uses unless told otherwise.
    static Database& instance();

    // Opens the connection; on an empty database creates the whole schema and
    // its seed rows in one transaction. On a database that has the tables,
    // only tables and columns added to the schema since are created (a new
    // table with its seeds), and then, each on its own outside any
    // transaction, the plain indexes added since; nothing else is changed.
    // Desks opening at the same moment take turns and all start. Throws
    // DataError naming the cause when the database cannot be reached or
    // used. SQLite runs in WAL mode, synchronous=NORMAL, foreign keys off,
    // 5 s busy timeout.
    void open(const ConnectionSettings& settings);
    void close();
    // Whether the connection is open: false also for a PostgreSQL connection
    // found gone (the server restarted or ended the session).
    bool isOpen() const;
    // Every statement first checks the connection: one found gone is made
    // again, unless a transaction was begun on it, which fails until it is
    // rolled back. An attempt that failed is not made again within the same
    // UserAction: the action's later statements fail at once; the next
    // action tries again. Throws DatabaseError (connection lost) when it
    // cannot be made, DataError when the database was never opened.
    void ensureConnected();

    const ConnectionSettings& settings() const { return m_settings; }
    Driver driver() const { return m_settings.driver; }
    const Dialect& dialect() const { return m_dialect; }
    QSqlDatabase connection() const;

    // Runs a statement with bound parameters (named ":x" or positional "?"):
    // throws DatabaseError (a Chinese line saying what happened, the driver's
    // text as its details) on failure. A write statement
    // emits tableChanged for the table it names. Returns the active query
    // (for a SELECT, positioned before the first row; forward-only on
    // SQLite). Read it to the end (or let it go) before writing again: on
    // SQLite an unfinished SELECT keeps its read snapshot, and a write after
    // another user's commit could then fail. The "dbo." owner prefix before
    // table names is accepted and ignored.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    QSqlQuery exec(const QString& sql, const QVariantMap& params);
    // First column of the first row, or an invalid QVariant when there is no
    // row or the value is NULL.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Rows affected by a write statement.
    int execute(const QString& sql, const QVariantList& params = {});

    bool tableExists(const QString& table);

    // Transaction depth bookkeeping; use the scoped Transaction class.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_txDepth > 0; }
    // How many outermost transactions were begun (or tried) on the
    // connection so far: the saves. A failure after a save was begun is
    // that save's failure (see showFailure in ui/exception_handler.h).
    quint64 transactionsBegun() const { return m_txBegun; }

    // Tells every listener that a table was written (lower-case name).
    void notifyTableChanged(const QString& table);

signals:
    void tableChanged(const QString& table);
    // Sent by close() before the connection goes: open datasets close.
    void closing();

private:
    friend class Dataset;
    friend QSqlQuery& runPrepared(Database&, const QString&, const QVariantList&);
    friend std::unique_ptr<QSqlQuery> runOnce(Database&, const QString&, const QVariantList&);
    friend void guardedStatement(Database&, const std::function<void()>&);
    friend void retireIfGone(Database&, const QSqlQuery&);
    struct Impl;
    std::unique_ptr<Impl> d;
    void ensureSchema();
    void closeConnections();
    // Opens a PostgreSQL connection named `name` on the settings (removed
    // again when it fails).
    QSqlDatabase connectPostgres(const QString& name);
    // Lets the connection go, and the prepared statements with it, without
    // a word to the server (it may be gone).
    void dropConnection();
    QString m_name;
    ConnectionSettings m_settings;
    Dialect m_dialect{Driver::SQLite};
    int m_txDepth = 0;
    bool m_txFailed = false;
    quint64 m_txBegun = 0;
};

// Scoped transaction: commits only when commit() is called, rolls back when
// destroyed without it. Nested use joins the outer transaction (only the
// outermost commit/rollback reaches the database; an inner rollback makes the
// outer commit fail). SQLite starts with BEGIN IMMEDIATE.
//
// No message box, question or other dialog is shown while a transaction is
// open: the transaction ends (committed or rolled back) first. On SQLite an
// open transaction holds the write lock, and every other desk's save waits
// on it and then fails as busy; on PostgreSQL the session sits idle in its
// transaction, holding its row locks, until the box is closed. So the
// Transaction lives inside the try block whose catch shows the failure. The
// tests' scripted dialogs fail any test that shows one inside a transaction.
class Transaction {
public:
    explicit Transaction(Database& db = Database::instance());
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace lc
