#pragma once
// A date of the line on show, shown read-only in an edit and chosen through a
// calendar picker beside it (the delivery, entry and receipt dates of the
// document windows). Entering the picker shows today without touching the
// line (focus coming back from its calendar or from another window is not an
// entry); a date chosen puts the line into edit and writes the date into its
// field. With no line on show (none open, none being added) a choice does
// nothing.
#include <QWidget>

class QDateEdit;
class QLineEdit;

namespace lc {

class Dataset;

// Whether `event` enters a date picker from another input (mouse, Tab, a
// shortcut). The focus coming back from the picker's own calendar or from
// another window is not an entry: a picker that shows today on entry would
// otherwise replace the day just chosen.
bool entersPicker(const QEvent* event);

class LineDatePicker : public QWidget {
    Q_OBJECT
public:
    // `shown` is the edit bound to `field` of `line`; it is placed in this
    // box, left of the picker named `pickerName`.
    LineDatePicker(QLineEdit* shown, const QString& pickerName, Dataset* line, const QString& field,
                   QWidget* parent = nullptr);

    QDateEdit* picker() const { return m_picker; }

public slots:
    void enter();    // the picker shows today; the line is not touched
    void change();   // the picked date into the line's field

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* m_picker = nullptr;
    Dataset* m_line = nullptr;
    QString m_field;
    bool m_setting = false;
};

} // namespace lc
