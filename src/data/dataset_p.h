#pragma once
// Inside of Dataset and Field.
#include "data/database_p.h"
#include "data/dataset.h"
#include "data/sql_text.h"
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSqlQuery>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace lc {

// Value as the field type holds it: Integer -> qlonglong, Float -> double,
// Text/Memo -> QString, Date -> QDate, DateTime -> QDateTime; NULL -> an
// invalid QVariant. Values that cannot be converted are left as they are.
QVariant normalizeValue(const QVariant& raw, ColumnType type);
// Text of a value as Field::asString shows it.
QString displayText(const QVariant& v);
// Equality of two normalized values (exact for numbers, NULL equals NULL).
bool sameValue(const QVariant& a, const QVariant& b);
ColumnType columnTypeOf(QMetaType type);

// Small helpers of the dataset files (defined in dataset.cpp).
QString lower(const QString& s);
// Table name in lower case without a "dbo." prefix.
QString stripSchema(const QString& table);
// Names of a ';'-separated list, trimmed, empty ones left out.
QStringList splitNames(const QString& list);
QString fieldNotFound(const QString& name);

// The data columns of a row, packed into one block: numbers, days and text
// as bytes (text in one byte a character where it can), anything else as
// Qt streams it. A list read to its end holds a million of these, where
// a QVariant per value would take several times the memory.
class PackedRow {
public:
    PackedRow() = default;
    // `utf8`, where given, holds text of columns still in UTF-8 (see
    // readSqliteRows), packed as the same text in a QString would be.
    PackedRow(const std::vector<QVariant>& values, size_t count, const Utf8Text* utf8 = nullptr);
    size_t size() const;
    QVariant operator[](size_t i) const;   // an invalid QVariant for NULL or past the end
    // The values, and empty slots up to `width`.
    std::vector<QVariant> unpack(size_t width) const;

private:
    std::unique_ptr<char[]> m_block;
};

// The identities of the rows a list holds (see sqltext::ListOrder): a
// table's own ids, which start at 1 and mostly follow one another, as bits
// once they are dense enough for bits to take less room than a hash (a
// list read in part among a million ids stays small); the others, and
// larger values (the ids of a join's tables packed together), in a hash.
class IdentitySet {
public:
    // False when `v` was held already.
    bool insert(quint64 v)
    {
        const quint64 bit = quint64(1) << (v & 63);
        const size_t word = size_t(v >> 6);
        if (word < m_bits.size() && (m_bits[word] & bit))
            return false;
        if (!m_hash.isEmpty() && m_hash.contains(v))
            return false;
        ++m_count;
        if (word < m_bits.size()) {
            m_bits[word] |= bit;
            return true;
        }
        if (v < kDense && worthBits(v)) {
            m_bits.resize(std::max(word + 1, std::min(m_bits.size() * 2, size_t(m_count) * 2)));
            m_bits[word] |= bit;
            return true;
        }
        m_hash.insert(v);
        if (v < kDense)
            m_largest = std::max(m_largest, v);
        if (m_count >= m_nextCheck) {
            m_nextCheck = m_count * 2;
            if (m_largest >= m_bits.size() * 64 && worthBits(m_largest))
                moveToBits();
        }
        return true;
    }
    void clear() { *this = IdentitySet(); }

private:
    // Bits up to `v` take at most the room a hash of the values held takes.
    bool worthBits(quint64 v) const { return v / 8 + 64 <= quint64(m_count) * 16; }
    void moveToBits()
    {
        m_bits.resize(size_t(m_largest >> 6) + 1);
        for (auto it = m_hash.begin(); it != m_hash.end();) {
            if (*it < kDense) {
                m_bits[size_t(*it >> 6)] |= quint64(1) << (*it & 63);
                it = m_hash.erase(it);
            } else {
                ++it;
            }
        }
    }
    static constexpr quint64 kDense = quint64(1) << 27;   // 16 MB of bits at the most
    std::vector<quint64> m_bits;
    QSet<quint64> m_hash;
    qint64 m_count = 0;
    qint64 m_nextCheck = 1024;
    quint64 m_largest = 0;   // the largest value below kDense in the hash
};

struct RowData {
    qint64 serial = 0;
    bool calcValid = false;
    PackedRow v;                  // data columns as stored
    // Calculated fields and the rows lookups found, at their field's column
    // (the data columns' slots unused); empty until one of them is read.
    std::vector<QVariant> extra;
};

// Rows of a dataset used as a lookup source, found by key. For a table the
// rows come one key at a time from an indexed query; for any other source
// from a copy of its rows. Dropped whenever the rows may have changed.
struct LookupCache {
    struct Index {
        QStringList keyColumns;   // as given
        QList<int> keyPos;        // positions in the cached rows
        QList<ColumnType> keyTypes;
        QHash<QString, int> map;  // key text -> cached row, -1 = no row
        QSet<QString> asked;      // keys already asked for in a batch
    };
    quint64 generation = 1;
    bool layoutKnown = false;
    QStringList columns;          // lower case
    QList<ColumnType> types;
    bool snapshot = false;        // rows hold a copy of every source row
    std::vector<std::vector<QVariant>> rows;
    QHash<QString, std::shared_ptr<Index>> indexes;

    void clear()
    {
        ++generation;
        snapshot = false;
        rows.clear();
        indexes.clear();
    }
    int position(const QString& column) const
    {
        return int(columns.indexOf(column.toLower()));
    }
};

struct Field::LookupState {
    QPointer<Dataset> source;          // the lookup dataset may go first
    std::vector<Field*> keyFields;
    quint64 generation = 0;
    std::shared_ptr<LookupCache::Index> index;
    int resultPos = -1;
    bool plainKeys = false;            // keys are data fields: the row found may be remembered
    bool typeResolved = false;
};

struct Dataset::Impl {
    explicit Impl(Dataset* owner) : q(owner) {}

    Dataset* q;
    // Reading: the statement taken apart for reading it in its total order
    // a page at a time (null when it is read whole), where reading goes on
    // (the key values of the last row read), and the rows held, known by
    // their ids (see sqltext::ListOrder).
    std::shared_ptr<const sqltext::ListOrder> order;
    QVariantList position;
    IdentitySet held;
    bool moreRows = false;
    int lastRead = 0;                    // rows the last read on gave
    QElapsedTimer readEnded;             // since it ended
    int hiddenCount = 0;                 // extra columns of the statement after its own
    bool rowsAsSent = false;             // its columns can be read by readRowsAsSent
    int newRows = 0;                     // rows not held before, of the last statement read
    std::vector<RowData> rows;
    qint64 nextSerial = 0;
    int nData = 0;
    int nCalc = 0;
    int nMemo = 0;                       // one slot per lookup field: the row it found
    size_t width() const { return size_t(nData + nCalc + nMemo); }
    // Data column c of row r (of the edit buffer while r is edited).
    QVariant dataAt(int r, int c) const { return editingRow(r) ? editBuf[size_t(c)] : rows[size_t(r)].v[size_t(c)]; }
    // Gives row r (or the edit buffer) its slots beyond the data columns.
    std::vector<QVariant>& widen(int r)
    {
        std::vector<QVariant>& b = buffer(r);
        if (b.size() < width())
            b.resize(width());
        return b;
    }
    int cur = -1;
    bool bof = true;
    bool eof = true;
    bool loading = false;                // row signals held back while (re)loading

    // Edit buffer of the current row (edit) or of the new row (insert).
    std::vector<QVariant> editBuf;
    std::vector<char> assigned;
    bool modified = false;
    bool editCalcValid = false;
    int savedCur = -1;

    // Writing back.
    QString base;                        // live base table, lower case
    QStringList watched;                 // tables whose writes concern this result
    int idCol = -1;
    std::vector<QString> writeName;      // per data column: base column, "" = not written

    QHash<QString, Field*> byName;       // lower-case name
    std::vector<std::unique_ptr<Field>> retired;   // fields of an earlier result

    // Filter applied while reading (queries; tables filter in SQL).
    bool clientFilter = false;
    struct FilterColumn {
        int column;
        ColumnType type;
        QVariant value;
    };
    std::vector<FilterColumn> filterCols;
    std::vector<ColumnType> colTypes;    // per data column

    // Calculated fields: the row onCalcFields is filling.
    bool inCalc = false;
    int calcRow = -1;

    bool autoRefresh = false;
    bool refreshWhenRead = false;
    // A write reached the result's tables while nothing showed it: it is
    // read again when next read, not at once.
    bool stale = false;
    bool refreshQueued = false;
    bool refreshPending = false;
    bool selfWrite = false;
    DatasetState stateAtDisable = DatasetState::Inactive;

    mutable QHash<qint64, int> serialIndex;
    mutable bool serialIndexValid = false;
    QHash<qint64, qint64> reuseSerials;  // id -> serial of rows before a refresh

    LookupCache lookup;
    mutable QString tableRaw, tableLower;   // tableForLookup(), remembered

    // ---- helpers
    bool quiet() const { return q->m_disableCount > 0; }
    bool editingRow(int r) const { return r == cur && r >= 0 && q->isEditing(); }
    // Calculated and lookup slots of row r (the edit buffer while r is edited).
    const std::vector<QVariant>& buffer(int r) const { return editingRow(r) ? editBuf : rows[size_t(r)].extra; }
    std::vector<QVariant>& buffer(int r) { return editingRow(r) ? editBuf : rows[size_t(r)].extra; }
    // The row fields read: the current one (after a stale result was read
    // again) or the one onCalcFields is filling.
    int currentRecord()
    {
        if (stale)
            freshen();
        return inCalc ? calcRow : cur;
    }

    void checkActive() const;
    void checkCanModify() const;
    void setState(DatasetState s);
    // The cursor reached another row: scrolled and recordChanged(nullptr),
    // then the afterScroll handler.
    void afterScroll();
    // The same after a dataReset, which already told the listeners that the
    // current row and its values changed: only the handler runs.
    void afterScrollHandler();
    void emitReset();
    void emitUpdateRecord();

    void openResult();
    void setupFields(const QSqlRecord& rec);
    bool more() const { return moreRows; }
    int fetch(int count);
    void finishReading();
    // Runs a statement of the list (at most `limit` rows, 0 for all) and
    // keeps its rows; `first` sets up the fields from it. Returns the rows
    // the statement gave, those left out included (newRows: those not held
    // before).
    int readStatement(const QString& sql, const QVariantList& params, int limit, bool first, int& added);
    // A row of the statement (its extra columns after the dataset's own):
    // kept unless it is held already or filtered.
    void storeRead(const std::vector<QVariant>& values, int& added, const Utf8Text* utf8 = nullptr);
    // After a statement gave `got` rows: the place is its last row.
    void notePlace(int got);
    // The list's statement with its extra columns (see sqltext::keyedStatement),
    // its keys read in the form this engine gives back exactly.
    QString keyed(const sqltext::ListOrder& o, const QString& condition, int limit) const
    {
        return sqltext::keyedStatement(o, condition, limit, q->m_db->driver() == Driver::PostgreSQL);
    }
    // The ids that name a row of the statement, as one number.
    quint64 identityOf(const std::vector<QVariant>& values) const;
    void storeFetchedRow(const std::vector<QVariant>& values, bool keyed, qint64 id, const Utf8Text* utf8 = nullptr);
    std::vector<QVariant> scratch;       // the row being read
    bool ensureRow(int r);               // fetches until row r exists
    void fetchAllRows();
    bool passesFilter(const std::vector<QVariant>& v) const;
    void invalidateSerialIndex() { serialIndexValid = false; }
    void reload(bool keepPosition);
    void reset();

    QVariant cell(const Field* f, int r);
    void ensureCalc(int r);
    QVariant lookupAt(const Field* f, int r);

    void doPost();
    void writeInsert();
    void writeUpdate();
    void notifyWrite();
    void onTableChanged(const QString& table);
    void scheduleRefresh();
    // Whether a widget or another dataset listens to this one's signals.
    bool shown() const;
    // Reads a stale result again, keeping the current row, before it is read
    // (quietly: whoever reads it now gets the new rows).
    void freshen()
    {
        if (stale)
            readAgain();
    }
    void readAgain();

    // As a lookup source.
    void ensureLookupLayout();
    std::shared_ptr<LookupCache::Index> lookupIndex(const QString& keyFields);
    int lookupRow(LookupCache::Index& ix, const QVariantList& keyValues);
    void lookupRows(LookupCache::Index& ix, const QStringList& keys);
    void limitLookupCache();
    QStringList lookupFilter(QVariantList& params) const;
    // Before the query for one key: the keys of the rows around r not cached
    // yet, read together in one query.
    // A field whose value needs no calculation to read: a stored field, or a
    // lookup keyed (through any chain of lookups) by stored fields.
    static bool readsWithoutCalculation(const Field* f, int depth = 0);
    void prefetchLookups(const Field::LookupState& ls, LookupCache::Index& ix, Impl& source, int r,
                         const QString& key);
    QString tableForLookup() const;
};

} // namespace lc
