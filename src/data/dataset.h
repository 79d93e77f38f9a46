#pragma once
// Datasets: a cursor over the rows of a table or a query, with a current row,
// the states inactive / browse / edit / insert, and the writes of a live
// result back to its base table. Every window is written on this class.
//
// Rows are fetched as the cursor (or a grid) reaches them, so a query over a
// million rows opens at once. The read side (rowCount(), valueAt()) lets grids
// and reports read any row without moving the cursor.
//
// How a list reads its rows. Its statement runs in a total order: its own
// sort keys, then the `id` of every one of its tables (a statement without
// ORDER BY: its first table's `id`, the order the rows were made). The
// statement carries, as columns after its own, each key's value and the id
// of every table, which together name a result row. Each part of the list
// is one short statement, read to its end at once: the first page (a few
// dozen rows), then, whenever more rows are wanted, the rows after the last
// row read, by its key values and ids (see sqltext::seekAfter), limited to a
// page, or all of them when the whole list is wanted. No statement stays
// open between two parts, so a list half read holds no snapshot and no
// lock, and a page deep in a list costs about one page. Rows held are known
// by their ids, never by their other values.
//
// The place is kept in a form the engine compares exactly: SQLite gives its
// values back as they are stored; PostgreSQL gives each key (an id aside)
// in its own text form, which bound again is typed from the key (a time's
// microseconds, a decimal's digits, a truth value), and a NULL stays NULL.
// Should a part still give back only rows held already (the engine gives
// back the place itself), the rest of the list is read from the statement's
// start, the rows held left out, so that a list never ends before its last
// row without a failure the user is told, and no reading on runs without
// progress.
//
// What a user can rely on: every row that no other desk touched while the
// list was read shows exactly once, in the statement's order; a row another
// desk added, removed or changed meanwhile shows at most once, in its old
// or its new form, or not at all. (A row changed so that it sorts after the
// place shows in its new form unless it was shown already; one that sorts
// before it now is not shown again.) A part that fails (the connection
// lost) keeps the rows read and the place: the next read goes on from there.
//
// A statement whose order cannot be made total (grouped, DISTINCT, a
// compound, window functions, a sub-query in FROM, one that limits itself,
// a table not described, a key that is not built from described columns
// of its tables with functions known to give one value for one row in
// every statement, such as one that follows the clock, or a row of values)
// is read whole when it opens, and so is any result opened
// inside a transaction (it then shows the transaction's own rows, read on
// the writing connection).
#include "data/database.h"
#include "data/errors.h"
#include "data/field.h"
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lc {

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };
using LocateOptions = int;

// A row identity valid until the dataset closes.
struct Bookmark {
    qint64 serial = -1;   // internal row serial, stable while rows are added/removed
    bool isValid() const { return serial >= 0; }
    bool operator==(const Bookmark& o) const { return serial == o.serial; }
};

struct FilterCondition {
    QString field;
    QVariant value;   // field = value (text compared exactly)
};

enum class UpdateMode { WhereKey, WhereChanged };

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(QObject* parent = nullptr, Database* db = nullptr);
    ~Dataset() override;

    Database& database() const { return *m_db; }

    // ---- open / close ----
    void open();
    void close();                      // drops a pending edit silently
    bool isActive() const { return m_state != DatasetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    bool isReadOnly() const;           // read-only flag or a result that is not live
    void setReadOnly(bool r) { m_readOnlyFlag = r; }

    // ---- cursor (moving posts a pending edit first; if that fails nothing moves) ----
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);          // returns how far it moved
    bool eof() const;
    bool bof() const;
    int recordCount();                 // may fetch the rest
    bool isEmpty() const;
    int recNo() const;                 // 1-based, 0 when empty
    void setRecNo(int recNo);
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = 0);
    bool locate(const QString& field, const QVariant& value, LocateOptions options = 0);
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const;
    void gotoBookmark(const Bookmark& b);   // DataError when no longer valid

    // ---- editing ----
    void append();     // posts a pending edit, reads the rest, adds a row at the end, fires onNewRecord
    void insert();     // like append, before the current row
    void edit();       // no-op when editing; on an empty dataset starts an insert
    void post();       // beforePost may throw Abort; a failure keeps the edit
    void cancel();
    void remove();     // in insert state it cancels; on an empty dataset DataError
    void refresh();    // re-reads, keeps the current row by `id`
    // Posts a pending edit when editing (the implicit post of a move). A new
    // row that nothing was written to after onNewRecord is dropped instead,
    // and an edit that changed nothing just ends. The leave-row checks
    // (below) run first.
    void checkBrowseMode();

    // ---- fields ----
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const;
    Field* fieldByName(const QString& name) const;   // DataError "Field 'x' not found"
    Field* findField(const QString& name) const;     // nullptr when missing
    QList<Field*> fields() const;
    // Field definitions made before open; they join the result's columns.
    Field* addLookupField(const QString& name, const QString& keyFields, Dataset* source,
                          const QString& lookupKeyFields, const QString& resultField,
                          ColumnType type = ColumnType::Text, int size = 0);
    Field* addCalculatedField(const QString& name, ColumnType type = ColumnType::Text, int size = 0);
    // Value of resultField in the row whose keyFields equal keyValues, found
    // by an indexed query with a cache (dropped when the table is written);
    // invalid QVariant when no row. Used by lookup fields of other datasets.
    QVariant lookupValue(const QString& keyFields, const QVariantList& keyValues,
                         const QString& resultField);

    // ---- filter: field = value conditions, applied on open and when switched ----
    void setFilter(const QList<FilterCondition>& conditions);
    QList<FilterCondition> filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // ---- writing back ----
    UpdateMode updateMode() const { return m_updateMode; }
    void setUpdateMode(UpdateMode m) { m_updateMode = m; }
    // The base table a live result writes to ("" when not live).
    QString baseTable() const;
    // Refresh by itself (keeping the current row) after another dataset or a
    // statement writes the base table, while in browse state, once the event
    // loop runs.
    void setAutoRefresh(bool on);
    // With auto-refresh: while nothing listens to the dataset's signals (no
    // widget shows it), a write only marks it, and it is read again quietly
    // when next read. For shared datasets many writes touch and few reads do.
    void setRefreshWhenRead(bool on);

    // ---- controls ----
    void disableControls();
    void enableControls();            // emits dataReset once when the count returns to 0
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- read side for grids and reports (0-based rows, never moves the cursor) ----
    int rowCount() const;             // rows fetched so far (+1 while a row is inserted)
    bool canFetchMore() const;
    void fetchMore(int count = 256);
    void fetchAll();
    int currentRow() const;           // 0-based, -1 when empty
    QVariant valueAt(int row, int fieldIndex) const;    // lookups and calculated fields too
    QString textAt(int row, int fieldIndex) const;      // as Field::asString would show it
    Bookmark bookmarkAt(int row) const;
    int rowOf(const Bookmark& b) const;                  // -1 when gone
    void moveToRow(int row);          // posts a pending edit first, like any move

    // ---- checks before the current row is left (master-detail links) ----
    // Run before every move, append, insert, refresh or filter change, before
    // this dataset's own pending edit is posted; when one throws, nothing
    // moves. A master-detail link posts its detail's pending edit here.
    void addLeaveRowCheck(const QObject* owner, std::function<void()> check)
    {
        m_leaveRowChecks.emplace_back(owner, std::move(check));
    }
    void removeLeaveRowChecks(const QObject* owner)
    {
        std::erase_if(m_leaveRowChecks, [owner](const auto& c) { return c.first == owner; });
    }

    // ---- events (one handler each; a handler may throw Abort) ----
    std::function<void(Dataset&)> afterOpen, beforeClose, afterScroll, onNewRecord,
        beforeInsert, beforeEdit, beforePost, afterPost, beforeCancel, afterCancel,
        beforeDelete, afterDelete, onCalcFields;

signals:
    // A change to or from Inactive (open, close) always comes with a
    // dataReset, which is where listeners show the data again.
    void stateChanged(lc::DatasetState state);
    // The current row's values changed (an edit, or the cursor moved): field
    // is null when the whole record should be re-read.
    void recordChanged(lc::Field* field);
    void scrolled();                  // the current row changed
    // Everything may have changed: the rows, the current row and its values
    // (opened, closed, refreshed, filtered, controls enabled again). It
    // stands for scrolled and recordChanged: the operation that sends it
    // sends neither of them.
    void dataReset();
    void rowsInserted(int first, int last);   // fetched or appended rows
    void rowsRemoved(int first, int last);
    void rowChanged(int row);         // a row's values changed (post)
    // Sent before a post and before a move while editing: bound widgets
    // write their pending text to the fields now.
    void updateRecord();

protected:
    // The statement and parameters that produce the rows.
    virtual QString selectSql() const = 0;
    virtual QVariantList selectParams() const { return {}; }
    // A statement, with its parameters, that gives the first `rows` rows of
    // selectSql() faster than that statement with a limit; false when there
    // is none.
    virtual bool firstPageSelect(int rows, QString& sql, QVariantList& params) const
    {
        Q_UNUSED(rows);
        Q_UNUSED(sql);
        Q_UNUSED(params);
        return false;
    }
    // The table writes go to, or "" when the result is read-only.
    virtual QString liveTable() const = 0;

private:
    void startNewRow(int pos);   // the new row of append and insert
    void runLeaveRowChecks()
    {
        const auto checks = m_leaveRowChecks;   // a check may add or remove checks
        for (const auto& c : checks)
            c.second();
    }
    std::vector<std::pair<const QObject*, std::function<void()>>> m_leaveRowChecks;
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Field;
    Database* m_db;
    DatasetState m_state = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<FilterCondition> m_filter;
    bool m_filtered = false;
    bool m_readOnlyFlag = false;
    UpdateMode m_updateMode = UpdateMode::WhereKey;
    int m_disableCount = 0;
};

// A whole table, in `id` order, optionally filtered (in the SQL). Rows are
// read in pages by `id`, so later pages show rows as they are when read.
class TableDataset : public Dataset {
    Q_OBJECT
public:
    explicit TableDataset(QObject* parent = nullptr, Database* db = nullptr);
    TableDataset(const QString& table, QObject* parent = nullptr, Database* db = nullptr);
    void setTableName(const QString& table);     // only while closed
    QString tableName() const { return m_table; }

protected:
    QString selectSql() const override;
    QVariantList selectParams() const override;
    QString liveTable() const override { return m_table; }

private:
    QString m_table;
};

// SQL text with bound parameters, replaceable while closed. A query is live
// (editable) when it selects plain columns from one base table including its
// `id`; otherwise edit, append and delete are refused with a DataError.
// Opening refuses a statement that does not read (use execSql for those).
// The "dbo." owner prefix before table names is accepted and ignored.
class QueryDataset : public Dataset {
    Q_OBJECT
public:
    explicit QueryDataset(QObject* parent = nullptr, Database* db = nullptr);
    // Replaces the statement and its parameters; DataError while open.
    void setSql(const QString& sql, const QVariantList& params = {});
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }
    void setParams(const QVariantList& params);   // only while closed

    // A faster way to the first page than the statement with a limit (by
    // keys, say): for a page of `rows` rows, a statement and its parameters
    // that give exactly the statement's first `rows` rows in the same order,
    // ties included (the order made total as described above: the hook's
    // statement is made total the same way). The rest is read from the statement itself, which must
    // reach the same last row. Outside transactions only; setSql and
    // setParams drop it.
    using FirstPage = std::function<std::pair<QString, QVariantList>(int rows)>;
    void setFirstPage(const FirstPage& firstPage) { m_firstPage = firstPage; }

    // Runs a statement on this dataset's connection (ExecSQL); returns the
    // rows affected.
    int execSql(const QString& sql, const QVariantList& params = {});

protected:
    QString selectSql() const override;
    QVariantList selectParams() const override;
    bool firstPageSelect(int rows, QString& sql, QVariantList& params) const override;
    QString liveTable() const override;

private:
    QString m_sql;
    QVariantList m_params;
    FirstPage m_firstPage;
    mutable QString m_liveTable;
    mutable bool m_liveParsed = false;
};

} // namespace lc

Q_DECLARE_METATYPE(lc::DatasetState)
