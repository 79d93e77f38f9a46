#include "data/database.h"

#include "data/database_p.h"
#include "data/schema.h"
#include "data/sql_text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <libpq-fe.h>
#include <poll.h>

namespace lc {

// ---------------------------------------------------------------- helpers

QVariant toStorage(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) : QVariant();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

DatabaseError statementFailure(const QSqlDriver* driver, const QSqlError& e, const QString& sql)
{
    // A PostgreSQL connection that went away reads as closed after the
    // statement that found it out.
    const bool lost = driver && driver->dbmsType() == QSqlDriver::PostgreSQL && !driver->isOpen();
    return DatabaseError::fromSql(e, lost, sql);
}

DatabaseError statementFailure(const QSqlDatabase& conn, const QSqlError& e, const QString& sql)
{
    return statementFailure(conn.driver(), e, sql);
}

namespace {

// Connections may be made in several threads at once (each uses its own).
std::atomic<int> g_connectionCounter{0};

// How the client library talks to the server. A server that vanishes from
// the network (switched off, a cable pulled) sends nothing more, not even a
// refusal, and without these the operating system would retry a statement
// for many minutes. Now:
// - making a connection gives up after 5 s;
// - a statement sent that the server's machine does not acknowledge within
//   10 s ends the connection (tcp_user_timeout, in ms);
// - while a statement waits for its answer, or the connection is idle, the
//   other machine is asked after 5 s of silence and then every 2 s; when no
//   answer has come for 10 s the connection ends (keepalives; the user
//   time-out bounds the probes as well).
// Either way the statement fails as a lost connection after about 10-12 s,
// and the next action makes the connection again. A server machine that
// still answers for its network while its database processes are stopped
// cannot be told from a slow one: a desk then waits until it answers.
const QString kPostgresOptions = QStringLiteral(
    "connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
    "tcp_user_timeout=10000");

// The user's action under way on this thread: how deep its scopes nest, and
// its number (0 outside every action).
thread_local int t_actionDepth = 0;
thread_local quint64 t_actionSerial = 0;
thread_local quint64 t_lastAction = 0;
// How deep NoConnecting scopes nest on this thread, and how many statements
// they have failed for want of the connection.
thread_local int t_noConnecting = 0;
thread_local quint64 t_connectingRefused = 0;

void execOrThrow(const QSqlDatabase& conn, const QString& sql)
{
    QSqlQuery q(conn);
    if (!q.exec(sql))
        throw statementFailure(conn, q.lastError(), sql);
}

bool isDdl(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toLower();
    return head.startsWith(QLatin1String("create")) || head.startsWith(QLatin1String("alter"))
        || head.startsWith(QLatin1String("drop"));
}

} // namespace

QString Database::Impl::writtenTable(const QString& sql)
{
    const auto it = writtenTables.constFind(sql);
    if (it != writtenTables.constEnd())
        return it.value();
    if (writtenTables.size() >= 512)
        writtenTables.clear();
    const QString table = sqltext::writtenTable(sql);
    writtenTables.insert(sql, table);
    return table;
}

PGconn* clientConnection(const QSqlDatabase& conn)
{
    const QVariant handle = conn.driver() ? conn.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

bool Database::Impl::gone() const
{
    if (!conn.isOpen())
        return true;
    PGconn* pg = clientConnection(conn);
    return pg && PQstatus(pg) != CONNECTION_OK;
}

bool Database::Impl::endedByServer() const
{
    PGconn* pg = clientConnection(conn);
    if (!pg)
        return false;
    if (PQstatus(pg) != CONNECTION_OK)
        return true;
    // Nothing is expected from an idle connection: something to read is the
    // server's farewell, and the end of the connection follows it.
    pollfd p{PQsocket(pg), POLLIN, 0};
    if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
        return false;
    for (int wait : {100, 0}) {
        if (!PQconsumeInput(pg) || PQstatus(pg) != CONNECTION_OK)
            return true;
        if (wait == 0 || ::poll(&p, 1, wait) <= 0)
            break;
    }
    return PQstatus(pg) != CONNECTION_OK;
}

// ---------------------------------------------------------------- UserAction

UserAction::UserAction()
{
    if (t_actionDepth++ == 0)
        t_actionSerial = ++t_lastAction;
}

UserAction::~UserAction()
{
    if (--t_actionDepth == 0)
        t_actionSerial = 0;
}

quint64 UserAction::current()
{
    return t_actionSerial;
}

NoConnecting::NoConnecting() : m_refusedBefore(t_connectingRefused)
{
    ++t_noConnecting;
}

bool NoConnecting::refused() const
{
    return t_connectingRefused != m_refusedBefore;
}

NoConnecting::~NoConnecting()
{
    --t_noConnecting;
}

UserAction::Apart::Apart() : m_depth(t_actionDepth), m_serial(t_actionSerial)
{
    t_actionDepth = 0;
    t_actionSerial = 0;
}

UserAction::Apart::~Apart()
{
    t_actionDepth = m_depth;
    t_actionSerial = m_serial;
}

void guardedStatement(Database& db, const std::function<void()>& f)
{
    if (db.driver() != Driver::PostgreSQL || !db.inTransaction()) {
        f();
        return;
    }
    // The savepoint marks the state just before the statement. One made
    // earlier that no statement has run after serves as it is (the one
    // BEGIN makes, or one a failed statement went back to); otherwise the
    // last one is let go and a new one made, in one round trip.
    const QSqlDatabase conn = db.connection();
    Database::Impl& d = *db.d;
    if (!d.savepointFresh)
        execOrThrow(conn, QStringLiteral("RELEASE SAVEPOINT lc_statement; SAVEPOINT lc_statement"));
    d.savepointFresh = false;
    try {
        f();
    } catch (...) {
        // On a connection that is gone the transaction went with it: nothing
        // is sent (the driver would only complain that it is not open).
        d.savepointFresh = false;
        if (!d.gone()) {
            QSqlQuery q(conn);
            d.savepointFresh = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT lc_statement"));
        }
        throw;
    }
}

void retireIfGone(Database& db, const QSqlQuery& query)
{
    if (db.driver() == Driver::PostgreSQL && db.d->gone())
        db.d->retired << query;
}

namespace {

// Prepares `q` for `sql`; throws the failure.
void prepare(const QSqlDatabase& conn, QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sqltext::portable(sql)))
        throw statementFailure(conn, q.lastError(), sql);
}

// Binds the parameters by position (as toStorage binds them) and runs the
// prepared statement; throws its failure.
void bindAndRun(const QSqlDatabase& conn, QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStorage(params.at(i)));
    if (!q.exec()) {
        const DatabaseError e = statementFailure(conn, q.lastError(), sql);
        q.finish();
        throw e;
    }
}

} // namespace

QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params)
{
    db.ensureConnected();
    Database::Impl& d = *db.d;
    QSqlQuery* q = nullptr;
    guardedStatement(db, [&] {
        auto it = d.cache.find(sql);
        if (it == d.cache.end()) {
            if (d.cache.size() >= 256)
                d.cache.clear();
            auto nq = std::make_unique<QSqlQuery>(d.conn);
            nq->setForwardOnly(db.driver() == Driver::SQLite);
            prepare(d.conn, *nq, sql);
            it = d.cache.emplace(sql, std::move(nq)).first;
        }
        q = it->second.get();
        bindAndRun(d.conn, *q, sql, params);
    });
    return *q;
}

std::unique_ptr<QSqlQuery> runOnce(Database& db, const QString& sql, const QVariantList& params)
{
    db.ensureConnected();
    auto q = std::make_unique<QSqlQuery>(db.d->conn);
    q->setForwardOnly(true);
    try {
        guardedStatement(db, [&] {
            prepare(db.d->conn, *q, sql);
            bindAndRun(db.d->conn, *q, sql, params);
        });
    } catch (...) {
        retireIfGone(db, *q);
        throw;
    }
    return q;
}

void finishRows(QSqlQuery& q, const QSqlDatabase& conn, const QString& sql)
{
    const QSqlError e = q.lastError();
    q.finish();
    if (e.isValid())
        throw statementFailure(conn, e, sql);
}

// ---------------------------------------------------------------- settings

ConnectionSettings ConnectionSettings::fromAlias(const QString& alias)
{
    ConnectionSettings s;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    s.filePath = QDir(dataDir).filePath(QStringLiteral("dbQWMB.sqlite"));
    const QString ini = QDir(configDir).filePath(QStringLiteral("aliases.ini"));
    if (!QFileInfo::exists(ini))
        return s;
    QSettings file(ini, QSettings::IniFormat);
    if (!file.childGroups().contains(alias, Qt::CaseInsensitive))
        return s;
    QString group = alias;
    for (const QString& g : file.childGroups()) {
        if (g.compare(alias, Qt::CaseInsensitive) == 0)
            group = g;
    }
    file.beginGroup(group);
    const QString driver = file.value(QStringLiteral("driver"), QStringLiteral("sqlite")).toString().trimmed().toLower();
    if (driver == QLatin1String("postgresql") || driver == QLatin1String("postgres")
        || driver == QLatin1String("pg") || driver == QLatin1String("qpsql")) {
        s.driver = Driver::PostgreSQL;
        s.host = file.value(QStringLiteral("host"), s.host).toString();
        s.port = file.value(QStringLiteral("port"), s.port).toInt();
        s.database = file.value(QStringLiteral("database"), s.database).toString();
    } else {
        s.driver = Driver::SQLite;
        const QString path = file.value(QStringLiteral("path")).toString().trimmed();
        if (!path.isEmpty())
            s.filePath = QDir(configDir).absoluteFilePath(path);
    }
    file.endGroup();
    return s;
}

// ---------------------------------------------------------------- Database

Database::Database(QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    m_name = QStringLiteral("lc_db_%1").arg(++g_connectionCounter);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
}

Database& Database::instance()
{
    static Database db;
    return db;
}

void Database::open(const ConnectionSettings& settings)
{
    close();
    m_settings = settings;
    m_dialect = Dialect(settings.driver);
    m_txDepth = 0;
    m_txFailed = false;

    QString where;
    try {
        if (settings.driver == Driver::SQLite) {
            where = settings.filePath;
            if (settings.filePath.isEmpty())
                throw DataError(QStringLiteral("没有指定数据库文件"));
            if (settings.filePath != QLatin1String(":memory:")) {
                const QFileInfo fi(settings.filePath);
                if (fi.isDir())
                    throw DataError(QStringLiteral("%1 是一个文件夹").arg(settings.filePath));
                QDir().mkpath(fi.absolutePath());
            }
            d->conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            d->conn.setDatabaseName(settings.filePath);
            d->conn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!d->conn.open())
                throw DatabaseError::fromSql(d->conn.lastError());
            // Desks opening a new file at the same moment each switch it to
            // the write-ahead log: one that finds another doing so is told
            // "busy" at once (waiting could deadlock) and tries again.
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                QSqlQuery wal(d->conn);
                if (wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
                    break;
                const int code = wal.lastError().nativeErrorCode().toInt() & 0xff;
                if ((code != 5 && code != 6) || waited.elapsed() > 5000)
                    throw statementFailure(d->conn, wal.lastError(), wal.lastQuery());
                QThread::msleep(20);
            }
            execOrThrow(d->conn, QStringLiteral("PRAGMA synchronous=NORMAL"));
            execOrThrow(d->conn, QStringLiteral("PRAGMA foreign_keys=OFF"));
            execOrThrow(d->conn, QStringLiteral("PRAGMA cache_size=-65536"));
            // (For the whole process: every connection's cache counts.)
            execOrThrow(d->conn, QStringLiteral("PRAGMA soft_heap_limit=%1").arg(kSqliteHeapLimitBytes));
        } else {
            where = QStringLiteral("%1（%2:%3）").arg(settings.database, settings.host).arg(settings.port);
            d->conn = connectPostgres(m_name);
        }
        if (!d->conn.isValid())
            throw DataError(QStringLiteral("没有可用的数据库驱动"));
        ensureSchema();
        d->opened = true;
    } catch (const DatabaseError& e) {
        closeConnections();
        throw DataError(QStringLiteral("无法打开数据库 %1：%2").arg(where, e.message()), e.engineText());
    } catch (const DataError& e) {
        closeConnections();
        throw DataError(QStringLiteral("无法打开数据库 %1：%2").arg(where, e.message()), e.details());
    }
}

QSqlDatabase Database::connectPostgres(const QString& name)
{
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    conn.setHostName(m_settings.host);
    conn.setPort(m_settings.port);
    conn.setDatabaseName(m_settings.database);
    conn.setUserName(m_settings.user);
    conn.setPassword(m_settings.password);
    conn.setConnectOptions(kPostgresOptions);
    try {
        if (!conn.open())
            throw DatabaseError::fromSql(conn.lastError(), conn.lastError().type() == QSqlError::ConnectionError);
        execOrThrow(conn, QStringLiteral("SET client_min_messages TO WARNING"));
        // Floating-point values as text in full: a list's place, read as
        // the engine's text of its keys, must mean exactly the value read
        // (servers before version 12, or one set to 0, write 15 digits).
        execOrThrow(conn, QStringLiteral("SET extra_float_digits = 3"));
    } catch (...) {
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    // No JIT compiling: the planner turns it on for any statement over a
    // large table, and compiling costs up to 150 ms before the first row,
    // while a window needs only its first page. A server without JIT refuses
    // the setting, which changes nothing.
    QSqlQuery(conn).exec(QStringLiteral("SET jit = off"));
    return conn;
}

void Database::ensureConnected()
{
    if (d->conn.isValid() && d->conn.isOpen()) {
        // Outside a transaction nothing of what is being done has reached
        // the server yet: a connection the server ended while it was idle
        // (a restart, an ended session) is made again now, unnoticed,
        // instead of failing the statement about to be sent.
        if (m_txDepth > 0 || driver() != Driver::PostgreSQL || !d->endedByServer())
            return;
        qCInfo(lcData) << "the server has ended the idle connection";
    }
    if (!d->opened || driver() != Driver::PostgreSQL)
        throw DataError(QStringLiteral("数据库没有打开。"));
    // The connection went away (the server restarted, or ended this
    // session). A transaction begun on it is gone with it: it fails until
    // it is rolled back. Outside one the connection is made again.
    if (m_txDepth > 0)
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, QString());
    // A paint shows what is held: the connection is made by an action.
    if (t_noConnecting > 0) {
        ++t_connectingRefused;
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, QString());
    }
    // An attempt of this very action failed: the rest of the action fails
    // at once, without waiting for the server again.
    const quint64 action = UserAction::current();
    if (action != 0 && d->reconnectFailedIn == action)
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, d->lastReconnectError);
    // The old connection goes, with its prepared statements (the lists keep
    // their place and read on through the new one).
    dropConnection();
    const QString name = QStringLiteral("lc_db_%1").arg(++g_connectionCounter);
    try {
        d->conn = connectPostgres(name);
    } catch (const DatabaseError& e) {
        d->reconnectFailedIn = action;
        d->lastReconnectError = e.engineText();
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, e.engineText());
    }
    m_name = name;
    qCInfo(lcData).noquote() << QStringLiteral("connection to %1 on %2:%3 made again")
                                    .arg(m_settings.database, m_settings.host)
                                    .arg(m_settings.port);
    d->reconnectFailedIn = 0;
    d->lastReconnectError.clear();
    d->savepointFresh = false;
}

void Database::dropConnection()
{
    // A prepared statement let go while its driver lives asks the server to
    // free it, which on a connection that is gone only fails ("Unable to
    // free statement"). So the driver goes first: the statements then only
    // free their memory. (The server frees them with the session.)
    auto statements = std::exchange(d->cache, {});
    auto retired = std::exchange(d->retired, {});
    if (d->conn.isValid())
        d->conn.close();
    d->conn = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    statements.clear();
    retired.clear();
}

void Database::closeConnections()
{
    dropConnection();
    d->opened = false;
    m_txDepth = 0;
    m_txFailed = false;
    d->writtenInTx.clear();
    d->reconnectFailedIn = 0;
    d->lastReconnectError.clear();
}

void Database::close()
{
    if (!d->opened && !d->conn.isValid())
        return;
    emit closing();
    if (m_txDepth > 0 && isOpen()) {
        QSqlQuery q(d->conn);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    closeConnections();
}

bool Database::isOpen() const
{
    return d->conn.isValid() && d->conn.isOpen();
}

QSqlDatabase Database::connection() const
{
    return d->conn;
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    ensureConnected();
    QSqlQuery q(d->conn);
    q.setForwardOnly(driver() == Driver::SQLite);
    const QString text = sqltext::portable(sql);
    guardedStatement(*this, [&] {
        bool ok;
        if (params.isEmpty()) {
            ok = q.exec(text);
        } else {
            ok = q.prepare(text);
            if (ok) {
                for (const QVariant& v : params)
                    q.addBindValue(toStorage(v));
                ok = q.exec();
            }
        }
        if (!ok) {
            const DatabaseError e = statementFailure(d->conn, q.lastError(), sql);
            retireIfGone(*this, q);
            throw e;
        }
    });
    if (isDdl(sql))
        d->cache.clear();
    const QString table = d->writtenTable(sql);
    if (!table.isEmpty())
        notifyTableChanged(table);
    return q;
}

QSqlQuery Database::exec(const QString& sql, const QVariantMap& params)
{
    ensureConnected();
    QSqlQuery q(d->conn);
    q.setForwardOnly(driver() == Driver::SQLite);
    guardedStatement(*this, [&] {
        if (!q.prepare(sqltext::portable(sql)))
            throw statementFailure(d->conn, q.lastError(), sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
            q.bindValue(name, toStorage(it.value()));
        }
        if (!q.exec()) {
            const DatabaseError e = statementFailure(d->conn, q.lastError(), sql);
            retireIfGone(*this, q);
            throw e;
        }
    });
    const QString table = d->writtenTable(sql);
    if (!table.isEmpty())
        notifyTableChanged(table);
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = runPrepared(*this, sql, params);
    QVariant v;
    if (q.next())
        v = q.value(0);
    finishRows(q, d->conn, sql);
    if (v.isNull())
        v = QVariant(); // a NULL value reads like no row: invalid
    const QString table = d->writtenTable(sql);
    if (!table.isEmpty())
        notifyTableChanged(table);
    return v;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    int rows = 0;
    if (params.isEmpty()) {
        QSqlQuery q = exec(sql);
        rows = q.numRowsAffected();
        return rows;
    }
    QSqlQuery& q = runPrepared(*this, sql, params);
    rows = q.numRowsAffected();
    q.finish();
    const QString table = d->writtenTable(sql);
    if (!table.isEmpty())
        notifyTableChanged(table);
    return rows;
}

bool Database::tableExists(const QString& table)
{
    QString name = table.toLower();
    if (name.startsWith(QLatin1String("dbo.")))
        name = name.mid(4);
    const QString sql = driver() == Driver::SQLite
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = ?")
        : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND lower(table_name) = ?");
    return scalar(sql, {name}).toInt() > 0;
}

void Database::ensureSchema()
{
    const Schema& schema = Schema::global();
    const bool pg = driver() == Driver::PostgreSQL;

    // Tables of the database and their columns, lower case.
    auto readCatalog = [this, pg] {
        QHash<QString, QSet<QString>> catalog;
        const QString sql = !pg
            ? QStringLiteral("SELECT lower(m.name), lower(p.name) FROM sqlite_master m, "
                             "pragma_table_info(m.name) p WHERE m.type = 'table'")
            : QStringLiteral("SELECT lower(table_name), lower(column_name) FROM information_schema.columns "
                             "WHERE table_schema = current_schema()");
        QSqlQuery q(d->conn);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw statementFailure(d->conn, q.lastError(), sql);
        while (q.next())
            catalog[q.value(0).toString()].insert(q.value(1).toString());
        finishRows(q, d->conn, sql);
        return catalog;
    };
    // The database's index names, lower case, each with whether it can be
    // used: on PostgreSQL an index whose concurrent build was cut short stays
    // behind unusable, and one that an older version made without the row's
    // id at its end is made again.
    auto readIndexes = [this, pg] {
        QHash<QString, bool> names;
        QSqlQuery q(d->conn);
        q.setForwardOnly(true);
        if (!q.exec(!pg ? QStringLiteral("SELECT lower(name), 1 FROM sqlite_master WHERE type = 'index'")
                        : QStringLiteral("SELECT lower(c.relname), i.indisvalid "
                                         "AND pg_get_indexdef(i.indexrelid) ~ '[(, ]id[)]$' FROM pg_index i "
                                         "JOIN pg_class c ON c.oid = i.indexrelid "
                                         "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                         "WHERE n.nspname = current_schema()")))
            throw statementFailure(d->conn, q.lastError(), q.lastQuery());
        while (q.next())
            names.insert(q.value(0).toString(), q.value(1).toBool());
        finishRows(q, d->conn, q.lastQuery());
        return names;
    };
    auto tablesIncomplete = [&](const QHash<QString, QSet<QString>>& catalog) {
        for (const TableDef& t : schema.tables()) {
            const auto it = catalog.constFind(t.name.toLower());
            if (it == catalog.constEnd())
                return true;
            for (const Column& c : t.columns) {
                if (!it->contains(c.name.toLower()))
                    return true;
            }
        }
        return false;
    };
    // Plain indexes of existing tables that are not there (or not usable):
    // name and statement.
    auto missingIndexes = [&](const QHash<QString, QSet<QString>>& catalog, const QHash<QString, bool>& indexes) {
        QList<QPair<QString, QString>> out;
        for (const TableDef& t : schema.tables()) {
            if (!catalog.contains(t.name.toLower()))
                continue;
            for (const auto& index : m_dialect.plainIndexes(t)) {
                if (!indexes.value(index.first, false))
                    out << index;
            }
        }
        return out;
    };

    // Tables and columns: short work (a new table is empty), in one
    // transaction so that a new database gets its tables and seed rows
    // whole. Desks starting at the same moment take turns: SQLite's write
    // lock, and on PostgreSQL a lock held for the transaction. Whoever comes
    // second reads the catalog again and finds nothing left to do.
    QHash<QString, QSet<QString>> catalog = readCatalog();
    if (tablesIncomplete(catalog)) {
        Transaction tx(*this);
        d->savepointFresh = false;   // the statements below do not go through guardedStatement
        if (pg)
            execOrThrow(d->conn, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('lc_schema'))"));
        catalog = readCatalog();
        QSet<QString> created;
        for (const TableDef& t : schema.tables()) {
            const QString lower = t.name.toLower();
            const auto it = catalog.constFind(lower);
            if (it == catalog.constEnd()) {
                for (const QString& ddl : m_dialect.createTable(t))
                    execOrThrow(d->conn, ddl);
                created.insert(lower);
                continue;
            }
            for (const Column& c : t.columns) {
                if (!it->contains(c.name.toLower()))
                    execOrThrow(d->conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                             .arg(t.name, c.name, m_dialect.columnType(c)));
            }
        }
        // Seed rows go into the tables made now (a new database gets them all).
        QSet<QString> seeded;
        for (const auto& seed : schema.seeds()) {
            const QString lower = seed.first.toLower();
            if (!created.contains(lower) || seed.second.isEmpty())
                continue;
            QStringList cols, marks;
            QVariantList values;
            for (auto it = seed.second.cbegin(); it != seed.second.cend(); ++it) {
                cols << it.key();
                marks << QStringLiteral("?");
                values << toStorage(it.value());
            }
            QSqlQuery q(d->conn);
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(seed.first, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
                throw statementFailure(d->conn, q.lastError(), q.lastQuery());
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                throw statementFailure(d->conn, q.lastError(), q.lastQuery());
            seeded.insert(lower);
        }
        if (pg) {
            // Seeds may give their own ids: move the identity past them.
            for (const QString& t : seeded)
                execOrThrow(d->conn, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                                    "COALESCE((SELECT MAX(id) FROM %1), 0) + 1, false)")
                                         .arg(t));
        }
        tx.commit();
        catalog = readCatalog();
    }

    // Plain indexes added to tables that exist (a unique one could fail on
    // the rows already stored, so those come only with the table). Building
    // one over a large table takes a while: each is built on its own,
    // outside any transaction, and a desk that finds another building them
    // starts without waiting.
    const auto indexes = readIndexes();
    const auto missing = missingIndexes(catalog, indexes);
    if (missing.isEmpty())
        return;
    // False when the database stayed busy (another desk building, or
    // writing for long): the rest is left to the next start.
    auto buildIndex = [this](const QString& ddl) {
        try {
            execOrThrow(d->conn, ddl);
        } catch (const DatabaseError& e) {
            // Made by someone else at the same moment: it is there.
            if (e.kind() == DatabaseError::Kind::Duplicate || e.engineText().contains(QLatin1String("already exists")))
                return true;
            if (e.kind() != DatabaseError::Kind::Busy)
                throw;
            qCInfo(lcData) << "the database is busy: the new indexes are left to the next start";
            return false;
        }
        return true;
    };
    if (pg) {
        // One desk builds; the others' writes go on meanwhile (a concurrent
        // build takes no lock that stops them). A build cut short leaves an
        // unusable index behind, made again here.
        QSqlQuery lock(d->conn);
        if (!lock.exec(QStringLiteral("SELECT pg_try_advisory_lock(hashtext('lc_schema_indexes'))")))
            throw statementFailure(d->conn, lock.lastError(), lock.lastQuery());
        if (!lock.next() || !lock.value(0).toBool()) {
            qCInfo(lcData) << "another desk is building the new indexes: starting without them";
            return;
        }
        lock.finish();
        auto unlock = qScopeGuard([this] {
            QSqlQuery(d->conn).exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext('lc_schema_indexes'))"));
        });
        for (const auto& index : missing) {
            if (indexes.contains(index.first))
                execOrThrow(d->conn, QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(index.first));
            QString ddl = index.second;
            ddl.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX CONCURRENTLY IF NOT EXISTS "));
            if (!buildIndex(ddl))
                return;
        }
        return;
    }
    // SQLite: a build holds the file's one write lock; another desk opening
    // meanwhile waits for it, then finds the index there.
    for (const auto& index : missing) {
        QString ddl = index.second;
        ddl.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS "));
        if (!buildIndex(ddl))
            return;
    }
}

void Database::beginTransaction()
{
    if (m_txDepth == 0)
        ++m_txBegun;
    ensureConnected();
    if (m_txDepth == 0) {
        // PostgreSQL: with the savepoint the first statement goes back to
        // when it fails (statements run through guardedStatement).
        execOrThrow(d->conn, driver() == Driver::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                        : QStringLiteral("BEGIN; SAVEPOINT lc_statement"));
        d->savepointFresh = driver() == Driver::PostgreSQL;
        m_txFailed = false;
        d->writtenInTx.clear();
    }
    ++m_txDepth;
}

void Database::commitTransaction()
{
    if (m_txDepth <= 0)
        throw DataError(QStringLiteral("No transaction is active"));
    if (m_txDepth > 1) {
        --m_txDepth;
        return;
    }
    if (m_txFailed) {
        rollbackTransaction();
        throw DataError(QStringLiteral("The transaction was rolled back"));
    }
    QSqlQuery q(d->conn);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const DatabaseError e = statementFailure(d->conn, q.lastError(), QStringLiteral("COMMIT"));
        rollbackTransaction();
        throw e;
    }
    m_txDepth = 0;
    d->writtenInTx.clear();
}

void Database::rollbackTransaction()
{
    if (m_txDepth <= 0)
        return;
    if (m_txDepth > 1) {
        --m_txDepth;
        m_txFailed = true;
        return;
    }
    if (isOpen()) {
        // (On a connection that went away the server has rolled it back.)
        QSqlQuery q(d->conn);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_txDepth = 0;
    m_txFailed = false;
    // What was written is gone again: listeners drop what they read meanwhile.
    const QSet<QString> tables = std::exchange(d->writtenInTx, {});
    for (const QString& t : tables)
        emit tableChanged(t);
}

void Database::notifyTableChanged(const QString& table)
{
    QString t = table.toLower();
    if (t.startsWith(QLatin1String("dbo.")))
        t = t.mid(4);
    if (m_txDepth > 0)
        d->writtenInTx.insert(t);
    emit tableChanged(t);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db)
    : m_db(db)
{
    m_db.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.rollbackTransaction();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DataError(QStringLiteral("The transaction is already finished"));
    m_done = true;
    m_db.commitTransaction();
}

} // namespace lc
