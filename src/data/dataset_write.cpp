// Dataset: editing and writing back. Append, edit, post (insert or update of
// the changed columns), cancel and delete, and the refresh after writes.
#include "data/dataset.h"

#include "data/database_p.h"
#include "data/dataset_p.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace lc {

// ---- writing

void Dataset::Impl::writeInsert()
{
    // Builds the INSERT only from columns that have a write name and were assigned in the edit
    // buffer, each bound as a ? placeholder in column order; for example, with columns a, b, c
    // where only a and c were assigned, this gives "INSERT INTO t (a, c) VALUES (?, ?)".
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
    // The id column is added only when it was assigned a valid, non-null value; otherwise id is
    // left out of the column list.
    const bool explicitId = idCol >= 0 && assigned[size_t(idCol)] && editBuf[size_t(idCol)].isValid()
        && !editBuf[size_t(idCol)].isNull();
    if (explicitId) {
        cols << QStringLiteral("id");
        marks << QStringLiteral("?");
        vals << editBuf[size_t(idCol)];
    }
    // With nothing assigned and no explicit id there are no columns, and DEFAULT VALUES still
    // creates a row.
    QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(base)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(base, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // On PostgreSQL the new key is read as the first value of the first result row of RETURNING
    // id; other drivers take it from lastInsertId.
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
    // After an explicit id on PostgreSQL, the id sequence is set to the table's largest id (at
    // least 1), so later inserts that leave id out get the next number above it.
    if (explicitId && pg) {
        QSqlQuery& s = runPrepared(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                                      "GREATEST((SELECT MAX(id) FROM %1), 1))").arg(base), {});
        s.finish();
    }
    // The buffer's id becomes the key read back as a 64-bit integer, or an invalid value when none
    // came back; doPost then copies the buffer into the row.
    if (idCol >= 0)
        editBuf[size_t(idCol)] = id.isValid() ? QVariant(id.toLongLong()) : QVariant();
}

void Dataset::Impl::writeUpdate()
{
    Database& db = *q->m_db;
    // Only assigned columns whose edited value differs from the stored value, normalized to the
    // column type, go into SET; unchanged ones are skipped.
    const RowData& row = rows[size_t(cur)];
    QStringList sets, conds;
    QVariantList vals, condVals;
    for (int i = 0; i < nData; ++i) {
        if (writeName[size_t(i)].isEmpty() || !assigned[size_t(i)])
            continue;
        const ColumnType type = colTypes[size_t(i)];
        const QVariant raw = row.v[size_t(i)];
        if (sameValue(editBuf[size_t(i)], normalizeValue(raw, type)))
            continue;
        sets << writeName[size_t(i)] + QStringLiteral(" = ?");
        vals << editBuf[size_t(i)];
        // In WhereChanged mode each changed column also adds a condition on its old value, so the
        // update matches no row if that value differs in the table; a null old value needs IS
        // NULL, since = ? never matches null.
        if (q->m_updateMode == UpdateMode::WhereChanged) {
            if (!raw.isValid() || raw.isNull()) {
                conds << writeName[size_t(i)] + QStringLiteral(" IS NULL");
            } else {
                conds << writeName[size_t(i)] + QStringLiteral(" = ?");
                condVals << raw;
            }
        }
    }
    // With no changed column no statement runs and the post goes on as if written.
    if (sets.isEmpty())
        return;
    const QVariant id = row.v[size_t(idCol)];
    if (!id.isValid() || id.isNull())
        throw DataError(QStringLiteral("The record has no key"));
    // Bound values must follow placeholder order: the SET values first, then the id, then the old
    // values of the conditions appended after WHERE id = ?.
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(base, sets.join(QStringLiteral(", ")));
    vals << id;
    for (const QString& c : conds)
        sql += QStringLiteral(" AND ") + c;
    vals << condVals;
    QSqlQuery& qq = runPrepared(db, sql, vals);
    const int affected = qq.numRowsAffected();
    qq.finish();
    // Zero affected rows, for example when the id is gone or a checked old value no longer
    // matches, is reported as a conflict.
    if (affected == 0)
        throw ConflictError();
}

void Dataset::Impl::notifyWrite()
{
    // Clears cached lookups and raises selfWrite during the notice, so onTableChanged on this
    // dataset skips refreshing itself; exceptions from the notice are swallowed, so the write
    // still stands.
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
    // The lookup cache is cleared whenever the changed table is the one lookups read, even with
    // auto refresh off or for this dataset's own write.
    const QString own = tableForLookup();
    if (!own.isEmpty() && own == table)
        lookup.clear();
    if (!autoRefresh || selfWrite || !q->isActive())
        return;
    // Only tables listed in watched lead to a reread.
    if (!watched.contains(table))
        return;
    // A result on show is read again as soon as the event loop runs, so the
    // widgets show the write; with refreshWhenRead any other waits until it
    // is next read, so a burst of saves costs no reading at all.
    if (refreshWhenRead && !shown())
        stale = true;
    else
        scheduleRefresh();
}

bool Dataset::Impl::shown() const
{
    // The dataset counts as on show when any of these signals has a receiver; the static array is
    // built once, on the first call.
    static const QMetaMethod listened[] = {
        QMetaMethod::fromSignal(&Dataset::dataReset),     QMetaMethod::fromSignal(&Dataset::scrolled),
        QMetaMethod::fromSignal(&Dataset::recordChanged), QMetaMethod::fromSignal(&Dataset::rowsInserted),
        QMetaMethod::fromSignal(&Dataset::rowsRemoved),   QMetaMethod::fromSignal(&Dataset::rowChanged),
        QMetaMethod::fromSignal(&Dataset::stateChanged),
    };
    for (const QMetaMethod& m : listened) {
        if (q->isSignalConnected(m))
            return true;
    }
    return false;
}

void Dataset::Impl::readAgain()
{
    // While inactive, editing, calculating or loading, nothing is read; stale stays set only while
    // the dataset is active, so the reread is left for later.
    if (!q->isActive() || q->isEditing() || inCalc || loading) {
        stale = stale && q->isActive();
        return;
    }
    stale = false;
    // m_disableCount is raised for the reload and always lowered afterwards, because exceptions
    // from reload are caught here.
    ++q->m_disableCount;
    try {
        reload(true);
    } catch (...) {
        // Like a refresh after a write: the failure shows when the rows are
        // read again.
    }
    --q->m_disableCount;
}

void Dataset::Impl::scheduleRefresh()
{
    // refreshQueued keeps at most one queued call pending; calls made before it runs do nothing.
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
            stale = false;
            // If a row is being edited when the queued call runs, the refresh waits in
            // refreshPending, which doPost and cancel pick up when editing ends.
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

// ---- editing

void Dataset::append()
{
    // checkBrowseMode first posts or drops any pending edit; fetching all rows makes the new row
    // land after the true last row.
    d->freshen();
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
    d->freshen();
    d->checkActive();
    checkBrowseMode();
    d->checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    // The new row goes at the current position, or at 0 when there is no current row.
    startNewRow(d->cur < 0 ? 0 : d->cur);
}

// Adds an empty row at pos, makes it current in insert state and lets
// onNewRecord fill it; if that fails the row goes again.
void Dataset::startNewRow(int pos)
{
    // savedCur lets cancel go back to the row that was current before the new row.
    d->savedCur = d->cur;
    RowData r;
    r.serial = d->nextSerial++;
    // Adding at the end keeps the serial index valid with one new entry; inserting in the middle
    // shifts positions, for example rows 2..4 of 5 moving to 3..5, so the index is invalidated.
    if (pos == int(d->rows.size())) {
        d->rows.push_back(std::move(r));
        if (d->serialIndexValid)
            d->serialIndex.insert(d->rows.back().serial, pos);
    } else {
        d->rows.insert(d->rows.begin() + pos, std::move(r));
        d->invalidateSerialIndex();
    }
    // editBuf and assigned start empty, so writeInsert sends only what onNewRecord or later edits
    // assign.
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
        // If onNewRecord throws, cancel removes the new row and the exception is rethrown.
        cancel();
        throw;
    }
    // modified is reset after onNewRecord, so defaults set there alone do not make checkBrowseMode
    // post the row.
    d->modified = false;
    d->afterScroll();
}

void Dataset::edit()
{
    d->freshen();
    d->checkActive();
    if (isEditing())
        return;
    // Editing an empty dataset appends a row instead.
    if (d->rows.empty()) {
        append();
        return;
    }
    d->checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    // The buffer is a copy of the current row; assigned starts all zero, and only assigned columns
    // are compared and written by writeUpdate.
    d->editBuf = d->rows[size_t(d->cur)].v.unpack(d->width());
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
    // beforePost may itself post or cancel, so the state is checked again before writing.
    if (q->beforePost)
        q->beforePost(*q);
    if (!q->isEditing())
        return;
    const bool inserting = q->m_state == DatasetState::Insert;
    if (inserting)
        writeInsert();
    else
        writeUpdate();
    // Rows still to be read must not bring the new row a second time (a
    // live result names its rows by their id alone).
    if (inserting && more() && idCol >= 0)
        held.insert(quint64(editBuf[size_t(idCol)].toLongLong()));

    // The row is rebuilt from the edit buffer, which after an insert holds the key read back from
    // the database.
    RowData& row = rows[size_t(cur)];
    row.v = PackedRow(editBuf, size_t(nData));
    row.calcValid = false;
    row.extra.clear();   // calculated again, and keys may have changed: looked up again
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
    // A refresh held back while editing is queued now that the row is back in browse state.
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
    // A cancelled insert removes its unsaved row and returns to savedCur, clamped to the last row;
    // for example, savedCur 4 with 4 rows left gives 3, and no rows give -1 with bof and eof set.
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
    d->freshen();
    d->checkActive();
    // Removing during an insert only cancels the new row, which was never written.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (d->rows.empty() || d->cur < 0)
        throw DataError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->checkCanModify();
    // An edit in progress is dropped, not posted, before the delete.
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
    // When the removed row was the last one held, ensureRow is asked for the same position so a
    // row not yet fetched can take its place; otherwise cur moves to the new last row, or -1 when
    // none remain.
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

void Dataset::checkBrowseMode()
{
    // emitUpdateRecord may itself end editing, so the state is checked again; then changed rows
    // are posted, untouched new rows cancelled and untouched edits dropped.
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

// ---- writing back

QString Dataset::baseTable() const
{
    // While active this is the table in use; otherwise it is taken from liveTable with the schema
    // stripped.
    if (isActive())
        return d->base;
    return stripSchema(liveTable());
}

void Dataset::setAutoRefresh(bool on)
{
    // Read on each later table-changed notice; turning it off does not drop a refresh that is
    // already queued.
    d->autoRefresh = on;
}

void Dataset::setRefreshWhenRead(bool on)
{
    d->refreshWhenRead = on;
}

} // namespace lc
