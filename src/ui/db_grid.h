#pragma once
// DbGrid: a table view over a dataset.
//
//  - Rows are fetched as the view reaches them, so a query of a million rows
//    opens at once; the current row follows the dataset's cursor, and a click
//    or a cursor key moves the cursor (posting a pending edit first; when the
//    post fails the grid stays on the row it was on and the error is shown).
//  - Columns are given by field name (lookup and calculated fields too) with
//    a title, a width in pixels, an alignment, visibility and a read-only
//    flag; a column may offer a pick list of fixed texts, and a column on a
//    lookup field drops down the lookup source's entries. Without columns the
//    grid shows every visible field of the dataset.
//  - Editing (unless the grid, the column, the field or the dataset is
//    read-only, and never in row-select mode): typing in a cell starts an
//    edit of the current row (an insert on an empty dataset), Enter or
//    leaving the cell writes the cell, Esc outside a cell cancels the row's
//    edit, and leaving the row posts it. A text the field refuses shows the
//    error and the cell editor stays open with that text.
//  - Multi-select: Ctrl-click toggles a row, Shift-click extends, a plain
//    click selects exactly the clicked row; nothing is selected when the
//    dataset opens. selectedBookmarks() stays readable after the window
//    closes.
//  - A colour hook sets the text colour of a row or a single cell.
//  - Signals: doubleClicked(QModelIndex) (inherited; only for a row the
//    cursor is on), cellClicked(column), enterPressed().
// Signal handlers connected to the grid run inside the exception handler.
#include "data/data_source.h"
#include "data/dataset.h"
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>

namespace lc {

class DbGridModel;

struct DbGridColumn {
    QString fieldName;
    QString title;                  // "" = the field's display label
    int width = -1;                 // pixels; -1 = from the field's width
    Qt::Alignment alignment = {};   // {} = numbers right, other fields left
    bool visible = true;
    bool readOnly = false;
    QStringList pickList;           // non-empty: the cell editor drops these down

    DbGridColumn() = default;
    DbGridColumn(const QString& field, const QString& title = {}, int width = -1,
                 Qt::Alignment alignment = {})
        : fieldName(field), title(title), width(width), alignment(alignment) {}
};

// One row of the grid as the colour hook sees it: values are read by field
// name without moving the dataset's cursor (the current row's pending edit
// included).
class DbGridRow {
public:
    DbGridRow(Dataset* dataset, int row) : m_dataset(dataset), m_row(row) {}
    int row() const { return m_row; }             // 0-based
    bool isCurrent() const;
    QVariant value(const QString& fieldName) const;   // invalid for a missing field
    QString text(const QString& fieldName) const;     // as the grid shows it
    double asFloat(const QString& fieldName) const;   // NULL or "" gives 0
    int asInteger(const QString& fieldName) const;

private:
    Field* fieldFor(const QString& name) const;
    Dataset* m_dataset;
    int m_row;
};

class DbGrid : public QTableView {
    Q_OBJECT
public:
    // Text colour of a cell; an invalid QColor keeps the default.
    using CellColorHook = std::function<QColor(const DbGridRow& row, const DbGridColumn& column)>;

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(Dataset* dataset);
    void setDataSource(DataSource* source);
    Dataset* dataset() const { return m_dataset; }

    // ---- columns ----
    // Replaces the columns; an empty list means every visible field.
    void setColumns(const QList<DbGridColumn>& columns);
    int addColumn(const DbGridColumn& column);          // returns its index
    void clearColumns();
    int columnCount() const;
    DbGridColumn column(int index) const;
    void setColumn(int index, const DbGridColumn& column);
    int columnIndex(const QString& fieldName) const;    // -1 when none
    Field* columnField(int index) const;                // nullptr while closed / missing
    void setColumnTitle(int index, const QString& title);
    void setColumnVisible(int index, bool visible);
    void setColumnReadOnly(int index, bool readOnly);
    void setColumnPickList(int index, const QStringList& items);
    // Width in pixels of a column (as the user may have resized it).
    int columnWidthPx(int index) const;

    // ---- options ----
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setRowSelect(bool on);
    bool rowSelect() const { return m_rowSelect; }
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }

    // ---- selection ----
    // Bookmarks of the selected rows in row order (multi-select); empty when
    // none is selected.
    QList<Bookmark> selectedBookmarks() const;
    int selectedRowCount() const;
    void clearRowSelection();
    // Grid column of the current cell (-1 when none).
    int currentColumn() const;
    void setCurrentColumn(int column);

    // A cell editor is open.
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    using QTableView::edit;

    void setCellColorHook(CellColorHook hook);
    // Background colour of a cell, the same way.
    void setCellBackgroundHook(CellColorHook hook);
    const CellColorHook& cellColorHook() const { return m_colorHook; }

signals:
    void cellClicked(int column);
    void enterPressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class DbGridModel;
    friend class DbGridDelegate;
    void datasetReset();
    void syncCurrentRow();
    bool moveDatasetTo(int row);
    void applyColumns();
    void updateSelectionMode();
    void writeOpenEditor();
    int defaultWidth(int index) const;
    void writeCell(int row, int column, const QVariant& value, bool lookup);
    bool columnEditable(int column) const;
    int firstVisibleColumn() const;

    QPointer<Dataset> m_dataset;
    DbGridModel* m_model;
    QList<DbGridColumn> m_columns;       // as set by the window
    bool m_defaultColumns = true;        // columns come from the dataset's fields
    bool m_readOnly = false;
    bool m_rowSelect = false;
    bool m_multiSelect = false;
    bool m_syncing = false;
    bool m_committing = false;
    bool m_commitFailed = false;
    bool m_pressRefused = false;
    QPersistentModelIndex m_lastPress;   // cell of the last mouse press
    QVariant m_refusedValue;             // the editor value the field refused last
    bool m_hasRefused = false;
    CellColorHook m_colorHook;
    CellColorHook m_backgroundHook;
};

} // namespace lc
