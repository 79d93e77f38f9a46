// Dataset: values of the current row, calculated fields, lookup fields and
// the dataset as a lookup source.
#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/sql_text.h"

#include <QSqlField>

namespace lc {

namespace {

// A lookup cache larger than this starts again empty.
constexpr int kLookupCacheLimit = 300000;

// Key text of a lookup value as a column of the given type holds it; a null
// QString when the value cannot match any row.
QString keyText(const QVariant& v, ColumnType type)
{
    // A null or invalid key gives a null text, which no row's key can equal.
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ColumnType::Integer:
    // Integers and floats are both keyed through their double value, so 5, 5.0 and "5" all give
    // "5" and 2.5 gives "2.5". A value that does not become a double cannot match.
    case ColumnType::Float: {
        const QVariant n = normalizeValue(v, ColumnType::Float);
        if (n.metaType().id() != QMetaType::Double)
            return {};
        const double d = n.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        // Seventeen significant digits keep distinct doubles distinct as keys.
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
    // Text keys are kept exactly, so case and spaces count.
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return displayText(v);
}

// Turns a key text back into a typed parameter for a query. Integer keys bind as 64-bit integers
// and float keys as doubles; other types bind as the text itself.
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

// ---- values

QVariant Dataset::Impl::cell(const Field* f, int r)
{
    switch (f->m_kind) {
    case FieldKind::Data:
        if (f->m_column < 0)
            return {};
        return normalizeValue(dataAt(r, f->m_column), f->m_type);
    case FieldKind::Calculated:
        ensureCalc(r);
        // Calculated values live in the row's widened buffer, after the data columns (positions
        // nData to nData + nCalc - 1).
        return widen(r)[size_t(f->m_column)];
    case FieldKind::Lookup:
        return lookupAt(f, r);
    }
    return {};
}

void Dataset::Impl::ensureCalc(int r)
{
    // inCalc stops recursion when the handler reads calculated fields of the row it is filling.
    if (nCalc == 0 || !q->onCalcFields || inCalc)
        return;
    // The row being edited has its own validity flag; other rows each keep calcValid.
    const bool editing = editingRow(r);
    if (editing ? editCalcValid : rows[size_t(r)].calcValid)
        return;
    // The row is marked valid before the handler runs, so a handler that throws is not run again
    // on every read; its fields then stay empty.
    if (editing)
        editCalcValid = true;
    else
        rows[size_t(r)].calcValid = true;
    {
        std::vector<QVariant>& buf = widen(r);
        // Old values are cleared so that a field the handler does not set reads as empty.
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
    // Key fields are resolved by name on first use only. plainKeys stays true only when every key
    // is a data field, which allows the memo below.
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
    // The index and result position are fetched again after limitLookupCache raises the source's
    // generation.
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
    if (memo && rows[size_t(r)].extra.size() > size_t(f->m_column)) {
        const QVariant& m = rows[size_t(r)].extra[size_t(f->m_column)];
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
                auto it = ix.map.constFind(key);
                // On a miss against a queried source, keys of nearby rows are read in one query
                // first; a key still missing then gets its own query in lookupRow.
                if (it == ix.map.constEnd() && !sd.lookup.snapshot) {
                    prefetchLookups(ls, ix, sd, r, key);
                    it = ix.map.constFind(key);
                }
                row = it != ix.map.constEnd() ? it.value() : sd.lookupRow(ix, QVariantList{std::move(v)});
            }
        }
    } else {
        // Compound keys: any null part leaves row at -1, with no query.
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
    // Misses are memoized too (row -1 is stored as 0).
    if (memo) {
        const quint64 now = sd.lookup.generation & 0xffffffffu;
        widen(r)[size_t(f->m_column)] = QVariant(qlonglong((now << 32) | quint64(row + 1)));
    }
    if (row < 0)
        return {};
    return sd.lookup.rows[size_t(row)][size_t(ls.resultPos)];
}

// ---- lookup source

QString Dataset::Impl::tableForLookup() const
{
    // Only a TableDataset source is queried by key; any other source gives "" and is copied whole.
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
    // A known layout is kept for a snapshot or a table source; a source with no table and no
    // snapshot is laid out again.
    if (lookup.layoutKnown && (lookup.snapshot || !tableForLookup().isEmpty()))
        return;
    const QString table = tableForLookup();
    lookup.columns.clear();
    lookup.types.clear();
    if (!table.isEmpty()) {
        // The table's columns, as a query by key will return them.
        q->m_db->ensureConnected();
        // "WHERE 1 = 0" returns no rows, only the column record, which gives the names and the
        // driver's types.
        QSqlQuery& qq = runPrepared(*q->m_db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {});
        const QSqlRecord rec = qq.record();
        qq.finish();
        for (int i = 0; i < rec.count(); ++i) {
            const Column* c = Schema::global().column(table, rec.fieldName(i));
            lookup.columns << lower(rec.fieldName(i));
            // The schema's type is used when the column is described, else the type the driver
            // reports.
            lookup.types << (c ? c->type : columnTypeOf(rec.field(i).metaType()));
        }
    } else {
        // Any other source: a copy of its rows.
        checkActive();
        freshen();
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
            // The row being inserted is left out. Positions in lookup.rows then differ from
            // dataset rows after it.
            if (q->m_state == DatasetState::Insert && int(r) == cur)
                continue;
            std::vector<QVariant> vals;
            vals.reserve(dataFields.size());
            for (Field* f : dataFields)
                vals.push_back(normalizeValue(rows[r].v[size_t(f->m_column)], f->m_type));
            lookup.rows.push_back(std::move(vals));
        }
        // For a snapshot, lookupRow never queries: a key missing from the index has no row.
        lookup.snapshot = true;
    }
    lookup.layoutKnown = true;
}

std::shared_ptr<LookupCache::Index> Dataset::Impl::lookupIndex(const QString& keyFields)
{
    // The spec is lowered and its spaces removed, so "CustID, Name" and "custid,name" share one
    // index.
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
    // A snapshot index is built over all copied rows. Compound parts are joined with the 0x1f
    // separator, rows with a null part are skipped, and the first row for a key wins.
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
    // The map holds misses (-1) as well as hits, so a key not found is not queried again.
    const auto it = ix.map.constFind(key);
    if (it != ix.map.constEnd())
        return it.value();
    if (lookup.snapshot)
        return -1;

    // One indexed query per key not seen yet.
    const QString table = tableForLookup();
    if (table.isEmpty())
        return -1;
    limitLookupCache();
    QStringList conds;
    QVariantList params;
    // Compound keys are split back on 0x1f; a single key is used whole.
    const QStringList parts = keyValues.size() == 1 ? QStringList{key} : key.split(QChar(0x1f));
    for (int i = 0; i < ix.keyColumns.size(); ++i) {
        conds << ix.keyColumns.at(i) + QStringLiteral(" = ?");
        params << keyParam(parts.at(i), ix.keyTypes.at(i));
    }
    // The source's own filter is added, so lookups see only rows the source would show.
    conds << lookupFilter(params);
    // ORDER BY id: when the key is not unique, the row with the lowest id is taken.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id")
                            .arg(table, conds.join(QStringLiteral(" AND ")));
    QSqlQuery& qq = runPrepared(*q->m_db, sql, params);
    int found = -1;
    if (qq.next()) {
        std::vector<QVariant> vals(size_t(lookup.columns.size()));
        // At most the columns of the known layout are copied.
        const int n = std::min(int(vals.size()), qq.record().count());
        for (int i = 0; i < n; ++i)
            vals[size_t(i)] = normalizeValue(qq.value(i), lookup.types[i]);
        lookup.rows.push_back(std::move(vals));
        found = int(lookup.rows.size()) - 1;
    }
    finishRows(qq, q->m_db->connection(), sql);
    ix.map.insert(key, found);
    return found;
}

void Dataset::Impl::limitLookupCache()
{
    // The cache counts as full when the rows or any one index reach kLookupCacheLimit.
    bool full = int(lookup.rows.size()) >= kLookupCacheLimit;
    for (const auto& ix : std::as_const(lookup.indexes))
        full = full || ix->map.size() >= kLookupCacheLimit;
    if (!full)
        return;
    // Start again; rows remembered by lookup fields are void with the new generation.
    lookup.rows.clear();
    for (auto& other : lookup.indexes) {
        other->map.clear();
        other->asked.clear();
    }
    // Raising the generation voids every packed memo and makes each lookup field fetch its index
    // and result position again.
    ++lookup.generation;
}

// The dataset's own filter as conditions of a query by key.
QStringList Dataset::Impl::lookupFilter(QVariantList& params) const
{
    QStringList conds;
    if (!q->m_filtered)
        return conds;
    for (const FilterCondition& c : q->m_filter) {
        // A condition whose field is not a plain identifier is left out of the query text.
        if (!sqltext::isIdentifier(c.field))
            continue;
        if (!c.value.isValid() || c.value.isNull()) {
            conds << c.field + QStringLiteral(" IS NULL");
        } else {
            conds << c.field + QStringLiteral(" = ?");
            params << c.value;
        }
    }
    return conds;
}

// Reads the rows of several keys of a one-column text or whole-number index in
// one query, each key's first row by id as a query for that key alone finds
// it. Keys no row holds exactly are left to the query for one key.
void Dataset::Impl::lookupRows(LookupCache::Index& ix, const QStringList& keys)
{
    const QString table = tableForLookup();
    if (table.isEmpty() || lookup.snapshot || ix.keyPos.size() != 1 || keys.isEmpty())
        return;
    limitLookupCache();
    const ColumnType type = ix.keyTypes.first();
    QSet<QString> wanted;
    QStringList marks;
    QVariantList params;
    for (const QString& k : keys) {
        // Keys already mapped and repeated keys are not asked for again.
        if (ix.map.contains(k) || wanted.contains(k))
            continue;
        wanted.insert(k);
        marks << QStringLiteral("?");
        params << keyParam(k, type);
    }
    // When every key is known, no query runs; they are only marked as asked.
    if (wanted.isEmpty()) {
        for (const QString& k : keys)
            ix.asked.insert(k);
        return;
    }
    // The list is filled up to a few fixed lengths with its last key again,
    // so that the prepared statement of each length is used again instead
    // of a new one being made for every count of keys.
    qsizetype length = 8;
    while (length < marks.size())
        length = length < 64 ? length * 2 : length + 64;
    // Padding repeats the last key; a repeated value in IN changes no result.
    const QVariant last = params.last();
    while (marks.size() < length) {
        marks << QStringLiteral("?");
        params << last;
    }
    QStringList conds{ix.keyColumns.first() + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')')};
    conds << lookupFilter(params);
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id")
                            .arg(table, conds.join(QStringLiteral(" AND ")));
    QSqlQuery& qq = runPrepared(*q->m_db, sql, params);
    const int keyPos = ix.keyPos.first();
    // Rows arrive in id order; the map check keeps only each key's first row.
    while (qq.next()) {
        std::vector<QVariant> vals(size_t(lookup.columns.size()));
        const int n = std::min(int(vals.size()), qq.record().count());
        for (int i = 0; i < n; ++i)
            vals[size_t(i)] = normalizeValue(qq.value(i), lookup.types[i]);
        if (keyPos >= n)
            break;
        const QString k = keyText(vals[size_t(keyPos)], type);
        // A row whose key text is not exactly one of the keys asked for (the engine may compare
        // differently) is dropped; that key is left to lookupRow.
        if (k.isNull() || !wanted.contains(k) || ix.map.contains(k))
            continue;
        lookup.rows.push_back(std::move(vals));
        ix.map.insert(k, int(lookup.rows.size()) - 1);
    }
    finishRows(qq, q->m_db->connection(), sql);
    // Asked once read: keys of a query that failed are asked again.
    for (const QString& k : keys)
        ix.asked.insert(k);
}

// The keys of a lookup are known once it has been read.
bool Dataset::Impl::readsWithoutCalculation(const Field* f, int depth)
{
    // A data field is read as stored. A lookup counts only when its own keys, checked recursively,
    // are such fields. The depth limit ends cycles of lookups.
    if (f->m_kind == FieldKind::Data)
        return true;
    if (f->m_kind != FieldKind::Lookup || depth > 8)
        return false;
    const Field::LookupState& inner = *f->m_lookupState;
    // A lookup whose key fields are not yet resolved counts as needing calculation.
    if (inner.keyFields.empty())
        return false;
    for (const Field* k : inner.keyFields)
        if (!readsWithoutCalculation(k, depth + 1))
            return false;
    return true;
}

void Dataset::Impl::prefetchLookups(const Field::LookupState& ls, LookupCache::Index& ix, Impl& source, int r,
                                    const QString& key)
{
    constexpr int kBefore = 16;
    constexpr int kAfter = 48;
    // Only single-key lookups whose key was not already asked for are prefetched.
    if (ls.keyFields.size() != 1 || ix.keyTypes.size() != 1 || ix.asked.contains(key))
        return;
    const ColumnType type = ix.keyTypes.first();
    if (type != ColumnType::Integer && type != ColumnType::Text)
        return;
    // Keys read without running calculations: stored fields, or lookups
    // whose own keys are such keys (the colour of the goods of an order
    // line is three lookups deep).
    const Field* kf = ls.keyFields.front();
    if (!readsWithoutCalculation(kf))
        return;
    QStringList keys{key};
    QSet<QString> seen{key};
    // The window runs from 16 rows before r to 48 rows after it, within the rows held. The row
    // being edited is skipped, since its values may still change.
    const int last = std::min(int(rows.size()), r + kAfter);
    for (int rr = std::max(0, r - kBefore); rr < last; ++rr) {
        if (rr == r || editingRow(rr))
            continue;
        const QString k = keyText(cell(kf, rr), type);
        if (k.isNull() || seen.contains(k) || ix.map.contains(k) || ix.asked.contains(k))
            continue;
        seen.insert(k);
        keys << k;
    }
    // The batch query runs only when some key besides r's own was found.
    if (keys.size() > 1)
        source.lookupRows(ix, keys);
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
    // The field's index is its position in m_fields; its name is registered lowercased in byName.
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
    // A null key part returns an invalid value without any query.
    for (const QVariant& v : keyValues) {
        if (!v.isValid() || v.isNull())
            return {};
    }
    // The index is fetched first, which may build the layout; the result column's position is then
    // read from that layout.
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

} // namespace lc
