/*
 * Keeps one date field of a line in step with a calendar picker placed beside a read-only edit.
 * The constructor lays out the edit and the picker, then listens to the picker's date changes and
 * focus. When focus enters the picker, enter() resets it to today with m_setting raised. The flag
 * makes change() ignore that reset. A date the user picks then puts the line into edit and writes
 * the field.
 */
#include "ui/line_date_picker.h"

#include "data/dataset.h"
#include "ui/exception_handler.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace lc {

LineDatePicker::LineDatePicker(QLineEdit* shown, const QString& pickerName, Dataset* line, const QString& field,
                               QWidget* parent)
    : QWidget(parent), m_line(line), m_field(field)
{
    m_picker = new QDateEdit(QDate::currentDate(), this);
    m_picker->setObjectName(pickerName);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(shown, 1);
    row->addWidget(m_picker);
    connectGuarded(m_picker, &QDateEdit::dateChanged, this, [this] { change(); });
    m_picker->installEventFilter(this);
}

void LineDatePicker::enter()
{
    m_setting = true;
    m_picker->setDate(QDate::currentDate());
    m_setting = false;
}

void LineDatePicker::change()
{
    // The m_setting test keeps enter()'s reset to today out of the line. An empty dataset that is
    // not being added to has no row to write into.
    if (m_setting || !m_line || !m_line->isActive() || (m_line->isEmpty() && !m_line->isEditing()))
        return;
    m_line->edit();
    m_line->fieldByName(m_field)->setAsDate(m_picker->date());
}

bool entersPicker(const QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool LineDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picker && entersPicker(event))
        guard([this] { enter(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace lc
