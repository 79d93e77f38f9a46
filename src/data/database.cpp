#include "data/database.h"

#include "data/database_p.h"
#include "data/schema.h"
#include "data/sql_text.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <libpq-fe.h>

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

// How long after a failed attempt to open a lost connection again the next
// attempt waits: a loop of actions against a server that is down fails fast
// instead of knocking at it each time.
constexpr qint64 kReconnectPauseMs = 1000;

void execOrThrow(const QSqlDatabase& conn, const QString& sql)
{
    QSqlQuery q(conn);
    if (!q.exec(sql))
        throw statementFailure(conn, q.lastError(), sql);
}

// The failure a libpq call on `conn` left in `res` (null when it gave no
// result), in the form the Qt drivers give theirs.
DatabaseError libpqFailure(const QSqlDatabase& conn, PGconn* pg, const PGresult* res, const QString& sql)
{
    QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(pg)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The statement could not be run");
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QSqlError e(QString(), text, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
    const bool lost = PQstatus(pg) != CONNECTION_OK || !conn.isOpen();
    return DatabaseError::fromSql(e, lost, sql);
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

namespace {

// A parameter as the server reads it in text form; null for NULL.
std::optional<QByteArray> parameterText(const QVariant& value)
{
    const QVariant v = toStorage(value);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

// The statement with its "?" parameters numbered ($1, $2, ...) for the
// server; quoted text, quoted names and comments are left as they are. Empty
// when the marks found are not `count`.
QString Database::Impl::numberedParameters(const QString& sql, qsizetype count)
{
    QString out;
    out.reserve(sql.size() + 8);
    qsizetype n = 0;
    const qsizetype len = sql.size();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < len && sql[j] != c)
                ++j;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < len && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = len - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < len && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? len - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    return n == count ? out : QString();
}

bool Database::Impl::declareCursor(int index, const QString& sql, const QVariantList& params, qint64 skip)
{
    Reader& r = readers[size_t(index)];
    const QString head = sql.trimmed().left(7).toLower();
    if (!head.startsWith(QLatin1String("select")) && !head.startsWith(QLatin1String("with"))
        && !head.startsWith(QLatin1String("values")) && !head.startsWith(QLatin1String("(")))
        return false;
    const QString text = numberedParameters(sql, params.size());
    const QVariant handle = pgReader.driver()->handle();
    if (text.isEmpty()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return false;
    PGconn* conn = *static_cast<PGconn* const*>(handle.data());
    if (!conn)
        return false;
    const QByteArray statement = QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(cursorName(index), text).toUtf8();
    // The server cannot tell the types of a cursor's parameters by itself:
    // the query alone is described once (by its text) to learn them.
    std::vector<Oid> types;
    if (!params.isEmpty()) {
        auto known = paramTypes.constFind(text);
        if (known == paramTypes.constEnd()) {
            const QByteArray query = text.toUtf8();
            PGresult* prep = PQprepare(conn, "", query.constData(), 0, nullptr);
            bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
            QList<quint32> found;
            PGresult* failed = ok ? nullptr : prep;
            if (ok) {
                PQclear(prep);
                PGresult* desc = PQdescribePrepared(conn, "");
                ok = PQresultStatus(desc) == PGRES_COMMAND_OK;
                if (ok) {
                    for (int i = 0; i < PQnparams(desc); ++i)
                        found << PQparamtype(desc, i);
                    PQclear(desc);
                } else {
                    failed = desc;
                }
            }
            if (!ok) {
                const DatabaseError error = libpqFailure(pgReader, conn, failed, text);
                PQclear(failed);
                readerFailed(r.holder);
                throw error;
            }
            if (paramTypes.size() >= 256)
                paramTypes.clear();
            known = paramTypes.insert(text, found);
        }
        for (quint32 t : *known)
            types.push_back(Oid(t));
        if (types.size() != size_t(params.size()))
            return false;
    }
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char*> values;
    texts.reserve(size_t(params.size()));
    for (const QVariant& p : params)
        texts.push_back(parameterText(p));
    for (const auto& t : texts)
        values.push_back(t ? t->constData() : nullptr);
    PGresult* res = PQexecParams(conn, statement.constData(), int(values.size()), types.empty() ? nullptr : types.data(),
                                 values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
        const DatabaseError error = libpqFailure(pgReader, conn, res, text);
        PQclear(res);
        readerFailed(r.holder);
        throw error;
    }
    PQclear(res);
    r.declared = true;
    if (skip > 0) {
        QSqlQuery move(pgReader);
        if (!move.exec(QStringLiteral("MOVE FORWARD %1 IN %2").arg(skip).arg(cursorName(index)))) {
            const DatabaseError e = statementFailure(pgReader, move.lastError(), move.lastQuery());
            readerFailed(r.holder);
            throw e;
        }
    }
    return true;
}

bool Database::Impl::locksTables(const QString& sql)
{
    const QString head = sql.trimmed().left(9).toLower();
    static const char* const lockers[] = {"create", "alter", "drop", "truncate", "lock", "vacuum", "reindex", "cluster", "comment"};
    for (const char* l : lockers) {
        if (head.startsWith(QLatin1String(l)))
            return true;
    }
    return false;
}

void Database::Impl::readerFailed(SnapshotHolder* except)
{
    // The server went away (restarted, or ended the sessions): the write
    // connection has most likely gone with it.
    if (pgReader.isValid() && !pgReader.isOpen())
        writeSuspect = true;
    for (size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].busy && readers[i].holder && readers[i].holder != except && pgReading(int(i)))
            readers[i].holder->release();
    }
}

int Database::Impl::acquireReader(Database& db, SnapshotHolder* holder, bool inTransaction)
{
    if ((db.inTransaction() && !inTransaction) || readersFailed)
        return -1;
    if (db.driver() == Driver::PostgreSQL) {
        auto connect = [&] {
            try {
                pgReaderName = db.m_name + QStringLiteral("_read");
                pgReader = db.connectPostgres(pgReaderName);
                return true;
            } catch (const DataError&) {
                pgReader = QSqlDatabase();
                pgReaderName.clear();
                return false;
            }
        };
        if (!pgReader.isValid() && !connect()) {
            readersFailed = true;
            return -1;
        }
        size_t slot = 0;
        while (slot < readers.size() && readers[slot].busy)
            ++slot;
        if (slot >= 32)
            return -1;
        if (pgCursors == 0) {
            auto begin = [&] {
                return QSqlQuery(pgReader).exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY"));
            };
            if (!begin()) {
                // The connection may have been lost while idle: one new try.
                closeReaders();
                if (!connect() || !begin())
                    return -1;
                slot = 0;
            }
        }
        if (slot == readers.size()) {
            Reader r;
            r.db = pgReader;
            readers.push_back(std::move(r));
        }
        ++pgCursors;
        readers[slot].busy = true;
        readers[slot].declared = false;
        readers[slot].holder = holder;
        return int(slot);
    }
    if (db.driver() != Driver::SQLite)
        return -1;
    const QString path = db.settings().filePath;
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return -1;
    closeIdleReaders(nowMs());
    // A free connection that is open, else one closed while idle, else a new one.
    size_t slot = readers.size();
    for (size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].busy)
            continue;
        if (readers[i].db.isValid()) {
            slot = i;
            break;
        }
        if (slot == readers.size())
            slot = i;
    }
    if (slot == readers.size()) {
        if (readers.size() >= 32)
            return -1;
        Reader r;
        r.name = QStringLiteral("%1_read%2").arg(db.m_name).arg(readers.size());
        readers.push_back(std::move(r));
    }
    Reader& r = readers[slot];
    if (!r.db.isValid()) {
        r.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), r.name);
        r.db.setDatabaseName(path);
        r.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"));
        if (!r.db.open()) {
            r.db = QSqlDatabase();
            QSqlDatabase::removeDatabase(r.name);
            readersFailed = true;
            return -1;
        }
        // A page cache large enough for the index walk of a large list's
        // first page, kept between its reads (SQLite's own default is 2 MB);
        // the process-wide limit bounds all of them together.
        QSqlQuery(r.db).exec(QStringLiteral("PRAGMA cache_size=-65536"));
    }
    r.busy = true;
    r.holder = holder;
    return int(slot);
}

bool Database::Impl::closeIdleReaders(qint64 nowMs)
{
    bool idleOpen = false;
    for (size_t i = 1; i < readers.size(); ++i) {
        Reader& r = readers[i];
        if (r.busy || r.name.isEmpty() || !r.db.isValid())
            continue;
        if (nowMs - r.idleSinceMs < kReaderIdleMs) {
            idleOpen = true;
            continue;
        }
        r.db.close();
        r.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(r.name);
    }
    return idleOpen;
}

void Database::Impl::releaseReader(int index)
{
    if (index >= 0 && size_t(index) < readers.size()) {
        Reader& r = readers[size_t(index)];
        if (r.busy && pgReading(index)) {
            // The cursor goes, and with the last one the transaction, so
            // that no snapshot stays held while nothing is being read.
            QStringList statements;
            if (r.declared)
                statements << QStringLiteral("CLOSE ") + cursorName(index);
            if (--pgCursors == 0)
                statements << QStringLiteral("COMMIT");
            r.declared = false;
            if (!statements.isEmpty()) {
                QSqlQuery q(pgReader);
                if (!q.exec(statements.join(QStringLiteral("; "))) && pgCursors == 0)
                    QSqlQuery(pgReader).exec(QStringLiteral("ROLLBACK"));
            }
        }
        r.busy = false;
        r.holder = nullptr;
        r.idleSinceMs = nowMs();
        // The timer closes it when it stays unused.
        if (index > 0 && !r.name.isEmpty() && idleTimer && !idleTimer->isActive())
            idleTimer->start();
    }
}

qint64 Database::Impl::nowMs()
{
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void Database::Impl::releaseIdleSnapshots()
{
    if (readers.empty())
        return;
    const qint64 now = nowMs();
    closeIdleReaders(now);
    // A holder giving its statement back releases its reader: the vector
    // itself does not change meanwhile.
    for (size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].busy && readers[i].holder)
            readers[i].holder->releaseIfIdle(now);
    }
}

void Database::Impl::watchSnapshots(Database& db)
{
    if (idleTimer && idleTimer->isActive())
        return;
    // The timer belongs to the connection's thread, and needs its event loop.
    if (QThread::currentThread() != db.thread() || !QAbstractEventDispatcher::instance())
        return;
    if (idleTimer) {
        idleTimer->start();
        return;
    }
    idleTimer = new QTimer(&db);
    idleTimer->setInterval(int(kSnapshotIdleMs / 2));
    QObject::connect(idleTimer, &QTimer::timeout, &db, [this] {
        releaseIdleSnapshots();
        bool open = closeIdleReaders(nowMs());
        for (const Reader& r : readers)
            open = open || (r.busy && r.holder);
        if (!open)
            idleTimer->stop();
    });
    idleTimer->start();
}

void Database::Impl::closeReaders()
{
    for (Reader& r : readers) {
        const bool own = !r.name.isEmpty() && r.db.isValid();
        if (own)
            r.db.close();
        r.db = QSqlDatabase();
        if (own)
            QSqlDatabase::removeDatabase(r.name);
    }
    readers.clear();
    if (!pgReaderName.isEmpty()) {
        pgReader.close();
        pgReader = QSqlDatabase();
        QSqlDatabase::removeDatabase(pgReaderName);
        pgReaderName.clear();
    }
    pgCursors = 0;
    paramTypes.clear();
    readersFailed = false;
    if (idleTimer)
        idleTimer->stop();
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
        QSqlQuery q(conn);
        d.savepointFresh = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT lc_statement"));
        throw;
    }
}

QSqlQuery& runPrepared(Database& db, const QString& sql, const QVariantList& params)
{
    db.ensureConnected();
    Database::Impl& d = *db.d;
    d.yieldReadersTo(sql);
    QSqlQuery* q = nullptr;
    guardedStatement(db, [&] {
        auto it = d.cache.find(sql);
        if (it == d.cache.end()) {
            if (d.cache.size() >= 256)
                d.cache.clear();
            auto nq = std::make_unique<QSqlQuery>(d.conn);
            nq->setForwardOnly(db.driver() == Driver::SQLite);
            if (!nq->prepare(sqltext::portable(sql)))
                throw statementFailure(d.conn, nq->lastError(), sql);
            it = d.cache.emplace(sql, std::move(nq)).first;
        }
        q = it->second.get();
        for (int i = 0; i < params.size(); ++i)
            q->bindValue(i, toStorage(params.at(i)));
        if (!q->exec()) {
            const DatabaseError e = statementFailure(d.conn, q->lastError(), sql);
            q->finish();
            throw e;
        }
    });
    return *q;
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
        if (!d->writeSuspect || m_txDepth > 0)
            return;
        // A list found the server gone: one look tells whether this
        // connection went too, so that the action is not the one to fail.
        d->writeSuspect = false;
        QSqlQuery(d->conn).exec(QStringLiteral("SELECT 1"));
        if (d->conn.isOpen())
            return;
    }
    if (!d->conn.isValid() || driver() != Driver::PostgreSQL)
        throw DataError(QStringLiteral("数据库没有打开。"));
    // The connection went away (the server restarted, or ended this
    // session). A transaction begun on it is gone with it: it fails until
    // it is rolled back. Outside one the connection is made again.
    if (m_txDepth > 0)
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, QString());
    const qint64 now = d->nowMs();
    if (d->lastReconnectFailMs >= 0 && now - d->lastReconnectFailMs < kReconnectPauseMs)
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, d->lastReconnectError);
    // The lists give their statements back (each runs its statement again on
    // the new read connection when it reads on), and the prepared statements
    // of the old connection go.
    for (Impl::Reader& r : d->readers) {
        if (r.busy && r.holder)
            r.holder->release();
    }
    d->closeReaders();
    d->cache.clear();
    const QString name = QStringLiteral("lc_db_%1").arg(++g_connectionCounter);
    QSqlDatabase conn;
    try {
        conn = connectPostgres(name);
    } catch (const DatabaseError& e) {
        d->lastReconnectFailMs = now;
        d->lastReconnectError = e.engineText();
        throw DatabaseError(DatabaseError::Kind::ConnectionLost, e.engineText());
    }
    qCInfo(lcData).noquote() << QStringLiteral("connection to %1 on %2:%3 made again")
                                    .arg(m_settings.database, m_settings.host)
                                    .arg(m_settings.port);
    d->lastReconnectFailMs = -1;
    d->lastReconnectError.clear();
    d->writeSuspect = false;
    d->savepointFresh = false;
    d->conn.close();
    d->conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name = name;
    d->conn = conn;
}

void Database::closeConnections()
{
    d->cache.clear();
    d->closeReaders();
    if (d->conn.isValid())
        d->conn.close();
    d->conn = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_txDepth = 0;
    m_txFailed = false;
    d->writtenInTx.clear();
    d->writeSuspect = false;
    d->lastReconnectFailMs = -1;
}

void Database::close()
{
    if (!d->conn.isValid())
        return;
    emit closing();
    if (m_txDepth > 0) {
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
    d->yieldReadersTo(sql);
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
        if (!ok)
            throw statementFailure(d->conn, q.lastError(), sql);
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
    d->yieldReadersTo(sql);
    QSqlQuery q(d->conn);
    q.setForwardOnly(driver() == Driver::SQLite);
    guardedStatement(*this, [&] {
        if (!q.prepare(sqltext::portable(sql)))
            throw statementFailure(d->conn, q.lastError(), sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
            q.bindValue(name, toStorage(it.value()));
        }
        if (!q.exec())
            throw statementFailure(d->conn, q.lastError(), sql);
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
    q.finish();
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
    d->releaseIdleSnapshots();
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
    else
        d->releaseIdleSnapshots();   // the write is committed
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
