// Dataset: state, cursor movement, fields and the table and query datasets.
// Reading, writing, lookups and locating live in the dataset_*.cpp files
// beside this one; dataset_p.h is the inside they share.
#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/sql_text.h"

namespace lc {

QString lower(const QString& s)
{
    return s.toLower();
}

// Trims, lower-cases and drops a leading "dbo." owner prefix, so " DBO.Orders " becomes "orders".
QString stripSchema(const QString& table)
{
    QString t = table.trimmed().toLower();
    if (t.startsWith(QLatin1String("dbo.")))
        t = t.mid(4);
    return t;
}

// Splits a ';'-separated list and trims each part. SkipEmptyParts drops only parts that are empty
// before trimming, so the check below also drops blank parts: "a; ;b" gives ["a", "b"].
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

// The same message serves fieldByName and a filter condition on a name that is not an identifier.
QString fieldNotFound(const QString& name)
{
    return QStringLiteral("Field '%1' not found").arg(name);
}

// ================================================================ Impl

void Dataset::Impl::checkActive() const
{
    // A list that could not be read (the database out of reach) is closed:
    // the user reads why, not the program's state.
    if (!q->isActive())
        throw DataError(QStringLiteral("数据还没有读出，不能进行此操作，请重试。"));
}

void Dataset::Impl::checkCanModify() const
{
    if (q->isReadOnly())
        throw DataError(QStringLiteral("Cannot modify a read-only dataset"));
}

// The state is stored even while quiet; only the signal is held back, and enableControls compares
// against stateAtDisable to send it late.
void Dataset::Impl::setState(DatasetState s)
{
    if (q->m_state == s)
        return;
    q->m_state = s;
    if (!quiet())
        emit q->stateChanged(s);
}

// The signals are held back while quiet, but the afterScroll handler always runs.
void Dataset::Impl::afterScroll()
{
    if (!quiet()) {
        emit q->scrolled();
        emit q->recordChanged(nullptr);
    }
    afterScrollHandler();
}

void Dataset::Impl::afterScrollHandler()
{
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

// ================================================================ Dataset

Dataset::Dataset(QObject* parent, Database* db)
    : QObject(parent), d(std::make_unique<Impl>(this)), m_db(db ? db : &Database::instance())
{
    connect(m_db, &Database::tableChanged, this, [this](const QString& t) { d->onTableChanged(t); });
    // If close() throws (beforeClose may), the dataset is still reset and made inactive before the
    // connection goes.
    connect(m_db, &Database::closing, this, [this] {
        try {
            close();
        } catch (...) {
            d->reset();
            m_state = DatasetState::Inactive;
        }
    });
}

// Sets the state directly: no beforeClose and no stateChanged while the owner is being destroyed.
Dataset::~Dataset()
{
    // Closing without the handlers: the window they belong to is going.
    d->reset();
    m_state = DatasetState::Inactive;
}

// While open, the dataset is read-only when it has no base table. While closed, it is read-only
// when liveTable() is empty, for example a query that does not read one table.
bool Dataset::isReadOnly() const
{
    if (m_readOnlyFlag)
        return true;
    return isActive() ? d->base.isEmpty() : liveTable().isEmpty();
}

// Opening an open dataset does nothing. It lands on the first row, or on -1 with eof set when
// there are no rows. bof is always set. State changes to Browse before dataReset, then afterOpen
// runs, then only the afterScroll handler runs, not the scrolled signals.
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

// beforeClose runs before anything is reset, so a throwing handler leaves the dataset open.
// Pending refresh flags are cleared so nothing from this opening carries over.
void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    d->reset();
    d->refreshPending = false;
    d->stale = false;
    d->setState(DatasetState::Inactive);
    d->emitReset();
}

void Dataset::first()
{
    d->freshen();
    d->checkActive();
    checkBrowseMode();
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->afterScroll();
}

// Rows are read on demand, so all remaining rows are fetched before landing on the last. With no
// rows, cur is -1 and both bof and eof are set.
void Dataset::last()
{
    d->freshen();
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

// Returns the signed number of rows actually moved. A zero distance, or a move toward an edge
// already reached, returns 0 without afterScroll. Example: 3 rows, cur 0, moveBy(5) moves 2, sets
// eof, returns 2. At cur 0, moveBy(-1) sets bof and returns 0.
int Dataset::moveBy(int distance)
{
    d->freshen();
    d->checkActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    int moved = 0;
    if (distance > 0) {
        d->bof = false;
        while (moved < distance) {
            // ensureRow fetches further rows when cur + 1 has not been read yet. It is false only
            // past the last row.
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
    d->freshen();
    return d->eof;
}

bool Dataset::bof() const
{
    d->freshen();
    return d->bof;
}

// Returns 0 rather than throwing when closed. It reads every remaining row, unlike rowCount, which
// counts only the rows read so far.
int Dataset::recordCount()
{
    if (!isActive())
        return 0;
    d->freshen();
    d->fetchAllRows();
    return int(d->rows.size());
}

bool Dataset::isEmpty() const
{
    d->freshen();
    return d->rows.empty();
}

// One-based; 0 when there is no current row (cur is -1).
int Dataset::recNo() const
{
    d->freshen();
    return d->cur + 1;
}

void Dataset::setRecNo(int recNo)
{
    moveToRow(recNo - 1);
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
    // Lookup is by trimmed, lower-cased name. Returns null where fieldByName throws.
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

// ---- controls

void Dataset::disableControls()
{
    // Calls nest. Only the outermost call records the state to compare against when controls are
    // enabled again.
    if (m_disableCount++ == 0)
        d->stateAtDisable = m_state;
}

// Extra enables are ignored. Only the outermost one emits, and it always sends dataReset;
// stateChanged goes only if the state differs from the one at disable time.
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
    d->freshen();
    return int(d->rows.size());
}

bool Dataset::canFetchMore() const
{
    d->freshen();
    return d->more();
}

void Dataset::fetchMore(int count)
{
    d->freshen();
    d->fetch(count);
}

void Dataset::fetchAll()
{
    d->freshen();
    d->fetchAllRows();
}

int Dataset::currentRow() const
{
    d->freshen();
    return d->cur;
}

// Gives an invalid QVariant instead of throwing, both for a position outside the rows read or the
// fields and for a cell whose value cannot be read. textAt passes that on to displayText.
QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    d->freshen();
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

// A negative row goes to 0. A row past the end goes to the last row once ensureRow has tried to
// read that far: with 10 rows, moveToRow(25) lands on row 9. Either way bof and eof are both
// cleared when there are rows.
void Dataset::moveToRow(int row)
{
    d->freshen();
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

// The table and filter field names are pasted into the text, so each must be an identifier. A null
// or invalid value becomes IS NULL with no parameter. Example: a = 5, b = null gives "SELECT *
// FROM t WHERE a = ? AND b IS NULL ORDER BY id" with params [5].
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
    // The conditions must be skipped exactly as selectSql skips them, so the count of "?" matches
    // the count of values.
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

// New text invalidates both the first-page builder and the cached liveTable. setParams below keeps
// the parsed table because the text is unchanged.
void QueryDataset::setSql(const QString& sql, const QVariantList& params)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_sql = sql;
    m_params = params;
    m_firstPage = {};
    m_liveParsed = false;
}

void QueryDataset::setParams(const QVariantList& params)
{
    if (isActive())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_params = params;
    m_firstPage = {};
}

// Runs on the dataset's database, independent of the dataset's own query and state. It returns the
// affected row count.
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

// The builder, given the number of rows wanted, supplies the text and parameters of a first page.
// False when no builder is set or it gives empty text.
bool QueryDataset::firstPageSelect(int rows, QString& sql, QVariantList& params) const
{
    if (!m_firstPage)
        return false;
    std::tie(sql, params) = m_firstPage(rows);
    return !sql.isEmpty();
}

// The text is parsed once and the table kept until setSql changes the text.
QString QueryDataset::liveTable() const
{
    if (!m_liveParsed) {
        m_liveTable = sqltext::analyseSelect(m_sql).singleTable;
        m_liveParsed = true;
    }
    return m_liveTable;
}

} // namespace lc
