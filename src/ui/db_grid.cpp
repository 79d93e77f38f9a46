/*
 * Shows a dataset as an editable table and keeps the view's current row and the dataset's cursor
 * in step. DbGridModel reads cells by row number without moving the cursor, and follows the
 * dataset's resets, row inserts and removals, state changes and scrolls. DbGridDelegate builds
 * each cell's editor. DbGrid turns the user's clicks, keys and scroll-bar actions into cursor
 * moves and edits, and writes an open editor when the dataset asks for pending values before a
 * post or move. Shared flags tie these together: m_syncing marks view moves made by the grid
 * itself, which must not move the cursor; m_readFailed holds back further reading until the user
 * acts; m_hasRefused, m_refusedValue and m_commitFailed keep a refused editor open without showing
 * its error twice.
 */
#include "ui/db_grid.h"

#include "common/plain_text.h"
#include "ui/exception_handler.h"
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <utility>

namespace lc {

namespace {

// Marks the editor of a lookup column; its items carry source rows.
const char* const kLookupEditor = "lc_lookupEditor";
// Rows asked of the dataset each time the view reaches the end of the rows read so far.
constexpr int kFetchBatch = 256;

// Compares by text, so an integer 1 and the string "1" count as equal. A lookup choice that leaves
// every key unchanged then starts no edit.
bool sameText(const QVariant& a, const QVariant& b)
{
    return a.toString() == b.toString();
}

} // namespace

// ---------------------------------------------------------------- DbGridRow

Field* DbGridRow::fieldFor(const QString& name) const
{
    // Every reader below goes through this, so a missing or closed dataset reads as empty text, an
    // invalid value or 0.
    if (!m_dataset || !m_dataset->isActive())
        return nullptr;
    return m_dataset->findField(name);
}

bool DbGridRow::isCurrent() const
{
    // Row numbers are the dataset's own, so this is true for exactly one row while the dataset is
    // open.
    return m_dataset && m_dataset->isActive() && m_dataset->currentRow() == m_row;
}

QVariant DbGridRow::value(const QString& fieldName) const
{
    Field* f = fieldFor(fieldName);
    if (!f)
        return {};
    // The row under edit keeps its unposted values in the fields, not in the stored row. Reading
    // valueAt there would show the value from before the edit.
    if (m_dataset->isEditing() && m_row == m_dataset->currentRow())
        return f->value();
    return m_dataset->valueAt(m_row, f->index());
}

QString DbGridRow::text(const QString& fieldName) const
{
    Field* f = fieldFor(fieldName);
    if (!f)
        return {};
    // The same edit-row rule as value(), for the displayed text.
    if (m_dataset->isEditing() && m_row == m_dataset->currentRow())
        return f->asString();
    return m_dataset->textAt(m_row, f->index());
}

double DbGridRow::asFloat(const QString& fieldName) const
{
    const QVariant v = value(fieldName);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

int DbGridRow::asInteger(const QString& fieldName) const
{
    // Converting to int truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int(asFloat(fieldName));
}

// ---------------------------------------------------------------- model

// A table model over the dataset's read side: the row count grows as the
// dataset fetches, values are read without moving the cursor.
class DbGridModel : public QAbstractTableModel {
public:
    // The grid is the Qt parent, so the model is destroyed with it.
    explicit DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    void attach(Dataset* ds)
    {
        // Connections to the previous dataset are dropped first, so after a rebind only the new
        // dataset drives the model. The reset at the end runs even when ds is null and leaves an
        // empty model.
        for (const auto& c : m_connections)
            QObject::disconnect(c);
        m_connections.clear();
        m_ds = ds;
        if (ds) {
            m_connections << connect(ds, &Dataset::dataReset, this, [this] { reset(); });
            m_connections << connect(ds, &Dataset::rowsInserted, this,
                                     [this](int first, int last) { inserted(first, last); });
            m_connections << connect(ds, &Dataset::rowsRemoved, this,
                                     [this](int first, int last) { removed(first, last); });
            m_connections << connect(ds, &Dataset::rowChanged, this, [this](int row) { changedRow(row); });
            // A field change on the cursor row repaints that row and its indicator. Other rows are
            // reported through rowChanged.
            m_connections << connect(ds, &Dataset::recordChanged, this, [this](Field*) {
                if (m_ds && m_ds->isActive())
                    changedRow(m_ds->currentRow());
            });
            m_connections << connect(ds, &Dataset::stateChanged, this, [this](DatasetState s) {
                // m_state holds the state before this signal. An edit or insert between two open
                // states can add a row and changes the indicator glyph, so the count, the row and
                // the view's current index are all refreshed.
                const DatasetState before = m_state;
                m_state = s;
                // Opened or closed: the dataReset that comes with it resets the model.
                if (s == before || before == DatasetState::Inactive || s == DatasetState::Inactive)
                    return;
                if (m_ds && m_ds->isActive()) {
                    syncRowCount();
                    changedRow(m_ds->currentRow());
                    m_grid->syncCurrentRow();
                }
            });
            m_connections << connect(ds, &Dataset::scrolled, this, [this] {
                // Both the old and new current rows repaint their header, so the row indicator
                // moves. m_lastCurrent remembers which row to clear on the next scroll.
                const int old = m_lastCurrent;
                syncRowCount();
                m_lastCurrent = m_ds ? m_ds->currentRow() : -1;
                if (old >= 0 && old < m_rows)
                    emit headerDataChanged(Qt::Vertical, old, old);
                if (m_lastCurrent >= 0 && m_lastCurrent < m_rows)
                    emit headerDataChanged(Qt::Vertical, m_lastCurrent, m_lastCurrent);
                m_grid->syncCurrentRow();
            });
            // The dataset asks for pending values before a post or move. An open cell editor is
            // written here, and its errors propagate to the dataset.
            m_connections << connect(ds, &Dataset::updateRecord, this, [this] { m_grid->writeOpenEditor(); });
            m_connections << connect(ds, &QObject::destroyed, this, [this] {
                // The dataset is going away, so its connections go with it and are dropped without
                // disconnecting. The model is then reset to no rows.
                m_connections.clear();
                m_ds = nullptr;
                reset();
            });
        }
        reset();
    }

    Dataset* dataset() const { return m_ds; }
    bool active() const { return m_ds && m_ds->isActive(); }

    // Field of each grid column, looked up again whenever the dataset opens
    // or the columns change.
    void resolveColumns()
    {
        // Resetting moves the view's current index; m_syncing stops that from moving the cursor
        // and is restored when quiet goes out of scope.
        QScopedValueRollback<bool> quiet(m_grid->m_syncing, true);
        beginResetModel();
        resolveFields();
        endResetModel();
    }

    Field* fieldOf(int column) const
    {
        return column >= 0 && column < m_fields.size() ? m_fields[column] : nullptr;
    }

    void reset()
    {
        // The view moves its current index while rows come and go: that is
        // no user's move and must not move the dataset.
        QScopedValueRollback<bool> quiet(m_grid->m_syncing, true);
        m_state = m_ds ? m_ds->state() : DatasetState::Inactive;
        m_readFailed = false;
        beginResetModel();
        // The model knows only the rows the dataset has fetched so far; canFetchMore and fetchMore
        // read further.
        m_rows = active() ? m_ds->rowCount() : 0;
        m_lastCurrent = active() ? m_ds->currentRow() : -1;
        resolveFields();
        endResetModel();
        // Called after endResetModel, so the view already has the new rows when the grid reapplies
        // widths, clears the selection and puts the current index back on the cursor.
        m_grid->datasetReset();
    }

    // Brings the row count in line with the dataset (a safety net for
    // changes that came without a row signal).
    void syncRowCount()
    {
        QScopedValueRollback<bool> quiet(m_grid->m_syncing, true);
        // For example, with 256 rows known and 300 in the dataset, rows 256 to 299 are inserted;
        // with 310 known, rows 300 to 309 are removed.
        const int n = active() ? m_ds->rowCount() : 0;
        if (n > m_rows) {
            beginInsertRows({}, m_rows, n - 1);
            m_rows = n;
            endInsertRows();
        } else if (n < m_rows) {
            beginRemoveRows({}, n, m_rows - 1);
            m_rows = n;
            endRemoveRows();
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_grid->m_columns.size());
    }

    // After a part that could not be read, the view does not read on by
    // itself (after a layout, on a timer): the next scroll, key press or
    // click of the user does, so that one action is one attempt and one box.
    bool canFetchMore(const QModelIndex& parent) const override
    {
        // Once a read has failed, the view's own automatic reads stop here until userActs clears
        // m_readFailed.
        return !parent.isValid() && active() && !m_readFailed && m_ds->canFetchMore();
    }

    void fetchMore(const QModelIndex& parent) override
    {
        if (!parent.isValid() && active() && !m_readFailed)
            m_readFailed = !guard([this] {
                // syncRowCount is needed whether or not the fetch emitted rowsInserted. If
                // inserted() already matched the count, it changes nothing.
                m_ds->fetchMore(kFetchBatch);
                syncRowCount();
            });
    }

    // The rest of the list, for a move to its real last row.
    void fetchAll()
    {
        // m_readFailed is set only when guard reports a failure, which it has already shown to the
        // user.
        if (active() && !m_readFailed && m_ds->canFetchMore())
            m_readFailed = !guard([this] {
                m_ds->fetchAll();
                syncRowCount();
            });
    }

    // The user acts on the grid: reading on may be tried again, and a
    // connection a paint found lost is made again (a failure told as any
    // action's), so that the values it could not show are shown.
    void userActs()
    {
        // A fresh user action allows one more attempt at reading, which keeps it to one attempt
        // per action.
        m_readFailed = false;
        // std::exchange clears the request before the attempt. A failed reconnect is therefore
        // tried again only after a later paint asks for it again.
        if (std::exchange(m_paintWantsConnection, false) && active()
            && guard([this] { m_ds->database().ensureConnected(); }))
            m_grid->viewport()->update();
    }

    // What a paint asks: the values held, or empty where a lookup would
    // first have to make a lost connection again (the user's next action
    // does; the paint after it shows the value).
    QVariant data(const QModelIndex& index, int role) const override
    {
        const NoConnecting held;
        // The scope guard runs on every return below, so any refusal that held records during this
        // call is kept in m_paintWantsConnection for the next user action.
        const auto wanted = qScopeGuard([&] { m_paintWantsConnection = m_paintWantsConnection || held.refused(); });
        // The model's count can briefly run ahead of the dataset's while rows are being removed,
        // so rows past the dataset's count read as empty.
        if (!index.isValid() || !active() || index.row() >= m_ds->rowCount())
            return {};
        Field* f = fieldOf(index.column());
        const DbGridColumn& col = m_grid->m_columns[index.column()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (!f)
                return QString();
            if (m_ds->isEditing() && index.row() == m_ds->currentRow())
                return f->asString();
            return m_ds->textAt(index.row(), f->index());
        case Qt::TextAlignmentRole: {
            Qt::Alignment a = col.alignment;
            // A column that sets no horizontal alignment aligns numeric fields right and all
            // others left; one with no vertical alignment is centred vertically.
            if (!(a & Qt::AlignHorizontal_Mask))
                a |= f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
            if (!(a & Qt::AlignVertical_Mask))
                a |= Qt::AlignVCenter;
            return QVariant::fromValue(a);
        }
        case Qt::ForegroundRole:
            if (m_grid->m_colorHook) {
                QColor c;
                // An exception from the hook is caught by guard, and the color stays invalid. An
                // invalid color, whether left unset or returned by the hook, falls back to the
                // view's own color.
                guard([&] { c = m_grid->m_colorHook(DbGridRow(m_ds, index.row()), col); }, Pointer::Unchanged);
                if (c.isValid())
                    return c;
            }
            return {};
        case Qt::BackgroundRole:
            if (m_grid->m_backgroundHook) {
                QColor c;
                guard([&] { c = m_grid->m_backgroundHook(DbGridRow(m_ds, index.row()), col); }, Pointer::Unchanged);
                // Same as the foreground hook, for the cell background.
                if (c.isValid())
                    return c;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        if (o == Qt::Horizontal) {
            if (section < 0 || section >= m_grid->m_columns.size())
                return {};
            const DbGridColumn& c = m_grid->m_columns[section];
            if (!c.title.isEmpty())
                return c.title;
            Field* f = fieldOf(section);
            // The column's own title comes first, then the field's label, then the bare field name
            // when the field is not found.
            return f ? f->displayLabel() : c.fieldName;
        }
        // Row indicator: the current row, and whether it is being edited.
        if (!active() || section != m_ds->currentRow())
            return QString();
        // The glyph shows the state: "I" while editing, "*" while inserting, an arrow while
        // browsing.
        switch (m_ds->state()) {
        case DatasetState::Edit: return QStringLiteral("I");
        case DatasetState::Insert: return QStringLiteral("*");
        default: return QStringLiteral("\u25B6");
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // ItemIsEditable follows columnEditable. It changes with the dataset's state and the
        // grid's options without a model reset, because flags are asked each time.
        if (m_grid->columnEditable(index.column()))
            fl |= Qt::ItemIsEditable;
        return fl;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void changedRow(int row)
    {
        // Rows the model does not yet know, and a grid with no columns, are ignored, since index()
        // would be invalid.
        if (row < 0 || row >= m_rows || m_grid->m_columns.isEmpty())
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }

private:
    void resolveFields()
    {
        m_fields.clear();
        // With default columns, the list is rebuilt from the dataset's visible fields on every
        // reset, so it follows the fields of whichever dataset is open.
        if (m_grid->m_defaultColumns) {
            m_grid->m_columns.clear();
            if (active())
                for (Field* f : m_ds->fields())
                    if (f->isVisible())
                        m_grid->m_columns << DbGridColumn(f->fieldName());
        }
        for (const DbGridColumn& c : m_grid->m_columns)
            m_fields << (active() ? m_ds->findField(c.fieldName) : nullptr);
    }

    // Row signals are applied as they come when they agree with the
    // dataset's count; otherwise (rows that came while another signal was
    // being handled) the count is brought in line and every row redrawn.
    void inserted(int first, int last)
    {
        QScopedValueRollback<bool> quiet(m_grid->m_syncing, true);
        const int n = last - first + 1;
        const int expected = active() ? m_ds->rowCount() : 0;
        // For example, with 10 rows known, the signal (10, 11) and a dataset count of 12, 10 + 2 =
        // 12 matches and the two rows are inserted. If the count is already 13, the rows are
        // instead synced and every row repainted.
        if (n > 0 && first >= 0 && first <= m_rows && m_rows + n == expected) {
            beginInsertRows({}, first, last);
            m_rows += n;
            endInsertRows();
            return;
        }
        syncRowCount();
        changedAll();
    }

    void removed(int first, int last)
    {
        QScopedValueRollback<bool> quiet(m_grid->m_syncing, true);
        const int n = last - first + 1;
        const int expected = active() ? m_ds->rowCount() : 0;
        // The same check in reverse. For example, with 12 rows known, the signal (3, 4) and a
        // dataset count of 10, 12 - 2 = 10 matches and the rows are removed.
        if (n > 0 && first >= 0 && last < m_rows && m_rows - n == expected) {
            beginRemoveRows({}, first, last);
            m_rows -= n;
            endRemoveRows();
            return;
        }
        syncRowCount();
        changedAll();
    }

    void changedAll()
    {
        if (m_rows == 0 || m_grid->m_columns.isEmpty())
            return;
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }

    DbGrid* m_grid;
    QPointer<Dataset> m_ds;
    QList<Field*> m_fields;
    int m_rows = 0;
    int m_lastCurrent = -1;
    DatasetState m_state = DatasetState::Inactive;   // as last told by the dataset
    bool m_readFailed = false;   // reading on failed, and the user has not acted since
    // A paint left values unshown for want of the connection.
    mutable bool m_paintWantsConnection = false;
    QList<QMetaObject::Connection> m_connections;
};

// ---------------------------------------------------------------- delegate

// Cell editors: a drop-down for pick lists and lookup fields, a line edit
// otherwise.
class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const int c = index.column();
        const DbGridColumn& col = m_grid->m_columns[c];
        Field* f = m_grid->columnField(c);
        if (!col.pickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->setFrame(false);
            box->addItems(col.pickList);
            return box;
        }
        if (f && f->kind() == FieldKind::Lookup && f->lookup().source) {
            auto* box = new QComboBox(parent);
            box->setFrame(false);
            // The marker tells setEditorData, setModelData and editorValue that this box's item
            // data are source row numbers, not text.
            box->setProperty(kLookupEditor, true);
            Dataset* src = f->lookup().source;
            // A failure reading the source is shown by guard, and the box keeps whatever items
            // were added before the failure.
            guard([&] {
                if (!src->isActive())
                    return;
                Field* rf = src->fieldByName(f->lookup().resultField);
                // The whole source is read, so every choice is listed. Each item stores its row in
                // the source, which writeCell later reads the key values from.
                src->fetchAll();
                for (int row = 0; row < src->rowCount(); ++row)
                    box->addItem(src->textAt(row, rf->index()), row);
            });
            return box;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* le = qobject_cast<QLineEdit*>(w))
            le->setFrame(false);
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            // When no item matches the text exactly, the index is -1: no entry is chosen,
            // editorValue gives an invalid value and writeCell ignores it.
            if (box->property(kLookupEditor).toBool())
                box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
            else
                box->setCurrentText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Qt::UserRole tells setData that the value is a source row, not typed text.
        model->setData(index, editorValue(editor), isLookup(editor) ? Qt::UserRole : Qt::EditRole);
    }

    static bool isLookup(QWidget* editor) { return editor && editor->property(kLookupEditor).toBool(); }

    // The value an editor holds: a text, or for a lookup editor the source
    // row of the chosen entry (invalid when none).
    static QVariant editorValue(QWidget* editor)
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (isLookup(editor))
                return box->currentIndex() >= 0 ? box->currentData() : QVariant();
            return box->currentText();
        }
        if (auto* le = qobject_cast<QLineEdit*>(editor))
            return le->text();
        return {};
    }

private:
    DbGrid* m_grid;
};

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the two roles the delegate sends are accepted; any other role is refused.
    if (!index.isValid() || !active() || (role != Qt::EditRole && role != Qt::UserRole))
        return false;
    // An editor left on a row the cursor has moved away from: its text was
    // written when the dataset asked before the move.
    if (index.row() != m_ds->currentRow())
        return false;
    const bool lookup = role == Qt::UserRole;
    // The same refused text again (the editor losing focus after the error):
    // keep the editor open without saying it twice.
    if (m_grid->m_hasRefused && value == m_grid->m_refusedValue) {
        m_grid->m_commitFailed = true;
        return false;
    }
    // guard shows any error from writing the cell and returns false.
    const bool ok = guard([&] { m_grid->writeCell(index.row(), index.column(), value, lookup); });
    if (!ok) {
        m_grid->m_commitFailed = true;
        m_grid->m_hasRefused = true;
        m_grid->m_refusedValue = value;
    } else {
        // A successful write forgets the refused value, so a later refusal of that same text is
        // shown again.
        m_grid->m_hasRefused = false;
    }
    return ok;
}

// ---------------------------------------------------------------- DbGrid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DbGridModel(this))
{
    // The model and delegate are both children of the grid and read its column list directly.
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(false);
    setTabKeyNavigation(true);
    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6. The row header is just wide enough for
    // the arrow glyph.
    v->setDefaultSectionSize(fontMetrics().height() + 6);
    v->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 10);
    v->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        // Only user resizes are kept as column widths. Resizes made by applyColumns run while
        // m_syncing is set, and a hidden column's size is not kept.
        if (!m_syncing && i >= 0 && i < m_columns.size() && !isColumnHidden(i))
            m_columns[i].width = size;
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit cellClicked(i.column());
    });
    // The scroll bar taken to its bottom (dragged there, or Ctrl+End on the
    // bar) shows the list's real last rows: the rest is read, and the view
    // stays at the bottom of all of it.
    auto toBottom = [this] {
        // toBottom does nothing while no rows are left to read.
        if (!m_model->canFetchMore({}))
            return;
        m_model->fetchAll();
        scrollToBottom();
    };
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this, toBottom] {
        // Releasing the slider at its maximum reads the rest, so a drag to the bottom ends on the
        // real last rows.
        if (verticalScrollBar()->value() == verticalScrollBar()->maximum())
            toBottom();
    });
    // An action on the scroll bar is the user's: reading on may be tried
    // again. Taken to its bottom, it reads the rest; a scroll down at the
    // end of the rows read reads on when there are more (the view reads on
    // only when its position changes, and a page that could not be read
    // left it at the end).
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this, toBottom](int action) {
        m_model->userActs();
        const QScrollBar* bar = verticalScrollBar();
        if (action == QAbstractSlider::SliderToMaximum
            || (action == QAbstractSlider::SliderMove && bar->sliderPosition() == bar->maximum())) {
            toBottom();
            return;
        }
        const bool down = action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd;
        // All of these must hold: a step or page down, with both value and slider position already
        // at the maximum, and more rows to read. Only then is the next batch read, since the view
        // would not read on by itself from that position.
        if (down && bar->value() == bar->maximum() && bar->sliderPosition() == bar->maximum()
            && m_model->canFetchMore({}))
            m_model->fetchMore({});
    });
    updateSelectionMode();
}

DbGrid::~DbGrid() = default;

void DbGrid::setDataSource(Dataset* dataset)
{
    // The grid keeps its own pointer for cursor moves and edits. attach resets the model, which
    // calls back into datasetReset.
    m_dataset = dataset;
    m_model->attach(dataset);
}

void DbGrid::setDataSource(DataSource* source)
{
    setDataSource(source ? source->dataset() : nullptr);
}

// ---- columns

void DbGrid::setColumns(const QList<DbGridColumn>& columns)
{
    m_columns = columns;
    // An empty list switches back to columns taken from the dataset's visible fields.
    m_defaultColumns = columns.isEmpty();
    m_model->resolveColumns();
    applyColumns();
    syncCurrentRow();
}

int DbGrid::addColumn(const DbGridColumn& column)
{
    // The first explicit column replaces the generated ones instead of being added after them.
    if (m_defaultColumns)
        m_columns.clear();
    m_defaultColumns = false;
    m_columns << column;
    m_model->resolveColumns();
    applyColumns();
    syncCurrentRow();
    return int(m_columns.size()) - 1;
}

void DbGrid::clearColumns()
{
    setColumns({});
}

int DbGrid::columnCount() const
{
    return int(m_columns.size());
}

DbGridColumn DbGrid::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index] : DbGridColumn();
}

void DbGrid::setColumn(int index, const DbGridColumn& column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // Any change to a single column makes the list explicit, so the next reset keeps the change
    // instead of rebuilding the columns from the fields.
    m_defaultColumns = false;
    m_columns[index] = column;
    m_model->resolveColumns();
    applyColumns();
    syncCurrentRow();
}

int DbGrid::columnIndex(const QString& fieldName) const
{
    // The match ignores case and returns the first column with that field, or -1 when there is
    // none.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field* DbGrid::columnField(int index) const
{
    return m_model->fieldOf(index);
}

void DbGrid::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_defaultColumns = false;
    m_columns[index].title = title;
    // Only the header is repainted; the column's width is not recomputed for the new title.
    emit m_model->headerDataChanged(Qt::Horizontal, index, index);
}

void DbGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_defaultColumns = false;
    m_columns[index].visible = visible;
    setColumnHidden(index, !visible);
}

void DbGrid::setColumnReadOnly(int index, bool readOnly)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_defaultColumns = false;
    m_columns[index].readOnly = readOnly;
}

void DbGrid::setColumnPickList(int index, const QStringList& items)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_defaultColumns = false;
    m_columns[index].pickList = items;
}

int DbGrid::columnWidthPx(int index) const
{
    if (index < 0 || index >= m_columns.size())
        return 0;
    const DbGridColumn& c = m_columns[index];
    // A negative width means the width is computed from the field and title. A width of 0 is
    // returned as it is.
    if (c.width < 0)
        return defaultWidth(index);
    // A date column is never narrower than its date.
    if (c.width > 0) {
        if (Field* f = columnField(index);
            f && (f->dataType() == ColumnType::Date || f->dataType() == ColumnType::DateTime))
            return qMax(c.width, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    }
    return c.width;
}

int DbGrid::defaultWidth(int index) const
{
    const QFontMetrics fm = fontMetrics();
    // 12 characters is used when the column has no field.
    int chars = 12;
    if (Field* f = columnField(index)) {
        switch (f->dataType()) {
        // A text field's declared size is kept between 4 and 40 characters. For example, size 100
        // gives 40 and size 2 gives 4; a size of 0 gives 20.
        case ColumnType::Text: chars = f->size() > 0 ? qBound(4, f->size(), 40) : 20; break;
        case ColumnType::Memo: chars = 30; break;
        case ColumnType::Integer: chars = 10; break;
        case ColumnType::Float: chars = 12; break;
        case ColumnType::Date: chars = 10; break;
        case ColumnType::DateTime: chars = 19; break;
        }
    }
    const QString title = m_model->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString();
    // The wider of the content estimate and the title is used. For example, with an average
    // character width of 7, an integer column needs 7 * 10 + 8 = 78 pixels unless its title is
    // wider.
    return qMax(fm.averageCharWidth() * chars + 8, fm.horizontalAdvance(title) + 12);
}

void DbGrid::applyColumns()
{
    // m_syncing stops sectionResized from storing these widths back into the columns.
    QScopedValueRollback<bool> r(m_syncing, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        setColumnWidth(i, columnWidthPx(i));
        setColumnHidden(i, !m_columns[i].visible);
    }
}

bool DbGrid::columnEditable(int column) const
{
    // Read-only and row-select grids never edit; a closed or read-only dataset does not either.
    if (m_readOnly || m_rowSelect || !m_dataset || !m_dataset->isActive() || m_dataset->isReadOnly())
        return false;
    if (column < 0 || column >= m_columns.size() || m_columns[column].readOnly)
        return false;
    Field* f = columnField(column);
    if (!f)
        return false;
    // A lookup cell is written through its key fields, not the lookup field itself, so it is
    // editable only when the lookup has a source and every key field exists here and is writable.
    if (f->kind() == FieldKind::Lookup) {
        const Field::LookupDef& d = f->lookup();
        if (!d.source)
            return false;
        for (const QString& k : d.keyFields.split(u';', Qt::SkipEmptyParts)) {
            Field* kf = m_dataset->findField(k.trimmed());
            if (!kf || kf->isReadOnly())
                return false;
        }
        return true;
    }
    return !f->isReadOnly();
}

int DbGrid::firstVisibleColumn() const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (!isColumnHidden(i))
            return i;
    // When every column is hidden, column 0 is still returned, so the current index can be placed.
    return m_columns.isEmpty() ? -1 : 0;
}

// ---- options

void DbGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateSelectionMode();
}

void DbGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    updateSelectionMode();
}

void DbGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    updateSelectionMode();
    clearRowSelection();
}

void DbGrid::updateSelectionMode()
{
    setSelectionMode(m_multiSelect ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    setSelectionBehavior(m_rowSelect || m_multiSelect ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    // Editing is turned off in the view itself, not only refused per cell. A typed key then starts
    // no editor at all.
    if (m_readOnly || m_rowSelect)
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::SelectedClicked);
}

// ---- selection

QList<Bookmark> DbGrid::selectedBookmarks() const
{
    QList<Bookmark> out;
    if (!m_dataset || !m_dataset->isActive() || !selectionModel())
        return out;
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    // Bookmarks come out in row order, whatever order the rows were selected in. Rows without a
    // valid bookmark are skipped.
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        const Bookmark b = m_dataset->bookmarkAt(r);
        if (b.isValid())
            out << b;
    }
    return out;
}

int DbGrid::selectedRowCount() const
{
    return selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
}

void DbGrid::clearRowSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

int DbGrid::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DbGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Only the cursor row can take the current column; the cursor is not moved by this.
    const int row = m_dataset && m_dataset->isActive() ? m_dataset->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    QScopedValueRollback<bool> r(m_syncing, true);
    // With multi-select the selection is left as it is; otherwise only the new cell is selected.
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      m_multiSelect ? QItemSelectionModel::NoUpdate
                                                    : QItemSelectionModel::ClearAndSelect);
}

void DbGrid::setCellColorHook(CellColorHook hook)
{
    m_colorHook = std::move(hook);
    // The hook is read at paint time, so a repaint is enough to apply it.
    viewport()->update();
}

void DbGrid::setCellBackgroundHook(CellColorHook hook)
{
    m_backgroundHook = std::move(hook);
    viewport()->update();
}

// ---- following the dataset

void DbGrid::datasetReset()
{
    applyColumns();
    // Selected row numbers mean nothing after a reset, so the selection is dropped before the
    // current index is placed on the cursor.
    clearRowSelection();
    syncCurrentRow();
}

void DbGrid::syncCurrentRow()
{
    if (!m_dataset || !m_dataset->isActive() || !selectionModel())
        return;
    // The count is synced first: the cursor may have moved onto a row the model does not yet know,
    // and index() would be invalid for it.
    m_model->syncRowCount();
    const int row = m_dataset->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The column the user was in is kept. Without a current index, the first visible column is
    // used.
    int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    if (col < 0)
        return;
    const QModelIndex idx = m_model->index(row, col);
    // Returning when the index is already current avoids resetting the selection and scroll
    // position for nothing.
    if (idx == currentIndex())
        return;
    // m_syncing stops currentChanged from taking this move for a user's move and moving the
    // dataset again.
    QScopedValueRollback<bool> r(m_syncing, true);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (!m_multiSelect) {
        flags = QItemSelectionModel::ClearAndSelect;
        if (m_rowSelect)
            flags |= QItemSelectionModel::Rows;
    }
    selectionModel()->setCurrentIndex(idx, flags);
    scrollTo(idx);
}

bool DbGrid::moveDatasetTo(int row)
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    if (row == m_dataset->currentRow())
        return true;
    // The dataset may refuse the move, for example when posting the current record fails. guard
    // shows the error.
    const bool ok = guard([&] { m_dataset->moveToRow(row); });
    // Success means the cursor really is on the row afterwards, not only that no exception came.
    return ok && m_dataset && m_dataset->currentRow() == row;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_dataset || !m_dataset->isActive() || !current.isValid())
        return;
    if (current.row() != m_dataset->currentRow() && !moveDatasetTo(current.row()))
        QTimer::singleShot(0, this, [this] { syncCurrentRow(); });
}

// ---- editing

void DbGrid::writeCell(int row, int column, const QVariant& value, bool lookup)
{
    Field* f = columnField(column);
    // Only the cursor row is written; an editor left on another row writes nothing.
    if (!f || !m_dataset || row != m_dataset->currentRow())
        return;
    if (lookup) {
        // An invalid value means no entry was chosen, so the keys are left as they are.
        if (!value.isValid())
            return;
        const Field::LookupDef& d = f->lookup();
        const QStringList keys = d.keyFields.split(u';', Qt::SkipEmptyParts);
        const QStringList sourceKeys = d.lookupKeyFields.split(u';', Qt::SkipEmptyParts);
        const int srcRow = value.toInt();
        // The key lists must pair up one to one, and the row must lie within the source's rows
        // read.
        if (!d.source || keys.size() != sourceKeys.size() || srcRow < 0 || srcRow >= d.source->rowCount())
            return;
        QVariantList values;
        for (const QString& k : sourceKeys)
            values << d.source->valueAt(srcRow, d.source->fieldByName(k.trimmed())->index());
        bool same = true;
        for (int i = 0; i < keys.size(); ++i)
            same = same && sameText(m_dataset->fieldByName(keys[i].trimmed())->value(), values[i]);
        if (same)
            return;
        // The edit starts only once the keys really change, and before they are set, so the values
        // go into the record under edit.
        m_dataset->edit();
        for (int i = 0; i < keys.size(); ++i)
            m_dataset->fieldByName(keys[i].trimmed())->setValue(values[i]);
        return;
    }
    const QString typed = value.toString();
    // Text equal to the field's starts no edit, so leaving a cell untouched does not put the
    // dataset into edit state.
    if (typed == f->asString())
        return;
    // A cell is one line: a pasted tab or line break is not stored.
    const QString text = withoutControls(typed, LineBreaks::Drop);
    // Checked again after cleaning: text that differed only by control characters is no change
    // either.
    if (text == f->asString())
        return;
    m_dataset->edit();
    // setAsString may throw for text the field cannot hold. setData catches it through guard;
    // inside a post it propagates to the dataset.
    f->setAsString(text);
}

void DbGrid::writeOpenEditor()
{
    // Only an open cell editor holds pending text. Otherwise there is nothing to write.
    if (state() != QAbstractItemView::EditingState)
        return;
    const QModelIndex idx = currentIndex();
    QWidget* editor = indexWidget(idx);
    if (!editor)
        return;
    const QVariant v = DbGridDelegate::editorValue(editor);
    // The field refused this very text a moment ago and said so: stop the
    // post quietly instead of showing the same error twice.
    if (m_hasRefused && v == m_refusedValue)
        throw Abort();
    writeCell(idx.row(), idx.column(), v, DbGridDelegate::isLookup(editor));
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // SelectedClicked is left to the base class here. It opens the editor later through
    // AllEditTriggers, and the checks below run then.
    const bool opens = index.isValid() && state() != QAbstractItemView::EditingState
                       && (trigger == QAbstractItemView::AllEditTriggers
                           || (trigger != QAbstractItemView::SelectedClicked && (editTriggers() & trigger)));
    if (opens) {
        if (!columnEditable(index.column()))
            return false;
        // The dataset is moved to the cell's row before the editor opens, so the editor always
        // belongs to the cursor row.
        if (!moveDatasetTo(index.row()))
            return false;
        // The editor opens only if the dataset actually entered edit state. A refused edit has
        // been shown by guard, and the cell stays closed.
        if (!guard([this] { m_dataset->edit(); }) || !m_dataset || !m_dataset->isEditing())
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DbGrid::commitData(QWidget* editor)
{
    if (m_committing)
        return;   // a focus change caused by the commit itself (its error box)
    QScopedValueRollback<bool> r(m_committing, true);
    m_commitFailed = false;
    QTableView::commitData(editor);
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A close that comes while a commit is still running is ignored; the commit's own close
    // decides.
    if (m_committing)
        return;
    // RevertModelCache, as sent when the user cancels the editor, closes it even after a refusal,
    // dropping the typed text.
    if (m_commitFailed && hint != QAbstractItemDelegate::RevertModelCache) {
        // The field refused the text: the editor stays open with it.
        m_commitFailed = false;
        QPointer<QWidget> ed(editor);
        // Focus goes back to the editor on the next turn of the event loop, after the error box
        // has taken and given back focus.
        QTimer::singleShot(0, this, [ed] {
            if (ed)
                ed->setFocus();
        });
        return;
    }
    m_commitFailed = false;
    // Once the editor closes, the refused value is forgotten, so the same text typed later is
    // tried and reported again.
    m_hasRefused = false;
    QTableView::closeEditor(editor, hint);
}

// ---- mouse and keys

void DbGrid::mousePressEvent(QMouseEvent* e)
{
    // A press is a user action, so reading and reconnecting may be tried again.
    m_model->userActs();
    m_pressRefused = false;
    const QModelIndex idx = indexAt(e->position().toPoint());
    // The press position is kept so a later double click can tell whether it followed a press on
    // the same cell.
    m_lastPress = idx;
    if (idx.isValid() && m_dataset && m_dataset->isActive() && idx.row() != m_dataset->currentRow()) {
        if (!moveDatasetTo(idx.row())) {
            // The refused press is swallowed, and so is its release, so the view neither selects
            // another row nor opens an editor. It stays on the cursor's row.
            m_pressRefused = true;
            e->accept();
            syncCurrentRow();
            return;
        }
    }
    // The base handler can start an edit or move the current index, and either can throw; guard
    // shows the error.
    guard([&] { QTableView::mousePressEvent(e); });
}

void DbGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pressRefused) {
        m_pressRefused = false;
        e->accept();
        return;
    }
    guard([&] { QTableView::mouseReleaseEvent(e); });
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid()) {
        e->accept();
        return;
    }
    // A double click that did not come after a press on the same cell (as
    // synthetic input may send it) is a press first: it moves the cursor.
    if (QPersistentModelIndex(idx) != m_lastPress) {
        // The synthesized press goes through this class's own handler, so it moves the cursor and
        // sets m_pressRefused as a real press would.
        QMouseEvent press(QEvent::MouseButtonPress, e->position(), e->scenePosition(), e->globalPosition(),
                          e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        mousePressEvent(&press);
    }
    // When the cursor did not reach the clicked row, the double click does not open an editor
    // there.
    if (m_pressRefused || (m_dataset && idx.row() != m_dataset->currentRow())) {
        e->accept();
        return;
    }
    guard([&] { QTableView::mouseDoubleClickEvent(e); });
}

void DbGrid::wheelEvent(QWheelEvent* e)
{
    // One scroll is one action (as every event is), whatever parts of the
    // list it reads.
    m_model->userActs();
    // The base class may read on while scrolling, which is allowed because userActs has just
    // cleared the failure.
    QTableView::wheelEvent(e);
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    m_model->userActs();
    guard([&] {
        const bool active = m_dataset && m_dataset->isActive();
        const bool editing = state() == QAbstractItemView::EditingState;
        // While a cell editor is open, every key goes to the view and editor unchanged.
        if (active && !editing) {
            switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                e->accept();
                // Enter is not passed to the view, so it opens no editor; windows react to the
                // signal instead.
                emit enterPressed();
                return;
            case Qt::Key_Escape:
                if (m_dataset->isEditing()) {
                    e->accept();
                    // Escape outside a cell editor drops the record's pending changes; when not
                    // editing it falls through to the view.
                    m_dataset->cancel();
                    return;
                }
                break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End: {
                // Built once on first use. It maps each navigation key to the view's own cursor
                // action.
                static const QHash<int, CursorAction> actions = {
                    {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},
                    {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
                    {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd}};
                // Ctrl+End goes to the list's real last row, not the last row read.
                if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier))
                    m_model->fetchAll();
                // The view computes the target row as it would itself, and the dataset is moved
                // there first. When the move is refused, the key is swallowed and the view stays
                // on the cursor's row.
                const QModelIndex target = moveCursor(actions.value(e->key()), e->modifiers());
                if (target.isValid() && target.row() != m_dataset->currentRow()
                    && !moveDatasetTo(target.row())) {
                    e->accept();
                    syncCurrentRow();
                    return;
                }
                break;
            }
            default:
                // Typing into an empty grid starts a new row.
                if (m_model->rowCount() == 0 && !e->text().isEmpty() && e->text().at(0).isPrint()
                    && !m_readOnly && !m_rowSelect && !m_dataset->isReadOnly()) {
                    m_dataset->edit();
                    syncCurrentRow();
                }
                break;
            }
        }
        // Every key not handled above, navigation included, still reaches the base class inside
        // guard, so errors from its moves or edits are shown.
        QTableView::keyPressEvent(e);
    });
}

} // namespace lc
