#include "ui/data_link.h"
#include "data/field.h"
#include "ui/exception_handler.h"

namespace lc {

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent) {}

void FieldDataLink::setDataSource(Dataset* dataset, const QString& fieldName)
{
    m_shownOnScroll = false;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    m_fieldName = fieldName;
    m_modified = false;
    m_state = dataset ? dataset->state() : DatasetState::Inactive;
    if (dataset)
        attach();
    reload();
}

void FieldDataLink::attach()
{
    Dataset* ds = m_dataset;
    // One open, close or refresh shows the field once: on its dataReset.
    m_connections << connect(ds, &Dataset::dataReset, this, [this] {
        m_shownOnScroll = false;
        m_state = m_dataset ? m_dataset->state() : DatasetState::Inactive;
        reload();
        emit activeChanged(isActive());
    });
    m_connections << connect(ds, &Dataset::scrolled, this, [this] {
        reload();
        m_shownOnScroll = true;
    });
    m_connections << connect(ds, &Dataset::recordChanged, this, [this](Field* f) { recordChanged(f); });
    m_connections << connect(ds, &Dataset::stateChanged, this, [this](DatasetState s) { stateChanged(s); });
    // Runs inside the dataset's post (or move): an error here stops the post.
    m_connections << connect(ds, &Dataset::updateRecord, this, [this] {
        m_shownOnScroll = false;
        updateRecord();
    });
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        m_dataset = nullptr;
        m_shownOnScroll = false;
        m_connections.clear();
        m_state = DatasetState::Inactive;
        reload();
    });
}

void FieldDataLink::stateChanged(DatasetState s)
{
    m_shownOnScroll = false;
    const DatasetState before = m_state;
    m_state = s;
    if (s == before || before == DatasetState::Inactive || s == DatasetState::Inactive) {
        // Opened or closed: the dataReset that comes with it shows the field
        // (or, after controls were enabled again, has shown it already).
        return;
    }
    // Back to browse (posted, cancelled), or on a new row.
    if (s != DatasetState::Edit)
        reload();
    else if (onReadOnlyChanged)
        onReadOnlyChanged(isReadOnly());
}

Field* FieldDataLink::field() const
{
    if (!m_dataset || m_fieldName.isEmpty() || !m_dataset->isActive())
        return nullptr;
    return m_dataset->findField(m_fieldName);
}

bool FieldDataLink::isReadOnly() const
{
    if (!m_dataset || m_fieldName.isEmpty())
        return m_widgetReadOnly;   // unbound: a plain widget
    if (m_widgetReadOnly)
        return true;
    Field* f = field();
    return !f || f->isReadOnly() || m_dataset->isReadOnly();
}

bool FieldDataLink::looksReadOnly() const
{
    if (m_widgetReadOnly)
        return true;
    Field* f = field();
    return f && f->isReadOnly();
}

bool FieldDataLink::edit()
{
    if (!isActive() || isReadOnly())
        return false;
    if (m_dataset->isEditing())
        return true;
    return guard([this] { m_dataset->edit(); }) && m_dataset && m_dataset->isEditing();
}

void FieldDataLink::recordChanged(Field* f)
{
    const bool shown = m_shownOnScroll && !f;
    m_shownOnScroll = false;
    if (m_writing || shown)
        return;
    Field* mine = field();
    // A lookup or calculated field may change with any other field.
    const bool derived = mine && mine->kind() != FieldKind::Data;
    if (f && f != mine && !derived)
        return;
    // A whole-record notice while the user has typed something not yet
    // written keeps the typed text; a change of this very field shows it.
    if (!f && m_modified && isEditing())
        return;
    reload();
}

void FieldDataLink::updateRecord()
{
    if (!m_modified)
        return;
    Field* f = field();
    if (!f || !isEditing() || !onWrite)
        return;
    if (f->isReadOnly()) {
        m_modified = false;   // a read-only field keeps its value; the text is only shown
        return;
    }
    m_writing = true;
    try {
        onWrite(f);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    reload();   // shows the value as stored (cut to the width, normalised)
}

bool FieldDataLink::updateRecordGuarded()
{
    return guard([this] {
        try {
            updateRecord();
        } catch (const ValueError& e) {
            qCDebug(lcWindow).noquote() << QStringLiteral("typed value kept until the record is saved: %1").arg(e.message());
        }
    });
}

void FieldDataLink::reload()
{
    m_modified = false;
    if (onDisplay)
        onDisplay(field());
    if (onReadOnlyChanged)
        onReadOnlyChanged(isReadOnly());
}

} // namespace lc
