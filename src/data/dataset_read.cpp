// Dataset: reading rows. Opening a result, the cursor on a read connection
// (parked and resumed when idle), whole tables in pages by id, and reading
// again on refresh.
#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/schema.h"
#include "data/sql_text.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QIODevice>
#include <QDate>
#include <QSqlField>
#include <cstring>
#include <climits>
#include <map>

namespace lc {

namespace {

// Rows read when a result opens (about what a maximised grid shows at once),
// and per step when the cursor runs past them, so that opening a large
// result costs little more than its first page.
constexpr int kFirstBatch = 40;
constexpr int kBatch = 50;

} // namespace

// ---- packed rows

namespace {

// Tags of the values in a packed row.
enum : char { kNull, kInt64, kInt32, kDouble, kLatin1, kUtf16, kDay, kBool, kStreamed };

template <typename T>
void put(char*& at, T v)
{
    std::memcpy(at, &v, sizeof v);
    at += sizeof v;
}

template <typename T>
T get(const char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

bool fitsLatin1(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

// One value: its tag, then its bytes; returns the bytes it takes (with
// `at` null only counting them). `streamed` holds the bytes of a value Qt
// streams, made while counting.
size_t packValue(const QVariant& v, char* at, std::vector<QByteArray>& streamed, size_t index, size_t count)
{
    auto write = [&](char tag, const void* data, size_t n, bool counted) {
        if (at) {
            *at = tag;
            if (counted) {
                const quint32 len = quint32(n);
                std::memcpy(at + 1, &len, sizeof len);
                std::memcpy(at + 1 + sizeof len, data, n);
            } else {
                std::memcpy(at + 1, data, n);
            }
        }
        return 1 + n + (counted ? sizeof(quint32) : 0);
    };
    if (!v.isValid() || v.isNull())
        return write(kNull, nullptr, 0, false);
    switch (v.metaType().id()) {
    case QMetaType::LongLong: {
        const qint64 x = *static_cast<const qlonglong*>(v.constData());
        return write(kInt64, &x, sizeof x, false);
    }
    case QMetaType::Int: {
        const qint32 x = *static_cast<const int*>(v.constData());
        return write(kInt32, &x, sizeof x, false);
    }
    case QMetaType::Double: {
        const double x = *static_cast<const double*>(v.constData());
        return write(kDouble, &x, sizeof x, false);
    }
    case QMetaType::Bool: {
        const char x = *static_cast<const bool*>(v.constData()) ? 1 : 0;
        return write(kBool, &x, 1, false);
    }
    case QMetaType::QDate: {
        const qint64 x = static_cast<const QDate*>(v.constData())->toJulianDay();
        return write(kDay, &x, sizeof x, false);
    }
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (fitsLatin1(s)) {
            const quint32 len = quint32(s.size());
            if (at) {
                *at = kLatin1;
                std::memcpy(at + 1, &len, sizeof len);
                char* out = at + 1 + sizeof len;
                for (QChar c : s)
                    *out++ = char(c.unicode());
            }
            return 1 + sizeof len + len;
        }
        return write(kUtf16, s.constData(), size_t(s.size()) * sizeof(QChar), true);
    }
    default: {
        if (!at) {
            if (streamed.empty())
                streamed.resize(count);
            QDataStream out(&streamed[index], QIODevice::WriteOnly);
            out << v;
        }
        const QByteArray& bytes = streamed[index];
        return write(kStreamed, bytes.constData(), size_t(bytes.size()), true);
    }
    }
}

} // namespace

// Block: the count, the offset of each value, the values.
PackedRow::PackedRow(const std::vector<QVariant>& values, size_t count)
{
    count = std::min(count, values.size());
    const size_t head = sizeof(quint32) * (count + 1);
    size_t total = head;
    std::vector<QByteArray> streamed;   // only when a value needs it
    for (size_t i = 0; i < count; ++i)
        total += packValue(values[i], nullptr, streamed, i, count);
    m_block.reset(new char[total]);
    char* at = m_block.get();
    put(at, quint32(count));
    size_t offset = head;
    char* data = m_block.get() + head;
    for (size_t i = 0; i < count; ++i) {
        put(at, quint32(offset));
        const size_t n = packValue(values[i], data, streamed, i, count);
        data += n;
        offset += n;
    }
}

size_t PackedRow::size() const
{
    return m_block ? get<quint32>(m_block.get()) : 0;
}

QVariant PackedRow::operator[](size_t i) const
{
    if (i >= size())
        return {};
    const char* at = m_block.get() + get<quint32>(m_block.get() + sizeof(quint32) * (i + 1));
    const char* data = at + 1;
    switch (*at) {
    case kInt64:
        return QVariant(qlonglong(get<qint64>(data)));
    case kInt32:
        return QVariant(int(get<qint32>(data)));
    case kDouble:
        return QVariant(get<double>(data));
    case kBool:
        return QVariant(*data != 0);
    case kDay:
        return QVariant(QDate::fromJulianDay(get<qint64>(data)));
    case kLatin1:
        return QVariant(QString::fromLatin1(data + sizeof(quint32), qsizetype(get<quint32>(data))));
    case kUtf16:
        return QVariant(QString(reinterpret_cast<const QChar*>(data + sizeof(quint32)),
                                qsizetype(get<quint32>(data) / sizeof(QChar))));
    case kStreamed: {
        QByteArray bytes = QByteArray::fromRawData(data + sizeof(quint32), qsizetype(get<quint32>(data)));
        QDataStream in(bytes);
        QVariant v;
        in >> v;
        return v;
    }
    default:
        return {};
    }
}

std::vector<QVariant> PackedRow::unpack(size_t width) const
{
    std::vector<QVariant> out;
    const size_t n = size();
    out.reserve(std::max(width, n));
    for (size_t i = 0; i < n; ++i)
        out.push_back((*this)[i]);
    if (out.size() < width)
        out.resize(width);
    return out;
}

void RowStream::fill()
{
    if (!m_query->exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_batch).arg(m_name))) {
        const DatabaseError e = statementFailure(m_query->driver(), m_query->lastError(), m_query->lastQuery());
        m_done = true;
        if (m_failed)
            m_failed();
        throw e;
    }
    m_done = m_query->size() < m_batch;
}

bool RowStream::next()
{
    if (m_query->next())
        return true;
    if (m_name.isEmpty() || m_done)
        return false;
    fill();
    return m_query->next();
}

namespace {

// The statement limited to its first `n` rows, for the first page of a
// sorted result, or "" when it is not a sorted query or limits itself.
QString firstPageStatement(const QString& sql, int n)
{
    QString body = sql.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    const QString lower = body.toLower();
    if (!lower.startsWith(QLatin1String("select")) && !lower.startsWith(QLatin1String("with")))
        return {};
    static const QRegularExpression sorted(QStringLiteral("\\border\\s+by\\b"));
    static const QRegularExpression limits(
        QStringLiteral("\\b(limit|offset|fetch|for\\s+update|for\\s+share|into)\\b"));
    if (!sorted.match(lower).hasMatch() || limits.match(lower).hasMatch())
        return {};
    // The line break keeps a trailing "--" comment from swallowing the limit.
    return body + QStringLiteral("\nLIMIT ") + QString::number(n);
}

} // namespace

void Dataset::Impl::dropStatement()
{
    if (cursor) {
        cursor->finish();
        cursor.reset();
    }
    if (reader >= 0) {
        q->m_db->d->releaseReader(reader);
        reader = -1;
    }
}

void Dataset::Impl::finishCursor()
{
    dropStatement();
    parked = false;
    consumed = 0;
    firstLimit = 0;
    lastRaw.clear();
    dedupe = false;
    seenIds.clear();
    seenRows.clear();
    seeking = false;
    boundary.clear();
    pending.clear();
    pageMore = false;
    ownInserts.clear();
    reuseSerials.clear();
}

void Dataset::Impl::releaseIfIdle(qint64 nowMs)
{
    if (cursor && reader >= 0 && nowMs - lastUse >= kSnapshotIdleMs)
        parkCursor();
}

void Dataset::Impl::parkCursor()
{
    if (!cursor || reader < 0)
        return;
    // The row the statement stands on is the last one read: remembered so
    // that the next run can tell whether it reaches the same place.
    lastRaw.clear();
    if (consumed > 0) {
        lastRaw.reserve(size_t(nData));
        for (int i = 0; i < nData; ++i)
            lastRaw.push_back(cursor->value(i));
    }
    dropStatement();
    parked = true;
}

namespace {

// The statement with its first `skip` rows left out by SQLite itself, or ""
// when it cannot be wrapped.
QString withOffset(const QString& sql, qint64 skip)
{
    QString body = sql.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    const QString head = body.left(7).toLower();
    if (!head.startsWith(QLatin1String("select")) && !head.startsWith(QLatin1String("with"))
        && !head.startsWith(QLatin1String("values")))
        return {};
    // The line break keeps a trailing "--" comment from swallowing the rest.
    return QStringLiteral("SELECT * FROM (\n%1\n) LIMIT -1 OFFSET %2").arg(body).arg(skip);
}

// Whether SQLite would sort the statement through a temporary b-tree. With a
// LIMIT it then keeps every row in an index instead of sorting in runs, many
// times slower than the rows it would skip.
bool sortsWithLimit(const QSqlDatabase& conn, const QString& wrapped, const QVariantList& params)
{
    QSqlQuery plan(conn);
    plan.setForwardOnly(true);
    if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + wrapped))
        return true;
    for (const QVariant& v : params)
        plan.addBindValue(toStorage(v));
    if (!plan.exec())
        return true;
    bool sorts = false;
    while (plan.next()) {
        const QString detail = plan.value(plan.record().count() - 1).toString();
        sorts = sorts || (detail.contains(QLatin1String("TEMP B-TREE")) && detail.contains(QLatin1String("ORDER BY")));
    }
    return sorts;
}

} // namespace

void Dataset::Impl::execCursor(const QString& sql, const QVariantList& params, qint64 skip, bool resuming)
{
    Database& db = *q->m_db;
    const bool sqlite = db.driver() == Driver::SQLite;
    // PostgreSQL runs no parallel workers for a cursor: a sorted list's first
    // page (its statement limited to that page, a few rows) is read as a
    // plain statement on the write connection, with its parameters numbered
    // for the server as a cursor's are; reading on declares the cursor of
    // the whole statement.
    const bool plainFirstPage = !sqlite && !resuming && skip == 0 && firstLimit > 0;
    int lease = plainFirstPage ? -1 : db.d->acquireReader(db, this, resuming);
    if (lease >= 0 && db.d->pgReading(lease)) {
        // PostgreSQL: a cursor on the shared read connection, read a batch
        // at a time. A statement that cannot be a cursor is read whole on the
        // write connection instead.
        bool declared = false;
        try {
            declared = db.d->declareCursor(lease, sql, params, skip);
        } catch (...) {
            db.d->releaseReader(lease);
            throw;
        }
        if (declared) {
            auto stream = std::make_unique<RowStream>(std::make_unique<QSqlQuery>(db.d->reader(lease)));
            stream->want(resuming ? kBatch : kFirstBatch);
            try {
                Database::Impl* shared = db.d.get();
                stream->readCursor(Database::Impl::cursorName(lease), [shared, this] { shared->readerFailed(this); });
            } catch (...) {
                stream.reset();
                db.d->releaseReader(lease);
                throw;
            }
            cursor = std::move(stream);
            reader = lease;
            touch();
            return;
        }
        db.d->releaseReader(lease);
        lease = -1;
    }
    const QSqlDatabase conn = lease >= 0 ? db.d->reader(lease) : db.connection();
    auto query = std::make_unique<QSqlQuery>(conn);
    // SQLite reads row by row; the PostgreSQL driver keeps the whole result
    // client side either way (and its forward-only mode would be cut short by
    // the next statement on the connection).
    query->setForwardOnly(sqlite);
    auto run = [&](const QString& text) {
        if (params.isEmpty())
            return query->exec(text);
        const QString numbered = plainFirstPage ? Database::Impl::numberedParameters(text, params.size()) : QString();
        if (!query->prepare(numbered.isEmpty() ? text : numbered))
            return false;
        for (const QVariant& v : params)
            query->addBindValue(toStorage(v));
        return query->exec();
    };
    bool stepOver = false;
    try {
        guardedStatement(db, [&] {
            bool ok = false;
            // SQLite leaves out the rows read before by itself where that is
            // cheaper than stepping over them here.
            QString wrapped = skip > 0 && sqlite && offsetSkips != 0 ? withOffset(sql, skip) : QString();
            if (!wrapped.isEmpty() && offsetSkips < 0) {
                offsetSkips = sortsWithLimit(conn, wrapped, params) ? 0 : 1;
                if (offsetSkips == 0)
                    wrapped.clear();
            }
            if (!wrapped.isEmpty())
                ok = run(wrapped);
            if (!ok) {
                stepOver = skip > 0;
                ok = run(sql);
            }
            if (!ok)
                throw statementFailure(query->driver(), query->lastError(), sql);
        });
        if (stepOver) {
            for (qint64 i = 0; i < skip && query->next(); ++i) {
            }
        }
    } catch (...) {
        query.reset();
        db.d->releaseReader(lease);
        throw;
    }
    cursor = std::make_unique<RowStream>(std::move(query));
    reader = lease;
    touch();
}

namespace {

// `sql` without the owner prefix, in a total order where it can be.
QString orderedStatement(const QString& text, bool* total = nullptr)
{
    const QString sql = sqltext::portable(text);
    // The same few statements open again and again: the answer is kept
    // (per thread: connections may be used in several threads).
    thread_local QHash<QString, QString> ordered;
    auto it = ordered.constFind(sql);
    if (it == ordered.constEnd()) {
        if (ordered.size() > 2000)
            ordered.clear();
        const Schema& schema = Schema::global();
        it = ordered.insert(sql, sqltext::totalOrder(sql, [&schema](const QString& table, const QString& column) {
            using sqltext::ColumnUse;
            const TableDef* t = schema.table(table);
            if (!t)
                return ColumnUse::Unknown;
            if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                return ColumnUse::Unique;   // every described table has its identity `id`
            if (!schema.column(table, column))
                return ColumnUse::Unknown;
            for (const QStringList& key : t->uniqueKeys) {
                if (key.size() == 1 && key.first().compare(column, Qt::CaseInsensitive) == 0)
                    return ColumnUse::Unique;
            }
            return ColumnUse::Plain;
        }));
    }
    if (total)
        *total = !it.value().isEmpty();
    return it.value().isEmpty() ? sql : it.value();
}

} // namespace

QString Dataset::Impl::runningSql(bool* total) const
{
    return orderedStatement(q->selectSql(), total);
}

quint64 Dataset::Impl::rowHash(const std::vector<QVariant>& values, int count)
{
    size_t h = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < count && i < int(values.size()); ++i) {
        const QVariant& v = values[size_t(i)];
        size_t x = 0;
        if (!v.isValid() || v.isNull()) {
            x = 0x51ed270b27;
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Double: {
                const double d = v.toDouble();
                qint64 bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                x = qHash(bits);
                break;
            }
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                x = qHash(v.toLongLong());
                break;
            case QMetaType::QDate:
                x = qHash(v.toDate().toJulianDay());
                break;
            case QMetaType::QByteArray:
                x = qHash(v.toByteArray());
                break;
            default:
                x = qHash(v.toString());
                break;
            }
        }
        h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return quint64(h);
}

void Dataset::Impl::noteRowsHeld()
{
    seenIds.clear();
    seenRows.clear();
    if (idCol >= 0) {
        seenIds.reserve(qsizetype(rows.size()));
        for (const RowData& r : rows) {
            const QVariant id = r.v[size_t(idCol)];
            if (id.isValid() && !id.isNull())
                seenIds.insert(id.toLongLong());
        }
        return;
    }
    seenRows.reserve(qsizetype(rows.size()));
    for (const RowData& r : rows)
        ++seenRows[rowHash(r.v.unpack(size_t(nData)), nData)];
}

void Dataset::Impl::resumeCursor()
{
    parked = false;
    firstLimit = 0;   // from here on the whole statement
    bool total = false;
    const QString sql = runningSql(&total);
    const QVariantList params = q->selectParams();
    seeking = false;
    pending.clear();
    boundary.clear();
    const bool check = total && consumed > 0 && lastRaw.size() == size_t(nData);
    if (check) {
        // In a total order the rows read so far are those up to the last
        // one read. Where they end the statement shows that row again when
        // nothing before it changed: the rest follows it.
        execCursor(sql, params, consumed - 1, true);
        scratch.clear();
        if (cursor->next()) {
            for (int i = 0; i < nData; ++i)
                scratch.emplace_back(cursor->value(i));
        }
        if (scratch == lastRaw) {
            lastRaw.clear();
            // (A row another user moved from before that place to after it
            // is left out by its id.)
            dedupe = idCol >= 0;
            if (dedupe)
                noteRowsHeld();
            return;
        }
        dropStatement();
    }
    // Read again from the start, leaving out the rows held.
    execCursor(sql, params, 0, true);
    noteRowsHeld();
    dedupe = true;
    if (check) {
        seeking = true;
        boundary = std::move(lastRaw);
    }
    consumed = 0;
    lastRaw.clear();
}

void Dataset::Impl::storeRead(const std::vector<QVariant>& values, int& added)
{
    if (clientFilter && !passesFilter(values))
        return;
    const bool keyed = idCol >= 0;
    const qint64 id = keyed ? values[size_t(idCol)].toLongLong() : 0;
    storeFetchedRow(values, keyed, id);
    ++added;
}

void Dataset::Impl::flushPending(int& added)
{
    for (const std::vector<QVariant>& v : pending)
        storeRead(v, added);
    pending.clear();
    seeking = false;
    boundary.clear();
}

void Dataset::Impl::seekStep(int& added)
{
    // Rows held that are still there come in the order they were read;
    // their last one is where reading goes on.
    const bool last = scratch == boundary;
    bool held = last;
    if (!held && idCol >= 0) {
        const qint64 id = scratch[size_t(idCol)].toLongLong();
        held = seenIds.contains(id) || ownInserts.contains(id);
    } else if (!held) {
        auto it = seenRows.find(rowHash(scratch, nData));
        held = it != seenRows.end() && it.value() > 0;
        if (held)
            --it.value();
    }
    if (last) {
        pending.clear();
        seeking = false;
        boundary.clear();
        // Rows after it were not read before (those of a live result that
        // another user moved there are left out by id).
        if (idCol < 0) {
            dedupe = false;
            seenRows.clear();
        }
        return;
    }
    if (held) {
        pending.clear();   // added before a row already read: left out
        return;
    }
    pending.push_back(scratch);
    // The last row read is no longer there (or changed): past a while the
    // rows not held yet are taken as they come, each row held left out.
    constexpr size_t kPendingLimit = 2000;
    if (pending.size() > kPendingLimit)
        flushPending(added);
}

void Dataset::Impl::reset()
{
    finishCursor();
    rows.clear();
    rows.shrink_to_fit();
    editBuf.clear();
    assigned.clear();
    modified = false;
    cur = -1;
    bof = eof = true;
    invalidateSerialIndex();
    lookup.clear();
}

void Dataset::Impl::openResult()
{
    Database& db = *q->m_db;
    db.ensureConnected();
    const QString sql = runningSql();
    const QVariantList params = q->selectParams();
    finishCursor();
    rows.clear();
    invalidateSerialIndex();
    offsetSkips = -1;

    if (qobject_cast<TableDataset*>(q)) {
        // A whole table comes in pages by id: short statements, nothing left
        // open between them, and later pages show the rows as they are then.
        paged = true;
        QSqlQuery& first = runPrepared(db, pageSql(false), pageParams(false, kFirstBatch));
        try {
            setupFields(first.record());
        } catch (...) {
            first.finish();
            throw;
        }
        pageMore = true;
        int added = 0;
        int got = 0;
        try {
            got = takePage(first, kFirstBatch, added);
        } catch (...) {
            first.finish();
            pageMore = false;
            throw;
        }
        first.finish();
        if (got < kFirstBatch)
            pageMore = false;
        return;
    }
    paged = false;
    {
        // Opening runs the statement: refuse what would write instead of read.
        const QString head = sql.trimmed().left(8).toLower();
        static const char* const readers[] = {"select", "with", "values", "pragma", "(", "explain", "show"};
        bool reads = false;
        for (const char* r : readers)
            reads = reads || head.startsWith(QLatin1String(r));
        if (!reads)
            throw DataError(QStringLiteral("The statement does not return a result set"));
    }

    const bool sqlite = db.driver() == Driver::SQLite;
    // Inside a transaction the result is read whole (see below): no limit.
    QString first;
    QVariantList firstParams = params;
    if (!db.inTransaction()) {
        if (q->firstPageSelect(kFirstBatch, first, firstParams))
            first = orderedStatement(first);
        else
            first = firstPageStatement(sql, kFirstBatch);
    }
    firstLimit = first.isEmpty() ? 0 : kFirstBatch;
    execCursor(first.isEmpty() ? sql : first, first.isEmpty() ? params : firstParams, 0, false);
    try {
        setupFields(cursor->record());
    } catch (...) {
        dropStatement();
        throw;
    }
    // Without a read connection of its own (inside a transaction) an SQLite
    // result is read whole, so that nothing of it stays open on the write
    // connection.
    loading = true;
    try {
        fetch(sqlite && reader < 0 ? INT_MAX : kFirstBatch);
    } catch (...) {
        loading = false;
        throw;
    }
    loading = false;
}

void Dataset::Impl::setupFields(const QSqlRecord& rec)
{
    const Schema& schema = Schema::global();
    const QString live = stripSchema(q->liveTable());
    int idIndex = -1;
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.fieldName(i).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
            idIndex = i;
            break;
        }
    }
    base = (!live.isEmpty() && idIndex >= 0) ? live : QString();
    // A result with columns its table does not have (expressions) is not live.
    if (!base.isEmpty() && schema.table(base)) {
        for (int i = 0; i < rec.count(); ++i) {
            if (!schema.column(base, rec.fieldName(i))) {
                base.clear();
                break;
            }
        }
    }
    idCol = base.isEmpty() ? -1 : idIndex;

    // Tables whose columns give the fields their types and names.
    QStringList tables;
    if (!live.isEmpty())
        tables << live;
    if (!qobject_cast<TableDataset*>(q)) {
        for (const QString& t : sqltext::analyseSelect(q->selectSql()).fromTables) {
            if (!tables.contains(t))
                tables << t;
        }
    }
    watched = tables;
    const TableDef* baseDef = base.isEmpty() ? nullptr : schema.table(base);

    // Take the fields apart: data fields are matched again by name.
    std::map<QString, std::unique_ptr<Field>> oldData;
    std::vector<std::unique_ptr<Field>> defined;
    for (auto& f : q->m_fields) {
        if (f->m_kind == FieldKind::Data)
            oldData.emplace(lower(f->m_name), std::move(f));
        else
            defined.push_back(std::move(f));
    }
    q->m_fields.clear();

    nData = rec.count();
    writeName.assign(size_t(nData), QString());
    colTypes.assign(size_t(nData), ColumnType::Text);
    QSet<QString> used;
    for (int i = 0; i < nData; ++i) {
        const QString raw = rec.fieldName(i);
        const Column* col = nullptr;
        for (const QString& t : tables) {
            col = schema.column(t, raw);
            if (col)
                break;
        }
        QString name = col ? col->name : raw;
        if (used.contains(lower(name))) {
            int n = 1;
            while (used.contains(lower(name + QStringLiteral("_%1").arg(n))))
                ++n;
            name += QStringLiteral("_%1").arg(n);
        }
        used.insert(lower(name));
        ColumnType type = col ? col->type : columnTypeOf(rec.field(i).metaType());
        if (i == idIndex)
            type = ColumnType::Integer;
        const int size = (col && type == ColumnType::Text) ? col->width : 0;

        std::unique_ptr<Field> f;
        auto it = oldData.find(lower(name));
        if (it != oldData.end()) {
            f = std::move(it->second);
            oldData.erase(it);
            f->m_name = name;
            f->m_type = type;
            f->m_size = size;
        } else {
            f = std::make_unique<Field>(q, name, FieldKind::Data, type, size);
            if (col)
                f->m_label = col->label;
        }
        f->m_column = i;
        colTypes[size_t(i)] = type;
        if (!base.isEmpty() && i != idIndex) {
            const Column* bc = baseDef ? schema.column(base, raw) : nullptr;
            if (bc)
                writeName[size_t(i)] = bc->name;
            else if (!baseDef)
                writeName[size_t(i)] = raw;
        }
        q->m_fields.push_back(std::move(f));
    }
    for (auto& entry : oldData) {
        // Kept alive for pointers a window may still hold; they read as NULL.
        entry.second->m_column = -1;
        entry.second->m_index = -1;
        retired.push_back(std::move(entry.second));
    }

    nCalc = 0;
    nMemo = 0;
    for (auto& f : defined) {
        if (f->m_kind == FieldKind::Calculated)
            f->m_column = nData + nCalc++;
    }
    for (auto& f : defined) {
        if (f->m_kind == FieldKind::Lookup) {
            f->m_column = nData + nCalc + nMemo++;
            f->m_lookupState->keyFields.clear();
            f->m_lookupState->generation = 0;
        }
        q->m_fields.push_back(std::move(f));
    }
    byName.clear();
    for (size_t i = 0; i < q->m_fields.size(); ++i) {
        Field* f = q->m_fields[i].get();
        f->m_index = int(i);
        // A field defined by the window wins over a result column of the same name.
        if (f->m_kind != FieldKind::Data || !byName.contains(lower(f->m_name)))
            byName.insert(lower(f->m_name), f);
    }

    // The filter of a query is applied while reading.
    filterCols.clear();
    clientFilter = q->m_filtered && !q->m_filter.isEmpty() && !qobject_cast<TableDataset*>(q);
    if (clientFilter) {
        for (const FilterCondition& c : q->m_filter) {
            Field* f = byName.value(lower(c.field));
            if (!f || f->m_kind != FieldKind::Data)
                throw DataError(fieldNotFound(c.field));
            filterCols.push_back({f->m_column, f->m_type, normalizeValue(c.value, f->m_type)});
        }
    }
}

bool Dataset::Impl::passesFilter(const std::vector<QVariant>& v) const
{
    for (const FilterColumn& c : filterCols) {
        if (!sameValue(normalizeValue(v[size_t(c.column)], c.type), c.value))
            return false;
    }
    return true;
}

QString Dataset::Impl::pageSql(bool after) const
{
    const auto* table = qobject_cast<const TableDataset*>(q);
    QStringList conds;
    if (q->m_filtered) {
        for (const FilterCondition& c : q->m_filter) {
            if (!sqltext::isIdentifier(c.field))
                throw DataError(fieldNotFound(c.field));
            conds << (c.value.isValid() && !c.value.isNull() ? c.field + QStringLiteral(" = ?")
                                                           : c.field + QStringLiteral(" IS NULL"));
        }
    }
    if (after)
        conds << QStringLiteral("id > ?");
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table->tableName());
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return sqltext::portable(sql + QStringLiteral(" ORDER BY id LIMIT ?"));
}

QVariantList Dataset::Impl::pageParams(bool after, int limit) const
{
    QVariantList params = q->selectParams();
    if (after)
        params << lastId;
    params << limit;
    return params;
}

// Rows of one page; returns how many the statement gave (skipped ones too).
// Adds a row read from the database at the end of the buffer. A row that was
// there before a refresh (same `id`) keeps its serial, so bookmarks and
// selections made before the refresh still find it.
void Dataset::Impl::storeFetchedRow(const std::vector<QVariant>& values, bool keyed, qint64 id)
{
    RowData r;
    r.serial = -1;
    if (keyed && !reuseSerials.isEmpty()) {
        auto it = reuseSerials.find(id);
        if (it != reuseSerials.end()) {
            r.serial = it.value();
            reuseSerials.erase(it);
        }
    }
    if (r.serial < 0)
        r.serial = nextSerial++;
    r.v = PackedRow(values, size_t(nData));
    if (serialIndexValid)
        serialIndex.insert(r.serial, int(rows.size()));
    rows.push_back(std::move(r));
}

int Dataset::Impl::takePage(QSqlQuery& query, int limit, int& added)
{
    int got = 0;
    while (got < limit && query.next()) {
        ++got;
        scratch.clear();
        for (int i = 0; i < nData; ++i)
            scratch.emplace_back(query.value(i));
        const qint64 id = idCol >= 0 ? scratch[size_t(idCol)].toLongLong() : 0;
        lastId = id;
        if (!ownInserts.isEmpty() && ownInserts.contains(id))
            continue;   // added here already
        storeFetchedRow(scratch, true, id);
        ++added;
    }
    return got;
}

int Dataset::Impl::fetch(int count)
{
    if (count <= 0)
        return 0;
    if (paged) {
        const int first = int(rows.size());
        int added = 0;
        while (pageMore && added < count) {
            const int limit = std::clamp(count - added, kBatch, 5000);
            QSqlQuery& page = runPrepared(*q->m_db, pageSql(true), pageParams(true, limit));
            int got = 0;
            try {
                got = takePage(page, limit, added);
            } catch (...) {
                page.finish();
                throw;
            }
            page.finish();
            if (got < limit) {
                pageMore = false;
                ownInserts.clear();
                reuseSerials.clear();
            }
        }
        if (added > 0 && !loading && !quiet())
            emit q->rowsInserted(first, first + added - 1);
        return added;
    }
    if (parked) {
        try {
            resumeCursor();
        } catch (...) {
            finishCursor();
            throw;
        }
        // Without a read connection the rest is read now (see openResult).
        if (reader < 0)
            count = INT_MAX;
    }
    if (!cursor)
        return 0;
    const int first = int(rows.size());
    int added = 0;
    bool skipKnown = idCol >= 0 && (dedupe || !ownInserts.isEmpty());
    cursor->want(count);
    try {
        while (added < count) {
            if (!cursor->next()) {
                if (firstLimit > 0 && consumed == firstLimit) {
                    // The first page was the limited statement's whole
                    // result: the rest comes from the whole statement.
                    dropStatement();
                    parked = true;
                    resumeCursor();
                    skipKnown = idCol >= 0 && (dedupe || !ownInserts.isEmpty());
                    cursor->want(count - added);
                    continue;
                }
                // The last row held is gone: what came after the last one
                // still there is the rest.
                if (seeking)
                    flushPending(added);
                finishCursor();
                break;
            }
            ++consumed;
            if (firstLimit > 0 && consumed == firstLimit) {
                // The row the whole statement must reach again.
                lastRaw.clear();
                lastRaw.reserve(size_t(nData));
                for (int i = 0; i < nData; ++i)
                    lastRaw.push_back(cursor->value(i));
            }
            if (skipKnown && !seeking) {
                // Rows this dataset has already: its own inserts, and when
                // read again those read before.
                const qint64 id = cursor->value(idCol).toLongLong();
                if (ownInserts.contains(id) || (dedupe && seenIds.contains(id)))
                    continue;
            }
            scratch.clear();
            for (int i = 0; i < nData; ++i)
                scratch.emplace_back(cursor->value(i));
            if (seeking) {
                seekStep(added);
                skipKnown = idCol >= 0 && (dedupe || !ownInserts.isEmpty());
                continue;
            }
            if (dedupe && idCol < 0) {
                auto it = seenRows.find(rowHash(scratch, nData));
                if (it != seenRows.end() && it.value() > 0) {
                    --it.value();
                    continue;
                }
            }
            storeRead(scratch, added);
        }
    } catch (...) {
        finishCursor();
        throw;
    }
    if (cursor && reader >= 0) {
        touch();
        q->m_db->d->watchSnapshots(*q->m_db);
    }
    if (added > 0 && !loading && !quiet())
        emit q->rowsInserted(first, first + added - 1);
    return added;
}

bool Dataset::Impl::ensureRow(int r)
{
    while (r >= int(rows.size())) {
        if (!more())
            return false;
        fetch(std::max(kBatch, r + 1 - int(rows.size())));
    }
    return r >= 0;
}

void Dataset::Impl::fetchAllRows()
{
    while (more())
        fetch(INT_MAX);
}

void Dataset::Impl::reload(bool keepPosition)
{
    stale = false;
    const int oldIdx = cur;
    const int oldCount = int(rows.size());
    QVariant keepId;
    if (keepPosition && idCol >= 0 && cur >= 0)
        keepId = rows[size_t(cur)].v[size_t(idCol)];
    QHash<qint64, qint64> serials;
    if (idCol >= 0) {
        serials.reserve(qsizetype(rows.size()));
        for (const RowData& r : rows) {
            const QVariant id = r.v[size_t(idCol)];
            if (id.isValid() && !id.isNull())
                serials.insert(id.toLongLong(), r.serial);
        }
    }
    editBuf.clear();
    assigned.clear();
    modified = false;
    lookup.clear();
    try {
        openResult();
    } catch (...) {
        rows.clear();
        cur = -1;
        bof = eof = true;
        emitReset();
        throw;
    }
    // Bookmarks stay valid for the rows that are still there.
    if (idCol >= 0 && !serials.isEmpty()) {
        for (RowData& r : rows) {
            auto it = serials.find(r.v[size_t(idCol)].toLongLong());
            if (it != serials.end()) {
                r.serial = it.value();
                serials.erase(it);
            }
        }
        reuseSerials = std::move(serials);
        if (!more())
            reuseSerials.clear();
        invalidateSerialIndex();
    }

    cur = rows.empty() ? -1 : 0;
    if (keepPosition) {
        bool found = false;
        if (keepId.isValid() && !keepId.isNull()) {
            const qint64 want = keepId.toLongLong();
            const int limit = std::max(oldCount, oldIdx + 1) + kBatch;
            loading = true;
            for (int i = 0;; ++i) {
                if (i >= int(rows.size()) && (i >= limit || !ensureRow(i)))
                    break;
                if (rows[size_t(i)].v[size_t(idCol)].toLongLong() == want) {
                    cur = i;
                    found = true;
                    break;
                }
            }
            loading = false;
        }
        if (!found && oldIdx >= 0) {
            loading = true;
            ensureRow(oldIdx);
            loading = false;
            cur = std::min(oldIdx, int(rows.size()) - 1);
        }
    }
    bof = rows.empty() || (!keepPosition);
    eof = rows.empty();
    emitReset();
}

void Dataset::refresh()
{
    d->checkActive();
    checkBrowseMode();
    const Bookmark before = bookmark();
    d->reload(true);   // dataReset: the listeners show the row again
    if (!(bookmark() == before))
        d->afterScrollHandler();
}

} // namespace lc
