#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/sql_text.h"

#include <QMetaObject>
#include <QSqlField>
#include <climits>
#include <map>

namespace lc {

namespace {

// Rows read when a result opens, and per step when the cursor runs past them:
// a few screens of a grid, so that opening a large result costs little.
constexpr int kFirstBatch = 50;
constexpr int kBatch = 50;
// A lookup cache larger than this starts again empty.
constexpr int kLookupCacheLimit = 300000;

QString lower(const QString& s)
{
    return s.toLower();
}

QString stripSchema(const QString& table)
{
    QString t = table.trimmed().toLower();
    if (t.startsWith(QLatin1String("dbo.")))
        t = t.mid(4);
    return t;
}

QStringList splitNames(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString fieldNotFound(const QString& name)
{
    return QStringLiteral("Field '%1' not found").arg(name);
}

// Key text of a lookup value as a column of the given type holds it; a null
// QString when the value cannot match any row.
QString keyText(const QVariant& v, ColumnType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Float: {
        const QVariant n = normalizeValue(v, ColumnType::Float);
        if (n.metaType().id() != QMetaType::Double)
            return {};
        const double d = n.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case ColumnType::Date:
    case ColumnType::DateTime: {
        const QVariant n = normalizeValue(v, type);
        if (n.metaType().id() != QMetaType::QDate && n.metaType().id() != QMetaType::QDateTime)
            return {};
        return displayText(n);
    }
    case ColumnType::Text:
    case ColumnType::Memo:
        break;
    }
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return displayText(v);
}

QVariant keyParam(const QString& key, ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return key.toLongLong();
    case ColumnType::Float:
        return key.toDouble();
    default:
        return key;
    }
}

} // namespace

// ================================================================ Impl

void Dataset::Impl::checkActive() const
{
    if (!q->isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::Impl::checkCanModify() const
{
    if (q->isReadOnly())
        throw DataError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Dataset::Impl::setState(DatasetState s)
{
    if (q->m_state == s)
        return;
    q->m_state = s;
    if (!quiet())
        emit q->stateChanged(s);
}

void Dataset::Impl::afterScroll()
{
    touch();
    if (!quiet()) {
        emit q->scrolled();
        emit q->recordChanged(nullptr);
    }
    afterScrollHandler();
}

void Dataset::Impl::afterScrollHandler()
{
    touch();
    if (q->afterScroll)
        q->afterScroll(*q);
}

void Dataset::Impl::emitReset()
{
    if (!quiet())
        emit q->dataReset();
}

void Dataset::Impl::emitUpdateRecord()
{
    // With controls disabled the widgets show an older row: they must not write it.
    if (!quiet())
        emit q->updateRecord();
}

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
    lastRaw.clear();
    dedupe = false;
    seenIds.clear();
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
    const int lease = db.d->acquireReader(db, this, resuming);
    const QSqlDatabase conn = lease >= 0 ? db.d->reader(lease) : db.connection();
    auto query = std::make_unique<QSqlQuery>(conn);
    // SQLite reads row by row; the PostgreSQL driver keeps the whole result
    // client side either way (and its forward-only mode would be cut short by
    // the next statement on the connection).
    query->setForwardOnly(sqlite);
    auto run = [&](const QString& text) {
        if (params.isEmpty())
            return query->exec(text);
        if (!query->prepare(text))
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
                throw DataError(errorText(query->lastError()));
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
    cursor = std::move(query);
    reader = lease;
    touch();
}

void Dataset::Impl::resumeCursor()
{
    parked = false;
    const QString sql = sqltext::portable(q->selectSql());
    const QVariantList params = q->selectParams();
    const bool check = consumed > 0 && lastRaw.size() == size_t(nData);
    execCursor(sql, params, check ? consumed - 1 : consumed, true);
    if (!check)
        return;
    // Where the rows read so far end, the statement must show the same row.
    bool same = cursor->next();
    if (same) {
        if (idCol >= 0) {
            const QVariant id = cursor->value(idCol);
            const QVariant& was = lastRaw[size_t(idCol)];
            same = !id.isNull() && !was.isNull() && id.toLongLong() == was.toLongLong();
        } else {
            for (int i = 0; i < nData && same; ++i)
                same = cursor->value(i) == lastRaw[size_t(i)];
        }
    }
    lastRaw.clear();
    if (same || idCol < 0)
        return;   // (a result without keys goes on after as many rows as it read)
    // Rows before that place changed: a live result is read again from the
    // start, and the rows it has already (by id) are left out.
    dropStatement();
    execCursor(sql, params, 0, true);
    consumed = 0;
    dedupe = true;
    seenIds.clear();
    seenIds.reserve(qsizetype(rows.size()));
    for (const RowData& r : rows) {
        const QVariant& id = r.v[size_t(idCol)];
        if (id.isValid() && !id.isNull())
            seenIds.insert(id.toLongLong());
    }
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
    if (!db.isOpen())
        throw DataError(QStringLiteral("The database is not open"));
    const QString sql = sqltext::portable(q->selectSql());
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
    execCursor(sql, params, 0, false);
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
void Dataset::Impl::storeFetchedRow(RowData&& r, bool keyed, qint64 id)
{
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
    if (serialIndexValid)
        serialIndex.insert(r.serial, int(rows.size()));
    rows.push_back(std::move(r));
}

int Dataset::Impl::takePage(QSqlQuery& query, int limit, int& added)
{
    int got = 0;
    const size_t w = width();
    while (got < limit && query.next()) {
        ++got;
        RowData r;
        r.v.reserve(w);
        for (int i = 0; i < nData; ++i)
            r.v.emplace_back(query.value(i));
        r.v.resize(w);
        const qint64 id = idCol >= 0 ? r.v[size_t(idCol)].toLongLong() : 0;
        lastId = id;
        if (!ownInserts.isEmpty() && ownInserts.contains(id))
            continue;   // added here already
        storeFetchedRow(std::move(r), true, id);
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
    const size_t w = width();
    int added = 0;
    const bool skipKnown = idCol >= 0 && (dedupe || !ownInserts.isEmpty());
    try {
        while (added < count) {
            if (!cursor->next()) {
                finishCursor();
                break;
            }
            ++consumed;
            if (skipKnown) {
                // Rows this dataset has already: its own inserts, and after a
                // changed result those read before.
                const qint64 id = cursor->value(idCol).toLongLong();
                if (ownInserts.contains(id) || (dedupe && seenIds.contains(id)))
                    continue;
            }
            RowData r;
            r.v.reserve(w);
            for (int i = 0; i < nData; ++i)
                r.v.emplace_back(cursor->value(i));
            r.v.resize(w);
            if (clientFilter && !passesFilter(r.v))
                continue;
            const bool keyed = idCol >= 0;
            const qint64 id = keyed ? r.v[size_t(idCol)].toLongLong() : 0;
            storeFetchedRow(std::move(r), keyed, id);
            ++added;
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
    const int oldIdx = cur;
    const int oldCount = int(rows.size());
    QVariant keepId;
    if (keepPosition && idCol >= 0 && cur >= 0)
        keepId = rows[size_t(cur)].v[size_t(idCol)];
    QHash<qint64, qint64> serials;
    if (idCol >= 0) {
        serials.reserve(qsizetype(rows.size()));
        for (const RowData& r : rows) {
            const QVariant& id = r.v[size_t(idCol)];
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

// ---- values

QVariant Dataset::Impl::cell(const Field* f, int r)
{
    switch (f->m_kind) {
    case FieldKind::Data:
        if (f->m_column < 0)
            return {};
        return normalizeValue(buffer(r)[size_t(f->m_column)], f->m_type);
    case FieldKind::Calculated:
        ensureCalc(r);
        return buffer(r)[size_t(f->m_column)];
    case FieldKind::Lookup:
        return lookupAt(f, r);
    }
    return {};
}

void Dataset::Impl::ensureCalc(int r)
{
    if (nCalc == 0 || !q->onCalcFields || inCalc)
        return;
    const bool editing = editingRow(r);
    if (editing ? editCalcValid : rows[size_t(r)].calcValid)
        return;
    if (editing)
        editCalcValid = true;
    else
        rows[size_t(r)].calcValid = true;
    {
        std::vector<QVariant>& buf = buffer(r);
        for (int i = nData; i < nData + nCalc; ++i)
            buf[size_t(i)] = QVariant();
    }
    inCalc = true;
    calcRow = r;
    try {
        q->onCalcFields(*q);
    } catch (...) {
        // A failing calculation leaves the fields empty; it must not break reading.
    }
    inCalc = false;
    calcRow = -1;
}

QVariant Dataset::Impl::lookupAt(const Field* f, int r)
{
    Field::LookupState& ls = *f->m_lookupState;
    Dataset* src = ls.source.data();
    if (!src)
        return {};
    if (ls.keyFields.empty()) {
        ls.plainKeys = true;
        for (const QString& k : splitNames(f->m_lookup.keyFields)) {
            Field* kf = byName.value(lower(k));
            if (!kf)
                throw DataError(fieldNotFound(k));
            if (kf == f)
                throw DataError(QStringLiteral("Circular lookup of field '%1'").arg(f->m_name));
            ls.keyFields.push_back(kf);
            ls.plainKeys = ls.plainKeys && kf->m_kind == FieldKind::Data;
        }
    }
    Impl& sd = *src->d;
    if (ls.generation != sd.lookup.generation || !ls.index) {
        ls.index = sd.lookupIndex(f->m_lookup.lookupKeyFields);
        sd.ensureLookupLayout();
        ls.resultPos = sd.lookup.position(f->m_lookup.resultField);
        if (ls.resultPos < 0)
            throw DataError(fieldNotFound(f->m_lookup.resultField));
        ls.generation = sd.lookup.generation;
    }

    // The row found last time, while the source's cache is the same and the
    // key (a stored data field) cannot have changed.
    const bool memo = ls.plainKeys && f->m_column >= 0 && !editingRow(r);
    const quint64 gen = sd.lookup.generation & 0xffffffffu;
    if (memo) {
        const QVariant& m = rows[size_t(r)].v[size_t(f->m_column)];
        if (m.isValid()) {
            const qint64 packed = *static_cast<const qlonglong*>(m.constData());
            if (quint64(packed) >> 32 == gen) {
                const int row = int(packed & 0xffffffff) - 1;
                return row < 0 ? QVariant() : sd.lookup.rows[size_t(row)][size_t(ls.resultPos)];
            }
        }
    }

    LookupCache::Index& ix = *ls.index;
    int row = -1;
    if (ls.keyFields.size() == 1 && ix.keyTypes.size() == 1) {
        // One key field (nearly every lookup): straight to the cache.
        QVariant v = cell(ls.keyFields.front(), r);
        if (v.isValid() && !v.isNull()) {
            const QString key = keyText(v, ix.keyTypes.front());
            if (!key.isNull()) {
                const auto it = ix.map.constFind(key);
                row = it != ix.map.constEnd() ? it.value() : sd.lookupRow(ix, QVariantList{std::move(v)});
            }
        }
    } else {
        QVariantList keys;
        keys.reserve(qsizetype(ls.keyFields.size()));
        bool complete = true;
        for (Field* kf : ls.keyFields) {
            QVariant v = cell(kf, r);
            if (!v.isValid() || v.isNull()) {
                complete = false;
                break;
            }
            keys.append(std::move(v));
        }
        if (complete)
            row = sd.lookupRow(ix, keys);
    }
    if (memo) {
        const quint64 now = sd.lookup.generation & 0xffffffffu;
        rows[size_t(r)].v[size_t(f->m_column)] = QVariant(qlonglong((now << 32) | quint64(row + 1)));
    }
    if (row < 0)
        return {};
    return sd.lookup.rows[size_t(row)][size_t(ls.resultPos)];
}

// ---- lookup source

QString Dataset::Impl::tableForLookup() const
{
    auto* t = qobject_cast<const TableDataset*>(q);
    if (!t)
        return {};
    if (t->tableName() != tableRaw || tableLower.isNull()) {
        tableRaw = t->tableName();
        tableLower = stripSchema(tableRaw);
    }
    return tableLower;
}

void Dataset::Impl::ensureLookupLayout()
{
    if (lookup.layoutKnown && (lookup.snapshot || !tableForLookup().isEmpty()))
        return;
    const QString table = tableForLookup();
    lookup.columns.clear();
    lookup.types.clear();
    if (!table.isEmpty()) {
        // The table's columns, as a query by key will return them.
        if (!q->m_db->isOpen())
            throw DataError(QStringLiteral("The database is not open"));
        QSqlQuery& qq = runPrepared(*q->m_db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {});
        const QSqlRecord rec = qq.record();
        qq.finish();
        for (int i = 0; i < rec.count(); ++i) {
            const Column* c = Schema::global().column(table, rec.fieldName(i));
            lookup.columns << lower(rec.fieldName(i));
            lookup.types << (c ? c->type : columnTypeOf(rec.field(i).metaType()));
        }
    } else {
        // Any other source: a copy of its rows.
        if (!q->isActive())
            throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
        fetchAllRows();
        std::vector<Field*> dataFields;
        for (const auto& f : q->m_fields) {
            if (f->m_kind == FieldKind::Data) {
                dataFields.push_back(f.get());
                lookup.columns << lower(f->m_name);
                lookup.types << f->m_type;
            }
        }
        lookup.rows.clear();
        lookup.rows.reserve(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            if (q->m_state == DatasetState::Insert && int(r) == cur)
                continue;
            std::vector<QVariant> vals;
            vals.reserve(dataFields.size());
            for (Field* f : dataFields)
                vals.push_back(normalizeValue(rows[r].v[size_t(f->m_column)], f->m_type));
            lookup.rows.push_back(std::move(vals));
        }
        lookup.snapshot = true;
    }
    lookup.layoutKnown = true;
}

std::shared_ptr<LookupCache::Index> Dataset::Impl::lookupIndex(const QString& keyFields)
{
    const QString spec = lower(keyFields).remove(QLatin1Char(' '));
    auto it = lookup.indexes.find(spec);
    if (it != lookup.indexes.end())
        return it.value();
    ensureLookupLayout();
    auto ix = std::make_shared<LookupCache::Index>();
    ix->keyColumns = splitNames(keyFields);
    for (const QString& k : ix->keyColumns) {
        const int pos = lookup.position(k);
        if (pos < 0)
            throw DataError(fieldNotFound(k));
        ix->keyPos << pos;
        ix->keyTypes << lookup.types[pos];
    }
    if (lookup.snapshot) {
        for (size_t r = 0; r < lookup.rows.size(); ++r) {
            QString key;
            bool ok = true;
            for (int i = 0; i < ix->keyPos.size(); ++i) {
                const QString part = keyText(lookup.rows[r][size_t(ix->keyPos[i])], ix->keyTypes[i]);
                if (part.isNull()) {
                    ok = false;
                    break;
                }
                if (i)
                    key += QChar(0x1f);
                key += part;
            }
            if (ok && !ix->map.contains(key))
                ix->map.insert(key, int(r));
        }
    }
    lookup.indexes.insert(spec, ix);
    return ix;
}

int Dataset::Impl::lookupRow(LookupCache::Index& ix, const QVariantList& keyValues)
{
    if (keyValues.size() != ix.keyPos.size())
        return -1;
    QString key;
    if (keyValues.size() == 1) {
        key = keyText(keyValues.first(), ix.keyTypes.first());
        if (key.isNull())
            return -1;
    } else {
        for (int i = 0; i < keyValues.size(); ++i) {
            const QString part = keyText(keyValues.at(i), ix.keyTypes.at(i));
            if (part.isNull())
                return -1;
            if (i)
                key += QChar(0x1f);
            key += part;
        }
    }
    const auto it = ix.map.constFind(key);
    if (it != ix.map.constEnd())
        return it.value();
    if (lookup.snapshot)
        return -1;

    // One indexed query per key not seen yet.
    const QString table = tableForLookup();
    if (table.isEmpty())
        return -1;
    if (int(lookup.rows.size()) >= kLookupCacheLimit || ix.map.size() >= kLookupCacheLimit) {
        // Start again; rows remembered by lookup fields are void with the new generation.
        lookup.rows.clear();
        for (auto& other : lookup.indexes)
            other->map.clear();
        ++lookup.generation;
    }
    QStringList conds;
    QVariantList params;
    const QStringList parts = keyValues.size() == 1 ? QStringList{key} : key.split(QChar(0x1f));
    for (int i = 0; i < ix.keyColumns.size(); ++i) {
        conds << ix.keyColumns.at(i) + QStringLiteral(" = ?");
        params << keyParam(parts.at(i), ix.keyTypes.at(i));
    }
    if (q->m_filtered) {
        for (const FilterCondition& c : q->m_filter) {
            if (!sqltext::isIdentifier(c.field))
                continue;
            if (!c.value.isValid() || c.value.isNull()) {
                conds << c.field + QStringLiteral(" IS NULL");
            } else {
                conds << c.field + QStringLiteral(" = ?");
                params << c.value;
            }
        }
    }
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id")
                            .arg(table, conds.join(QStringLiteral(" AND ")));
    QSqlQuery& qq = runPrepared(*q->m_db, sql, params);
    int found = -1;
    if (qq.next()) {
        std::vector<QVariant> vals(size_t(lookup.columns.size()));
        const int n = std::min(int(vals.size()), qq.record().count());
        for (int i = 0; i < n; ++i)
            vals[size_t(i)] = normalizeValue(qq.value(i), lookup.types[i]);
        lookup.rows.push_back(std::move(vals));
        found = int(lookup.rows.size()) - 1;
    }
    qq.finish();
    ix.map.insert(key, found);
    return found;
}

// ---- writing

void Dataset::Impl::writeInsert()
{
    Database& db = *q->m_db;
    QStringList cols, marks;
    QVariantList vals;
    for (int i = 0; i < nData; ++i) {
        if (writeName[size_t(i)].isEmpty() || !assigned[size_t(i)])
            continue;
        cols << writeName[size_t(i)];
        marks << QStringLiteral("?");
        vals << editBuf[size_t(i)];
    }
    const bool explicitId = idCol >= 0 && assigned[size_t(idCol)] && editBuf[size_t(idCol)].isValid()
        && !editBuf[size_t(idCol)].isNull();
    if (explicitId) {
        cols << QStringLiteral("id");
        marks << QStringLiteral("?");
        vals << editBuf[size_t(idCol)];
    }
    QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(base)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(base, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const bool pg = db.driver() == Driver::PostgreSQL;
    if (pg)
        sql += QStringLiteral(" RETURNING id");
    QSqlQuery& qq = runPrepared(db, sql, vals);
    QVariant id;
    if (pg) {
        if (qq.next())
            id = qq.value(0);
    } else {
        id = qq.lastInsertId();
    }
    qq.finish();
    if (explicitId && pg) {
        QSqlQuery& s = runPrepared(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                                      "GREATEST((SELECT MAX(id) FROM %1), 1))").arg(base), {});
        s.finish();
    }
    if (idCol >= 0)
        editBuf[size_t(idCol)] = id.isValid() ? QVariant(id.toLongLong()) : QVariant();
}

void Dataset::Impl::writeUpdate()
{
    Database& db = *q->m_db;
    const RowData& row = rows[size_t(cur)];
    QStringList sets, conds;
    QVariantList vals, condVals;
    for (int i = 0; i < nData; ++i) {
        if (writeName[size_t(i)].isEmpty() || !assigned[size_t(i)])
            continue;
        const ColumnType type = colTypes[size_t(i)];
        const QVariant& raw = row.v[size_t(i)];
        if (sameValue(editBuf[size_t(i)], normalizeValue(raw, type)))
            continue;
        sets << writeName[size_t(i)] + QStringLiteral(" = ?");
        vals << editBuf[size_t(i)];
        if (q->m_updateMode == UpdateMode::WhereChanged) {
            if (!raw.isValid() || raw.isNull()) {
                conds << writeName[size_t(i)] + QStringLiteral(" IS NULL");
            } else {
                conds << writeName[size_t(i)] + QStringLiteral(" = ?");
                condVals << raw;
            }
        }
    }
    if (sets.isEmpty())
        return;
    const QVariant id = row.v[size_t(idCol)];
    if (!id.isValid() || id.isNull())
        throw DataError(QStringLiteral("The record has no key"));
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(base, sets.join(QStringLiteral(", ")));
    vals << id;
    for (const QString& c : conds)
        sql += QStringLiteral(" AND ") + c;
    vals << condVals;
    QSqlQuery& qq = runPrepared(db, sql, vals);
    const int affected = qq.numRowsAffected();
    qq.finish();
    if (affected == 0)
        throw ConflictError();
}

void Dataset::Impl::notifyWrite()
{
    lookup.clear();
    selfWrite = true;
    try {
        q->m_db->notifyTableChanged(base);
    } catch (...) {
    }
    selfWrite = false;
}

void Dataset::Impl::onTableChanged(const QString& table)
{
    const QString own = tableForLookup();
    if (!own.isEmpty() && own == table)
        lookup.clear();
    if (!autoRefresh || selfWrite || !q->isActive())
        return;
    if (!watched.contains(table))
        return;
    scheduleRefresh();
}

void Dataset::Impl::scheduleRefresh()
{
    if (refreshQueued)
        return;
    refreshQueued = true;
    // Queued so that a burst of writes gives one refresh.
    QMetaObject::invokeMethod(
        q,
        [this] {
            refreshQueued = false;
            if (!q->isActive())
                return;
            if (q->isEditing()) {
                refreshPending = true;
                return;
            }
            try {
                q->refresh();
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

// ================================================================ Dataset

Dataset::Dataset(QObject* parent, Database* db)
    : QObject(parent), d(std::make_unique<Impl>(this)), m_db(db ? db : &Database::instance())
{
    connect(m_db, &Database::tableChanged, this, [this](const QString& t) { d->onTableChanged(t); });
    connect(m_db, &Database::closing, this, [this] {
        try {
            close();
        } catch (...) {
            d->reset();
            m_state = DatasetState::Inactive;
        }
    });
}

Dataset::~Dataset()
{
    // Closing without the handlers: the window they belong to is going.
    d->reset();
    m_state = DatasetState::Inactive;
}

bool Dataset::isReadOnly() const
{
    if (m_readOnlyFlag)
        return true;
    return isActive() ? d->base.isEmpty() : liveTable().isEmpty();
}

void Dataset::open()
{
    if (isActive())
        return;
    d->editBuf.clear();
    d->assigned.clear();
    d->modified = false;
    d->lookup.clear();
    d->lookup.layoutKnown = false;
    d->openResult();
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->setState(DatasetState::Browse);
    d->emitReset();
    if (afterOpen)
        afterOpen(*this);
    d->afterScrollHandler();
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    d->reset();
    d->refreshPending = false;
    d->setState(DatasetState::Inactive);
    d->emitReset();
}

void Dataset::first()
{
    d->checkActive();
    checkBrowseMode();
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->afterScroll();
}

void Dataset::last()
{
    d->checkActive();
    checkBrowseMode();
    d->fetchAllRows();
    d->cur = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    d->afterScroll();
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

int Dataset::moveBy(int distance)
{
    d->checkActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    int moved = 0;
    if (distance > 0) {
        d->bof = false;
        while (moved < distance) {
            if (!d->ensureRow(d->cur + 1)) {
                d->eof = true;
                break;
            }
            ++d->cur;
            ++moved;
        }
    } else {
        d->eof = false;
        while (moved < -distance) {
            if (d->cur <= 0) {
                d->bof = true;
                break;
            }
            --d->cur;
            ++moved;
        }
    }
    if (d->rows.empty()) {
        d->bof = d->eof = true;
        d->cur = -1;
    }
    d->afterScroll();
    return distance > 0 ? moved : -moved;
}

bool Dataset::eof() const
{
    return d->eof;
}

bool Dataset::bof() const
{
    return d->bof;
}

int Dataset::recordCount()
{
    if (!isActive())
        return 0;
    d->fetchAllRows();
    return int(d->rows.size());
}

bool Dataset::isEmpty() const
{
    return d->rows.empty();
}

int Dataset::recNo() const
{
    return d->cur + 1;
}

void Dataset::setRecNo(int recNo)
{
    moveToRow(recNo - 1);
}

bool Dataset::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    d->checkActive();
    checkBrowseMode();
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("Locate needs one value per field"));
    std::vector<Field*> fs;
    for (const QString& n : fields)
        fs.push_back(fieldByName(n));
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    std::vector<QVariant> wanted;
    std::vector<QString> wantedText;
    for (size_t i = 0; i < fs.size(); ++i) {
        const QVariant& v = values.at(qsizetype(i));
        wanted.push_back(normalizeValue(v, fs[i]->m_type));
        wantedText.push_back(ci ? displayText(v).toLower() : displayText(v));
    }
    for (int r = 0;; ++r) {
        if (r >= int(d->rows.size()) && !d->ensureRow(r))
            break;
        bool match = true;
        for (size_t i = 0; i < fs.size() && match; ++i) {
            const QVariant have = d->cell(fs[i], r);
            const bool textual = fs[i]->m_type == ColumnType::Text || fs[i]->m_type == ColumnType::Memo;
            if (!wanted[i].isValid()) {
                match = !have.isValid() || have.isNull() || (textual && displayText(have).isEmpty());
            } else if (textual || ci || partial) {
                QString h = displayText(have);
                if (ci)
                    h = h.toLower();
                match = partial ? h.startsWith(wantedText[i]) : h == wantedText[i];
            } else {
                match = sameValue(have, wanted[i]);
            }
        }
        if (match) {
            d->cur = r;
            d->bof = d->eof = false;
            d->afterScroll();
            return true;
        }
    }
    return false;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const QStringList names = splitNames(field);
    if (names.size() > 1 && value.metaType().id() == QMetaType::QVariantList)
        return locate(names, value.toList(), options);
    return locate(QStringList{field.trimmed()}, QVariantList{value}, options);
}

Bookmark Dataset::bookmark() const
{
    if (d->cur < 0 || size_t(d->cur) >= d->rows.size())
        return {};
    return Bookmark{d->rows[size_t(d->cur)].serial};
}

bool Dataset::bookmarkValid(const Bookmark& b) const
{
    return rowOf(b) >= 0;
}

void Dataset::gotoBookmark(const Bookmark& b)
{
    d->checkActive();
    checkBrowseMode();
    const int r = rowOf(b);
    if (r < 0)
        throw DataError(QStringLiteral("Record not found"));
    d->cur = r;
    d->bof = d->eof = false;
    d->afterScroll();
}

// ---- editing

void Dataset::append()
{
    d->checkActive();
    checkBrowseMode();
    d->checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    d->fetchAllRows();
    startNewRow(int(d->rows.size()));
}

void Dataset::insert()
{
    d->checkActive();
    checkBrowseMode();
    d->checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    startNewRow(d->cur < 0 ? 0 : d->cur);
}

// Adds an empty row at pos, makes it current in insert state and lets
// onNewRecord fill it; if that fails the row goes again.
void Dataset::startNewRow(int pos)
{
    d->savedCur = d->cur;
    RowData r;
    r.serial = d->nextSerial++;
    r.v.resize(d->width());
    if (pos == int(d->rows.size())) {
        d->rows.push_back(std::move(r));
        if (d->serialIndexValid)
            d->serialIndex.insert(d->rows.back().serial, pos);
    } else {
        d->rows.insert(d->rows.begin() + pos, std::move(r));
        d->invalidateSerialIndex();
    }
    d->editBuf.assign(d->width(), QVariant());
    d->assigned.assign(d->width(), 0);
    d->editCalcValid = false;
    d->cur = pos;
    d->bof = d->eof = false;
    if (!d->quiet())
        emit rowsInserted(pos, pos);
    d->setState(DatasetState::Insert);
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    d->modified = false;
    d->afterScroll();
}

void Dataset::edit()
{
    d->checkActive();
    if (isEditing())
        return;
    if (d->rows.empty()) {
        append();
        return;
    }
    d->checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    d->editBuf = d->rows[size_t(d->cur)].v;
    d->assigned.assign(d->editBuf.size(), 0);
    d->modified = false;
    d->editCalcValid = false;
    d->setState(DatasetState::Edit);
}

void Dataset::post()
{
    d->checkActive();
    if (!isEditing())
        return;
    d->emitUpdateRecord();
    d->doPost();
}

void Dataset::Impl::doPost()
{
    if (!q->isEditing())
        return;
    if (q->beforePost)
        q->beforePost(*q);
    if (!q->isEditing())
        return;
    const bool inserting = q->m_state == DatasetState::Insert;
    if (inserting)
        writeInsert();
    else
        writeUpdate();
    // Rows still to be read must not bring the new row a second time.
    if (inserting && more() && idCol >= 0)
        ownInserts.insert(editBuf[size_t(idCol)].toLongLong());

    RowData& row = rows[size_t(cur)];
    row.v = std::move(editBuf);
    row.calcValid = false;
    for (size_t i = size_t(nData + nCalc); i < row.v.size(); ++i)
        row.v[i] = QVariant();   // keys may have changed: look up again
    editBuf.clear();
    assigned.clear();
    modified = false;
    const int r = cur;
    setState(DatasetState::Browse);
    if (!quiet()) {
        emit q->rowChanged(r);
        emit q->recordChanged(nullptr);
    }
    notifyWrite();
    if (q->afterPost)
        q->afterPost(*q);
    if (refreshPending) {
        refreshPending = false;
        scheduleRefresh();
    }
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (!isEditing())
        return;
    if (m_state == DatasetState::Insert) {
        const int pos = d->cur;
        d->rows.erase(d->rows.begin() + pos);
        d->invalidateSerialIndex();
        if (!d->quiet())
            emit rowsRemoved(pos, pos);
        int back = d->savedCur;
        if (back >= int(d->rows.size()))
            back = int(d->rows.size()) - 1;
        d->cur = d->rows.empty() ? -1 : std::max(back, 0);
        d->bof = d->eof = d->rows.empty();
    }
    d->editBuf.clear();
    d->assigned.clear();
    d->modified = false;
    d->setState(DatasetState::Browse);
    if (afterCancel)
        afterCancel(*this);
    d->afterScroll();
    if (d->refreshPending) {
        d->refreshPending = false;
        d->scheduleRefresh();
    }
}

void Dataset::remove()
{
    d->checkActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (d->rows.empty() || d->cur < 0)
        throw DataError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->checkCanModify();
    if (m_state == DatasetState::Edit) {
        d->editBuf.clear();
        d->assigned.clear();
        d->modified = false;
        d->setState(DatasetState::Browse);
    }
    if (beforeDelete)
        beforeDelete(*this);
    const QVariant id = d->rows[size_t(d->cur)].v[size_t(d->idCol)];
    if (!id.isValid() || id.isNull())
        throw DataError(QStringLiteral("The record has no key"));
    QSqlQuery& qq = runPrepared(*m_db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(d->base), {id});
    qq.finish();
    const int pos = d->cur;
    d->rows.erase(d->rows.begin() + pos);
    d->invalidateSerialIndex();
    if (!d->quiet())
        emit rowsRemoved(pos, pos);
    if (pos >= int(d->rows.size()))
        d->ensureRow(pos);
    d->cur = std::min(pos, int(d->rows.size()) - 1);
    d->bof = d->rows.empty();
    d->eof = d->rows.empty();
    d->notifyWrite();
    if (afterDelete)
        afterDelete(*this);
    d->afterScroll();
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

void Dataset::checkBrowseMode()
{
    runLeaveRowChecks();
    if (!isEditing())
        return;
    d->emitUpdateRecord();
    if (!isEditing())
        return;
    if (d->modified) {
        d->doPost();
    } else if (m_state == DatasetState::Insert) {
        // A new row nobody typed into goes away again.
        cancel();
    } else {
        d->editBuf.clear();
        d->assigned.clear();
        d->setState(DatasetState::Browse);
    }
}

// ---- fields

Field* Dataset::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw DataError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_fields[size_t(index)].get();
}

Field* Dataset::findField(const QString& name) const
{
    return d->byName.value(lower(name.trimmed()), nullptr);
}

Field* Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DataError(fieldNotFound(name));
    return f;
}

QList<Field*> Dataset::fields() const
{
    QList<Field*> out;
    out.reserve(qsizetype(m_fields.size()));
    for (const auto& f : m_fields)
        out << f.get();
    return out;
}

Field* Dataset::addLookupField(const QString& name, const QString& keyFields, Dataset* source,
                               const QString& lookupKeyFields, const QString& resultField, ColumnType type,
                               int size)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (!source)
        throw DataError(QStringLiteral("Lookup field '%1' has no lookup dataset").arg(name));
    // Without a type of its own the field takes the type of the column it shows.
    if (type == ColumnType::Text && size == 0) {
        const QString table = source->baseTable();
        if (const Column* c = table.isEmpty() ? nullptr : Schema::global().column(table, resultField)) {
            type = c->type;
            size = c->type == ColumnType::Text ? c->width : 0;
        }
    }
    auto f = std::make_unique<Field>(this, name, FieldKind::Lookup, type, size);
    f->m_lookup = Field::LookupDef{keyFields, source, lookupKeyFields, resultField};
    f->m_lookupState = std::make_shared<Field::LookupState>();
    f->m_lookupState->source = source;
    Field* out = f.get();
    out->m_index = int(m_fields.size());
    m_fields.push_back(std::move(f));
    d->byName.insert(lower(name), out);
    return out;
}

Field* Dataset::addCalculatedField(const QString& name, ColumnType type, int size)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    auto f = std::make_unique<Field>(this, name, FieldKind::Calculated, type, size);
    Field* out = f.get();
    out->m_index = int(m_fields.size());
    m_fields.push_back(std::move(f));
    d->byName.insert(lower(name), out);
    return out;
}

QVariant Dataset::lookupValue(const QString& keyFields, const QVariantList& keyValues, const QString& resultField)
{
    for (const QVariant& v : keyValues) {
        if (!v.isValid() || v.isNull())
            return {};
    }
    std::shared_ptr<LookupCache::Index> ix = d->lookupIndex(keyFields);
    d->ensureLookupLayout();
    const int pos = d->lookup.position(resultField);
    if (pos < 0)
        throw DataError(fieldNotFound(resultField));
    const int row = d->lookupRow(*ix, keyValues);
    if (row < 0)
        return {};
    return d->lookup.rows[size_t(row)][size_t(pos)];
}

// ---- filter

void Dataset::setFilter(const QList<FilterCondition>& conditions)
{
    if (isActive())
        checkBrowseMode();
    m_filter = conditions;
    d->lookup.clear();
    if (isActive() && m_filtered) {
        d->reload(false);
        d->afterScrollHandler();
    }
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    d->lookup.clear();
    if (isActive()) {
        d->reload(false);
        d->afterScrollHandler();
    }
}

// ---- writing back

QString Dataset::baseTable() const
{
    if (isActive())
        return d->base;
    return stripSchema(liveTable());
}

void Dataset::setAutoRefresh(bool on)
{
    d->autoRefresh = on;
}

// ---- controls

void Dataset::disableControls()
{
    if (m_disableCount++ == 0)
        d->stateAtDisable = m_state;
}

void Dataset::enableControls()
{
    if (m_disableCount <= 0)
        return;
    if (--m_disableCount > 0)
        return;
    emit dataReset();
    if (d->stateAtDisable != m_state)
        emit stateChanged(m_state);
}

// ---- read side

int Dataset::rowCount() const
{
    return int(d->rows.size());
}

bool Dataset::canFetchMore() const
{
    return d->more();
}

void Dataset::fetchMore(int count)
{
    d->fetch(count);
}

void Dataset::fetchAll()
{
    d->fetchAllRows();
}

int Dataset::currentRow() const
{
    return d->cur;
}

QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || size_t(row) >= d->rows.size() || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    try {
        return d->cell(m_fields[size_t(fieldIndex)].get(), row);
    } catch (const DataError&) {
        return {};
    }
}

QString Dataset::textAt(int row, int fieldIndex) const
{
    return displayText(valueAt(row, fieldIndex));
}

Bookmark Dataset::bookmarkAt(int row) const
{
    if (row < 0 || size_t(row) >= d->rows.size())
        return {};
    return Bookmark{d->rows[size_t(row)].serial};
}

int Dataset::rowOf(const Bookmark& b) const
{
    if (!b.isValid())
        return -1;
    if (!d->serialIndexValid) {
        d->serialIndex.clear();
        d->serialIndex.reserve(qsizetype(d->rows.size()));
        for (size_t i = 0; i < d->rows.size(); ++i)
            d->serialIndex.insert(d->rows[i].serial, int(i));
        d->serialIndexValid = true;
    }
    return d->serialIndex.value(b.serial, -1);
}

void Dataset::moveToRow(int row)
{
    d->checkActive();
    checkBrowseMode();
    if (row < 0)
        row = 0;
    d->ensureRow(row);
    if (d->rows.empty()) {
        d->cur = -1;
        d->bof = d->eof = true;
    } else {
        d->cur = std::min(row, int(d->rows.size()) - 1);
        d->bof = d->eof = false;
    }
    d->afterScroll();
}

// ================================================================ TableDataset

TableDataset::TableDataset(QObject* parent, Database* db)
    : Dataset(parent, db)
{
}

TableDataset::TableDataset(const QString& table, QObject* parent, Database* db)
    : Dataset(parent, db), m_table(table)
{
}

void TableDataset::setTableName(const QString& table)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_table = table;
}

QString TableDataset::selectSql() const
{
    if (!sqltext::isIdentifier(m_table))
        throw DataError(QStringLiteral("Table '%1' is not a valid name").arg(m_table));
    QString sql = QStringLiteral("SELECT * FROM %1").arg(m_table);
    if (isFiltered() && !filter().isEmpty()) {
        QStringList conds;
        for (const FilterCondition& c : filter()) {
            if (!sqltext::isIdentifier(c.field))
                throw DataError(fieldNotFound(c.field));
            conds << (c.value.isValid() && !c.value.isNull() ? c.field + QStringLiteral(" = ?")
                                                           : c.field + QStringLiteral(" IS NULL"));
        }
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    }
    return sql + QStringLiteral(" ORDER BY id");
}

QVariantList TableDataset::selectParams() const
{
    QVariantList params;
    if (isFiltered()) {
        for (const FilterCondition& c : filter()) {
            if (c.value.isValid() && !c.value.isNull())
                params << c.value;
        }
    }
    return params;
}

// ================================================================ QueryDataset

QueryDataset::QueryDataset(QObject* parent, Database* db)
    : Dataset(parent, db)
{
}

void QueryDataset::setSql(const QString& sql, const QVariantList& params)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_sql = sql;
    m_params = params;
    m_liveParsed = false;
}

void QueryDataset::setParams(const QVariantList& params)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_params = params;
}

int QueryDataset::execSql(const QString& sql, const QVariantList& params)
{
    return database().execute(sql, params);
}

QString QueryDataset::selectSql() const
{
    if (m_sql.trimmed().isEmpty())
        throw DataError(QStringLiteral("The query has no SQL statement"));
    return m_sql;
}

QVariantList QueryDataset::selectParams() const
{
    return m_params;
}

QString QueryDataset::liveTable() const
{
    if (!m_liveParsed) {
        m_liveTable = sqltext::analyseSelect(m_sql).singleTable;
        m_liveParsed = true;
    }
    return m_liveTable;
}

} // namespace lc
