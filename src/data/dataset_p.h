#pragma once
// Inside of Dataset and Field.
#include "data/database_p.h"
#include "data/dataset.h"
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
    PackedRow(const std::vector<QVariant>& values, size_t count);
    size_t size() const;
    QVariant operator[](size_t i) const;   // an invalid QVariant for NULL or past the end
    // The values, and empty slots up to `width`.
    std::vector<QVariant> unpack(size_t width) const;

private:
    std::unique_ptr<char[]> m_block;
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

// The rows of a statement being read: a query stepped row by row (SQLite,
// or a PostgreSQL result held whole), or a PostgreSQL cursor on the shared
// read connection, fetched a batch at a time into `query`.
class RowStream {
public:
    explicit RowStream(std::unique_ptr<QSqlQuery> query) : m_query(std::move(query)) {}
    // Reads the cursor `name`; `failed` runs when a fetch fails (it spoils
    // the read transaction the cursor is in).
    void readCursor(const QString& name, std::function<void()> failed)
    {
        m_name = name;
        m_failed = std::move(failed);
        fill();
    }
    // Rows wanted next: the size of the following batch of a cursor.
    void want(int rows) { m_batch = std::clamp(rows, 50, 10000); }
    bool next();
    QVariant value(int i) const { return m_query->value(i); }
    QSqlRecord record() const { return m_query->record(); }
    void finish() { m_query->finish(); }
    QSqlQuery& query() { return *m_query; }

private:
    void fill();
    std::unique_ptr<QSqlQuery> m_query;
    std::function<void()> m_failed;
    QString m_name;   // "" for a plain statement
    int m_batch = 50;
    bool m_done = false;
};

struct Dataset::Impl : SnapshotHolder {
    explicit Impl(Dataset* owner) : q(owner) {}

    Dataset* q;
    std::unique_ptr<RowStream> cursor;   // open while more rows may come
    int reader = -1;                     // read connection the cursor holds
    // A half-read statement on a read connection is given back when it has
    // not been used for a while (its snapshot would hold up the database's
    // log); the next fetch runs it again and goes on after the rows read.
    bool parked = false;
    qint64 consumed = 0;                 // statement rows stepped through, filtered ones too
    std::vector<QVariant> lastRaw;       // the last of them, to check the position again
    // A sorted result's first page comes from its statement limited to that
    // page (both engines then keep only those rows while sorting); reading
    // on runs the whole statement after the rows read. The limit, 0 when the
    // statement running is the whole one.
    qint64 firstLimit = 0;
    // Reading on leaves out the rows the dataset has already: by `id` for a
    // live result (seenIds), by their values for any other (seenRows, how
    // many of each).
    bool dedupe = false;
    QSet<qint64> seenIds;
    QHash<quint64, int> seenRows;
    // After the rows before the last one read changed: the statement is read
    // from its start until that row comes again. Rows not held yet that come
    // before a row held were added meanwhile and are left out; those after
    // the last row held that is still there wait in `pending` until it is
    // clear where they stand.
    bool seeking = false;
    std::vector<QVariant> boundary;
    std::vector<std::vector<QVariant>> pending;
    // Whether a run again leaves the rows read out by OFFSET (1) or steps
    // over them (0); -1 until the statement's plan was asked once.
    int offsetSkips = -1;
    qint64 lastUse = 0;                  // Database::Impl::nowMs() of the last fetch or move
    // A whole table is read in pages by id instead: no statement stays open.
    bool paged = false;
    bool pageMore = false;
    qint64 lastId = 0;
    QSet<qint64> ownInserts;             // rows this dataset added while pages remain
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
    bool more() const { return cursor != nullptr || parked || (paged && pageMore); }
    int fetch(int count);
    void releaseIfIdle(qint64 nowMs) override;
    void release() override { parkCursor(); }
    void touch()
    {
        if (reader >= 0)
            lastUse = q->m_db->d->nowMs();
    }
    void dropStatement();
    void parkCursor();
    void resumeCursor();
    // The statement as it runs: without the owner prefix and, where it
    // can be, in a total order (`total` tells which).
    QString runningSql(bool* total = nullptr) const;
    // Notes the rows held, for leaving them out when the statement is read
    // again from its start.
    void noteRowsHeld();
    static quint64 rowHash(const std::vector<QVariant>& values, int count);
    // One row read while seeking (see `seeking`); adds to `added` the rows it
    // gives the dataset.
    void seekStep(int& added);
    void flushPending(int& added);
    void storeRead(const std::vector<QVariant>& values, int& added);
    // Runs the statement on a read connection (or, without one, on the
    // write connection), its first `skip` rows left out.
    void execCursor(const QString& sql, const QVariantList& params, qint64 skip, bool resuming);
    QString pageSql(bool after) const;
    QVariantList pageParams(bool after, int limit) const;
    int takePage(QSqlQuery& query, int limit, int& added);
    void storeFetchedRow(const std::vector<QVariant>& values, bool keyed, qint64 id);
    std::vector<QVariant> scratch;       // the row being read
    void finishCursor();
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
