// Dataset: reading rows. Opening a result, reading on from the place in its
// total order a page at a time, and reading again on refresh.
#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/schema.h"
#include "data/sql_text.h"

#include <QDataStream>
#include <QScopeGuard>
#include <QSqlError>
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
// The largest part read by a statement prepared once and kept.
constexpr int kPreparedLimit = 8192;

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

// What a value is packed as: its tag and the bytes after the tag.
struct PackedSlot {
    char tag;
    quint32 bytes;
};

// A value's tag and size (a value Qt streams is streamed into `streamed`,
// made when first needed, at `index`).
PackedSlot classify(const QVariant& v, std::vector<QByteArray>& streamed, size_t index, size_t count)
{
    // The variant's own null mark and type, read inline: this runs for every
    // value of every row read.
    const QVariant::Private& d = v.data_ptr();
    if (d.is_null || !d.typeInterface())
        return {kNull, 0};
    switch (d.typeId()) {
    case QMetaType::LongLong:
        return {kInt64, sizeof(qint64)};
    case QMetaType::Int:
        return {kInt32, sizeof(qint32)};
    case QMetaType::Double:
        return {kDouble, sizeof(double)};
    case QMetaType::Bool:
        return {kBool, 1};
    case QMetaType::QDate:
        return {kDay, sizeof(qint64)};
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (fitsLatin1(s))
            return {kLatin1, quint32(sizeof(quint32) + size_t(s.size()))};
        return {kUtf16, quint32(sizeof(quint32) + size_t(s.size()) * sizeof(QChar))};
    }
    default: {
        if (streamed.empty())
            streamed.resize(count);
        QDataStream out(&streamed[index], QIODevice::WriteOnly);
        out << v;
        return {kStreamed, quint32(sizeof(quint32) + size_t(streamed[index].size()))};
    }
    }
}

// The tag and size of text still in UTF-8: what the same text in a QString
// would be packed as.
PackedSlot classifyUtf8(const Utf8Text& t)
{
    if (t.latin1)
        return {kLatin1, quint32(sizeof(quint32) + t.units)};
    return {kUtf16, quint32(sizeof(quint32) + size_t(t.units) * sizeof(QChar))};
}

// Writes text still in UTF-8 classified as `slot` at `at`.
void packUtf8(const Utf8Text& t, PackedSlot slot, char* at)
{
    *at++ = slot.tag;
    if (slot.tag == kLatin1) {
        put(at, quint32(t.units));
        utf8ToLatin1(t, at);
        return;
    }
    put(at, quint32(size_t(t.units) * sizeof(QChar)));
    utf8ToUtf16(t, at);
}

// Writes the value classified as `slot` at `at` (its tag, then its bytes).
void packValue(const QVariant& v, PackedSlot slot, char* at, const std::vector<QByteArray>& streamed, size_t index)
{
    *at++ = slot.tag;
    const void* data = v.constData();
    switch (slot.tag) {
    case kNull:
        return;
    case kInt64:
        put(at, qint64(*static_cast<const qlonglong*>(data)));
        return;
    case kInt32:
        put(at, qint32(*static_cast<const int*>(data)));
        return;
    case kDouble:
        put(at, *static_cast<const double*>(data));
        return;
    case kBool:
        *at = *static_cast<const bool*>(data) ? 1 : 0;
        return;
    case kDay:
        put(at, qint64(static_cast<const QDate*>(data)->toJulianDay()));
        return;
    case kLatin1: {
        const QString& s = *static_cast<const QString*>(data);
        put(at, quint32(s.size()));
        const QChar* in = s.constData();
        for (qsizetype i = 0, n = s.size(); i < n; ++i)
            at[i] = char(in[i].unicode());
        return;
    }
    case kUtf16: {
        const QString& s = *static_cast<const QString*>(data);
        put(at, quint32(size_t(s.size()) * sizeof(QChar)));
        std::memcpy(at, s.constData(), size_t(s.size()) * sizeof(QChar));
        return;
    }
    default: {
        const QByteArray& bytes = streamed[index];
        put(at, quint32(bytes.size()));
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        return;
    }
    }
}

} // namespace

// Block: the count, the offset of each value, the values. Each value is
// looked at once: what it is packed as is noted on the stack, then the
// block is allocated and written.
PackedRow::PackedRow(const std::vector<QVariant>& values, size_t count, const Utf8Text* utf8)
{
    count = std::min(count, values.size());
    constexpr size_t kOnStack = 64;
    PackedSlot onStack[kOnStack];
    std::vector<PackedSlot> onHeap;
    PackedSlot* kinds = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        kinds = onHeap.data();
    }
    std::vector<QByteArray> streamed;   // only when a value needs it
    const size_t head = sizeof(quint32) * (count + 1);
    size_t total = head;
    for (size_t i = 0; i < count; ++i) {
        kinds[i] = utf8 && utf8[i].data ? classifyUtf8(utf8[i]) : classify(values[i], streamed, i, count);
        total += 1 + kinds[i].bytes;
    }
    m_block.reset(new char[total]);
    char* at = m_block.get();
    put(at, quint32(count));
    size_t offset = head;
    for (size_t i = 0; i < count; ++i) {
        put(at, quint32(offset));
        if (utf8 && utf8[i].data)
            packUtf8(utf8[i], kinds[i], m_block.get() + offset);
        else
            packValue(values[i], kinds[i], m_block.get() + offset, streamed, i);
        offset += 1 + kinds[i].bytes;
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

namespace {

// The statement taken apart for reading it in its total order, or null when
// it cannot be (it is read whole). The same few statements open again and
// again: the answer is kept (per thread: connections may be used in several
// threads).
std::shared_ptr<const sqltext::ListOrder> listOrderOf(const QString& sql)
{
    thread_local QHash<QString, std::shared_ptr<const sqltext::ListOrder>> known;
    auto it = known.constFind(sql);
    if (it != known.constEnd())
        return it.value();
    if (known.size() > 2000)
        known.clear();
    const Schema& schema = Schema::global();
    auto order = std::make_shared<sqltext::ListOrder>(sqltext::listOrder(sql, [&schema](const QString& table, const QString& column) {
        if (!schema.table(table))
            return false;
        return column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || schema.column(table, column) != nullptr;
    }));
    std::shared_ptr<const sqltext::ListOrder> result;
    if (order->total)
        result = std::move(order);
    known.insert(sql, result);
    return result;
}

// Whether two statements taken apart read in the same order with the same
// extra columns (a first page by another statement goes on in the list's).
bool sameOrder(const sqltext::ListOrder& a, const sqltext::ListOrder& b)
{
    if (a.keys.size() != b.keys.size() || a.hidden.size() != b.hidden.size() || a.keyColumn != b.keyColumn
        || a.identityColumn != b.identityColumn)
        return false;
    for (int i = 0; i < a.keys.size(); ++i) {
        const sqltext::OrderKey& x = a.keys[i];
        const sqltext::OrderKey& y = b.keys[i];
        if (x.expr.simplified().compare(y.expr.simplified(), Qt::CaseInsensitive) != 0 || x.desc != y.desc
            || x.nulls != y.nulls)
            return false;
    }
    return true;
}

// Reading on runs on while each part follows the last within this time (a
// grid scrolled on, a search, a cursor running through the list); a part
// asked for after a pause reads what is asked.
constexpr qint64 kRunPauseMs = 500;
// Each part of a run reads at least this many times what the last read.
constexpr qint64 kRunGrowth = 8;
// A run that would read more than this many rows at once reads the rest of
// the list instead: a sort of the rows after the place costs about the same
// however many of them are read, and a sort limited to a great many rows
// costs the engine more than a whole one.
constexpr qint64 kRunToEnd = kPreparedLimit;
// The most rows reading on asks for at a time (a view reading on, Dataset's
// fetchMore). A read asked for more is a read to a place: a move or a
// refresh far down.
constexpr qint64 kReadOnPart = 256;

// Rows a statement reads when `wanted` more are asked for: up to a few
// thousand, a few fixed sizes (what a grid shows at once, then powers of
// two), so that the statements of a list stay the same few and are
// prepared once; beyond, what is wanted (preparing costs nothing beside
// reading so many rows, and a part read to a place stops there).
int pageLimit(qint64 wanted)
{
    if (wanted <= kFirstBatch)
        return kFirstBatch;
    if (wanted > kPreparedLimit)
        return int(std::min<qint64>(wanted, INT_MAX / 2));
    int limit = 64;
    while (limit < wanted)
        limit *= 2;
    return limit;
}

// An id read from the database as a whole number (0 for NULL: ids start
// at 1), without a conversion where it came as one.
qint64 idValue(const QVariant& v)
{
    const QVariant::Private& d = v.data_ptr();
    if (d.is_null || !d.typeInterface())
        return 0;
    switch (d.typeId()) {
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    default:
        return v.toLongLong();
    }
}

} // namespace

quint64 Dataset::Impl::identityOf(const std::vector<QVariant>& values) const
{
    // The id of every table, packed side by side into one number, each in
    // its own equal share of 63 bits (a NULL id, of a table an outer join
    // found no row in, as 0: ids start at 1). One id is the id itself, as
    // for the rows this dataset adds. Ids too large for their share are
    // mixed into a number with the top bit set instead, which no packed
    // identity has.
    const QList<int>& ids = order->identityColumn;
    const int n = int(ids.size());
    const int bits = 63 / std::max(n, 1);
    quint64 packed = 0;
    bool fits = true;
    for (int k = 0; k < n && fits; ++k) {
        const qint64 id = idValue(values[size_t(nData + ids[k])]);
        fits = id >= 0 && (bits >= 63 || id < (qint64(1) << bits));
        packed = (packed << bits) | quint64(id);
    }
    if (fits)
        return packed;
    quint64 h = 0xcbf29ce484222325ULL;
    for (int k = 0; k < n; ++k) {
        const QVariant& v = values[size_t(nData + ids[k])];
        const quint64 x = v.isNull() ? 0x9e3779b97f4a7c15ULL : quint64(idValue(v)) * 0xff51afd7ed558ccdULL + quint64(k);
        h = (h ^ x) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    return h | (quint64(1) << 63);
}

void Dataset::Impl::finishReading()
{
    order.reset();
    position.clear();
    held.clear();
    moreRows = false;
    lastRead = 0;
    readEnded.invalidate();
    hiddenCount = 0;
    rowsAsSent = false;
    reuseSerials.clear();
}

int Dataset::Impl::readStatement(const QString& sql, const QVariantList& params, int limit, bool first, int& added)
{
    Database& db = *q->m_db;
    newRows = 0;
    // A part of a list: a few rows, its statement prepared once. The whole
    // rest, or a large part: one statement read to its end at once, row by
    // row as the engine sends them, so that the client holds no second copy
    // of a large result and reads while the engine still works.
    QSqlQuery* query = nullptr;
    std::unique_ptr<QSqlQuery> whole;
    const auto retire = qScopeGuard([&] {
        if (whole)
            retireIfGone(db, *whole);
    });
    const bool large = limit <= 0 || limit > kPreparedLimit;
    if (large && !first && rowsAsSent) {
        // Columns of the types the client library's own reading gives as the
        // driver does: read as the engine sends them (see readRowsDirectly),
        // the text of stored columns packed from the engine's UTF-8 where
        // no filter or id reads it.
        int got = 0;
        bool read = false;
        RawText raw;
        raw.wanted.assign(size_t(nData + hiddenCount), 0);
        // Only the last row's keys are wanted (they make the place): their
        // text is kept as the engine's bytes, row after row, and made a value
        // once, after the last row.
        struct KeptKey {
            size_t column;
            QByteArray bytes;
            Utf8Text text;
            bool kept = false;
        };
        std::vector<KeptKey> keys;
        if (!clientFilter) {
            std::fill(raw.wanted.begin(), raw.wanted.begin() + nData, 1);
            for (int c = 0; order && c < int(order->keyColumn.size()); ++c) {
                const int k = order->keyColumn[c];
                if (!order->hiddenIsId.value(k) && k < hiddenCount) {
                    raw.wanted[size_t(nData + k)] = 1;
                    keys.push_back(KeptKey{size_t(nData + k), {}, {}, false});
                }
            }
        }
        if (idCol >= 0)
            raw.wanted[size_t(idCol)] = 0;
        auto place = [&] {
            for (KeptKey& k : keys) {
                if (k.kept) {
                    Utf8Text t = k.text;
                    t.data = k.bytes.constData();
                    scratch[k.column] = QVariant(utf8ToString(t));
                }
            }
            notePlace(got);
        };
        try {
            read = readRowsDirectly(db, sql, params, scratch, &raw, [&] {
                ++got;
                for (KeptKey& k : keys) {
                    const Utf8Text& t = raw.utf8[k.column];
                    k.kept = t.data != nullptr;
                    if (k.kept) {
                        k.bytes.resize(qsizetype(t.bytes));
                        std::memcpy(k.bytes.data(), t.data, t.bytes);
                        k.text = t;
                    }
                }
                storeRead(scratch, added, raw.utf8.empty() ? nullptr : raw.utf8.data());
            });
        } catch (...) {
            place();
            throw;
        }
        if (read) {
            place();
            return got;
        }
    }
    if (!large) {
        query = &runPrepared(db, sql, params);
    } else {
        whole = runOnce(db, sql, params);
        query = whole.get();
    }
    int got = 0;
    try {
        if (first) {
            QSqlRecord rec = query->record();
            rowsAsSent = rowsCanBeRead(db, rec);
            hiddenCount = order ? int(order->hidden.size()) : 0;
            for (int i = 0; i < hiddenCount; ++i)
                rec.remove(rec.count() - 1);
            setupFields(rec);
        }
        const int width = nData + hiddenCount;
        while (query->next()) {
            ++got;
            scratch.clear();
            for (int i = 0; i < width; ++i)
                scratch.emplace_back(query->value(i));
            storeRead(scratch, added);
        }
        // The rows end early when the engine fails on one of them.
        finishRows(*query, db.connection(), sql);
    } catch (...) {
        notePlace(got);
        query->finish();
        throw;
    }
    notePlace(got);
    return got;
}

void Dataset::Impl::notePlace(int got)
{
    // Where reading goes on: right after the last row the statement gave
    // (still in `scratch`), noted once a statement rather than once a row.
    if (!order || got == 0)
        return;
    position.clear();
    for (int c : order->keyColumn)
        position << scratch[size_t(nData + c)];
}

void Dataset::Impl::storeRead(const std::vector<QVariant>& values, int& added, const Utf8Text* utf8)
{
    if (order) {
        // A row held already (another user changed it so that it sorts
        // after the place, or this dataset added it) comes once only.
        const quint64 identity = identityOf(values);
        if (!held.insert(identity))
            return;
    }
    ++newRows;
    if (clientFilter && !passesFilter(values))
        return;
    const bool keyed = idCol >= 0;
    const qint64 id = keyed ? values[size_t(idCol)].toLongLong() : 0;
    storeFetchedRow(values, keyed, id, utf8);
    ++added;
}

void Dataset::Impl::reset()
{
    finishReading();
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
    const QString sql = sqltext::portable(q->selectSql());
    const QVariantList params = q->selectParams();
    finishReading();
    rows.clear();
    invalidateSerialIndex();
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
    order = listOrderOf(sql);
    loading = true;
    auto done = qScopeGuard([this] { loading = false; });
    int added = 0;
    if (!order) {
        // No total order to read on in: the rows are read whole now.
        readStatement(sqltext::withoutComments(sql), params, 0, true, added);
        return;
    }
    // Inside a transaction the result is read whole, so that it shows the
    // transaction's own rows (later pages would see only what was committed).
    if (db.inTransaction()) {
        readStatement(keyed(*order, QString(), 0), params, 0, true, added);
        return;
    }
    // The first page, by a faster statement where the window has one that
    // reads in the same order.
    QString firstSql;
    QVariantList firstParams;
    if (q->firstPageSelect(kFirstBatch, firstSql, firstParams)) {
        const auto firstOrder = listOrderOf(sqltext::portable(firstSql));
        if (firstOrder && sameOrder(*firstOrder, *order)) {
            moreRows = readStatement(keyed(*firstOrder, QString(), 0), firstParams, 0, true, added)
                >= kFirstBatch;
            return;
        }
    }
    moreRows = readStatement(keyed(*order, QString(), kFirstBatch), params, kFirstBatch, true, added)
        >= kFirstBatch;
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

// Adds a row read from the database at the end of the buffer. A row that was
// there before a refresh (same `id`) keeps its serial, so bookmarks and
// selections made before the refresh still find it.
void Dataset::Impl::storeFetchedRow(const std::vector<QVariant>& values, bool keyed, qint64 id, const Utf8Text* utf8)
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
    r.v = PackedRow(values, size_t(nData), utf8);
    if (serialIndexValid)
        serialIndex.insert(r.serial, int(rows.size()));
    rows.push_back(std::move(r));
}

int Dataset::Impl::fetch(int count)
{
    if (count <= 0 || !moreRows)
        return 0;
    const int first = int(rows.size());
    int added = 0;
    auto tell = [&] {
        if (added > 0 && !loading && !quiet())
            emit q->rowsInserted(first, first + added - 1);
    };
    // Reading on that runs on reads many times what it last read, and once
    // that is a great many rows, the rest of the list: so that reading far
    // (to the end, a search, a refresh deep down) takes a few statements
    // however long the list, each one sort of the rows after the place at
    // most. What is asked is the least a part reads.
    // A read to a place is no part of a run: it reads the rows up to the
    // place and a part after it (so that a view showing the place has rows
    // below it and does not read on to fill itself), and the reading after
    // it starts a run afresh. A run grows only on reading on that the user
    // drives (scrolling, keys, a search).
    bool all = count == INT_MAX;
    qint64 want = count;
    const qint64 run = lastRead > 0 && readEnded.isValid() && readEnded.elapsed() < kRunPauseMs
        ? kRunGrowth * qint64(lastRead)
        : 0;
    const bool toPlace = !all && count > std::max(run, kReadOnPart);
    if (toPlace) {
        want = qint64(count) + kReadOnPart;
    } else if (!all && run > 0) {
        want = std::max<qint64>(want, run);
        all = want > kRunToEnd;
    }
    auto ran = qScopeGuard([&] {
        lastRead = toPlace ? 0 : added;
        readEnded.start();
    });
    const bool sqlite = q->m_db->driver() == Driver::SQLite;
    const QVariantList params = q->selectParams();
    // The parts after the place, one after the other; a part that gave all
    // it was asked for may have more, and after its last row the first part
    // comes again.
    int part = 0;
    try {
        while (moreRows && (all || added < want)) {
            const QList<sqltext::Seek> seeks = sqltext::seekAfter(*order, position, sqlite);
            if (part >= seeks.size()) {
                moreRows = false;
                break;
            }
            const sqltext::Seek& seek = seeks[part];
            if (seek.nothing) {
                ++part;
                continue;
            }
            const int limit = all ? 0 : pageLimit(want - added);
            const int got = readStatement(keyed(*order, seek.condition, limit), params + seek.params,
                                          limit, false, added);
            if (got > 0 && newRows == 0) {
                // The part gave back only rows held already: the engine's
                // comparison and its order disagree on these values (it gave
                // back the place itself), or a key follows something else than
                // the row (the clock), so reading on from the place makes no
                // progress. The rest comes from the whole statement read from
                // its start, the rows held left out by their ids, so that the
                // list still ends at its last row.
                qCWarning(lcData) << "reading on gave back only rows held; the rest of the list is read whole:" << position;
                readStatement(keyed(*order, QString(), 0), params, 0, false, added);
                moreRows = false;
                break;
            }
            part = (limit == 0 || got < limit) ? part + 1 : 0;
        }
    } catch (...) {
        // What was read stays; the next read goes on from the place.
        tell();
        throw;
    }
    if (!moreRows)
        reuseSerials.clear();
    tell();
    return added;
}

bool Dataset::Impl::ensureRow(int r)
{
    while (r >= int(rows.size())) {
        if (!moreRows)
            return false;
        // A part reads more at a time the further the list is read.
        fetch(r + 1 - int(rows.size()));
    }
    return r >= 0;
}

void Dataset::Impl::fetchAllRows()
{
    while (moreRows)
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
            // The rows up to the old place in one part, not page by page.
            if (oldIdx >= int(rows.size()))
                fetch(oldIdx + 1 - int(rows.size()));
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
