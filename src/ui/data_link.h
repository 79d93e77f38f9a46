#pragma once
// The link between one data-aware widget and one field of a dataset: it
// follows the dataset (open, close, cursor moves, edits, state changes),
// tells the widget when to show the field again, starts an edit when the
// user begins to type, and writes the widget's pending text to the field
// when the dataset asks for it (before a post or a move).
//
// Widgets of this layer use it; a window never needs it directly.
#include "data/data_source.h"
#include "data/dataset.h"
#include <QObject>
#include <QPointer>
#include <functional>

namespace lc {

class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    // Binds to `dataset`'s field `fieldName` (either may be empty: unbound).
    void setDataSource(Dataset* dataset, const QString& fieldName);
    Dataset* dataset() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }
    // The bound field, or nullptr while the dataset is closed or lacks it.
    Field* field() const;
    bool isActive() const { return m_dataset && m_dataset->isActive(); }
    bool isEditing() const { return m_dataset && m_dataset->isEditing(); }
    // The field cannot be changed through the widget: no field, a read-only
    // field, a read-only dataset, or the widget's own read-only flag.
    bool isReadOnly() const;
    void setWidgetReadOnly(bool r) { m_widgetReadOnly = r; }
    // The value can never be changed here, whatever the dataset's state: the
    // widget's own flag or a read-only field. The widget then looks
    // read-only (a closed or read-only dataset alone does not grey it).
    bool looksReadOnly() const;

    // Puts the dataset into edit state (insert on an empty dataset) before the
    // user's first change. Errors are shown; returns false when the widget
    // must refuse the change.
    bool edit();

    // The widget's text differs from the field (set by the widget on change).
    bool isModified() const { return m_modified; }
    void setModified(bool m) { m_modified = m; }

    // Writes the widget's pending value now (the widget calls it when
    // editing finishes). A value the field cannot hold (ValueError: "abc"
    // in a number) stays typed and unwritten, without a message: the save or
    // move that posts the record meets it again and refuses it there, once,
    // in the window's words where the window has them. Other errors are
    // shown; false when one was.
    bool updateRecordGuarded();
    // The same, letting the error propagate (used inside a post).
    void updateRecord();

    // ---- hooks the widget sets ----
    // Show the field's current value (field may be nullptr: show empty).
    std::function<void(Field* field)> onDisplay;
    // Write the widget's value to the field (may throw DataError).
    std::function<void(Field* field)> onWrite;
    // The read-only state may have changed (field, dataset or binding).
    std::function<void(bool readOnly)> onReadOnlyChanged;

    // Shows the field again and clears the modified flag.
    void reload();

signals:
    void activeChanged(bool active);

private:
    void attach();
    void recordChanged(Field* f);
    void stateChanged(DatasetState s);
    QPointer<Dataset> m_dataset;
    DatasetState m_state = DatasetState::Inactive;   // as last told by the dataset
    QString m_fieldName;
    bool m_modified = false;
    bool m_widgetReadOnly = false;
    bool m_writing = false;
    // Shown on `scrolled`: the whole-record notice the dataset sends right
    // after it needs no second showing. Any other notice clears it.
    bool m_shownOnScroll = false;
    QList<QMetaObject::Connection> m_connections;
};

// The dataset a data source names (nullptr for nullptr).
inline Dataset* datasetOf(DataSource* ds) { return ds ? ds->dataset() : nullptr; }

} // namespace lc
