/*
 * Data-aware editors (a line edit, a memo, a label, a combo box, a lookup combo box and a date
 * edit) that bind to a dataset field through m_link. Each one sets the link's onDisplay to show
 * the field, onWrite to store its own value and onReadOnlyChanged to follow the link's read-only
 * state. A user change first starts the dataset's edit with m_link.edit(), then puts back what was
 * typed, because starting the edit may show the record again, and then marks the link modified.
 * Losing focus to another widget writes the record with updateRecordGuarded(). The m_displaying
 * flag tells a display by the program apart from a change by the user.
 */
#include "ui/db_widgets.h"
#include "common/gbk.h"
#include "common/plain_text.h"
#include "ui/exception_handler.h"
#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStylePainter>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace lc {

namespace {

// Keeps the text of a DbEdit within its field's width in GBK bytes. A key
// that would go beyond the width is refused, as is a change of which nothing
// fits; a longer insertion at once (a paste, a drop, an input method's
// commit) keeps as much of its start as fits, never half a character. The
// record's own value is shown as stored, whatever its length.
class GbkWidthValidator : public QValidator {
public:
    // The edit is the parent, so the validator is deleted with it; showingRecord points at the
    // widget's own m_displaying flag, which must live as long as the validator.
    GbkWidthValidator(QLineEdit* edit, FieldDataLink* link, const bool* showingRecord)
        : QValidator(edit), m_link(link), m_showingRecord(showingRecord)
    {
        // textChanged only fires after a change has gone through, so while validate() runs,
        // m_before still holds the text from before the pending change.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_before = t; });
    }

    // May rewrite both input and pos; an Invalid result leaves the text as it was before the
    // change.
    State validate(QString& input, int& pos) const override
    {
        Field* f = m_link->field();
        // Only Text fields with a positive size are limited; any other field, or no field at all,
        // accepts every input.
        if (!f || f->size() <= 0 || f->dataType() != ColumnType::Text)
            return Acceptable;
        if (gbkLength(input) <= f->size())
            return Acceptable;
        // While the widget is displaying the record, an overlong text is not cut down here.
        if (*m_showingRecord)
            return Invalid;
        // The new part lies between what the text shares with the text
        // before the change at its start and at its end; the end stops at
        // the cursor, which follows what was inserted.
        const QString& before = m_before;
        // Example: before "abcd" and "XYZ" inserted after "ab", so input is "abXYZcd" with pos 5;
        // maxTail = min(7-5, 4) = 2 and the tail matches "cd".
        qsizetype tail = 0;
        const qsizetype maxTail = std::min(input.size() - qsizetype(pos), before.size());
        while (tail < maxTail && input.at(input.size() - 1 - tail) == before.at(before.size() - 1 - tail))
            ++tail;
        qsizetype head = 0;
        // Continuing the example, maxHead = min(7, 4) - 2 = 2 and the head matches "ab", so the
        // new part is mid(2, 3) = "XYZ". Subtracting tail keeps head and tail from overlapping.
        const qsizetype maxHead = std::min(input.size(), before.size()) - tail;
        while (head < maxHead && input.at(head) == before.at(head))
            ++head;
        // If the shared start ends on a high surrogate, its low half belongs to the new part; step
        // back so the pair stays together in the new part.
        if (head > 0 && input.at(head - 1).isHighSurrogate())
            --head;
        // In the same way, a shared end that begins on a low surrogate gives that character to the
        // new part.
        if (tail > 0 && input.at(input.size() - tail).isLowSurrogate())
            --tail;
        const QString start = input.left(head);
        const QString end = input.right(tail);
        // Byte room left for the new part. Example: size 6 with "ab" and "cd" kept leaves room 2,
        // so "XYZ" is kept as "XY".
        const int room = f->size() - gbkLength(start) - gbkLength(end);
        const QString kept = gbkTruncate(input.mid(head, input.size() - head - tail), room);
        // Nothing of the new part fits, as with a single key past the width: the change is
        // refused.
        if (kept.isEmpty())
            return Invalid;
        input = start + kept + end;
        // The caret goes just after the kept part of the insertion.
        pos = int(head + kept.size());
        return Acceptable;
    }

private:
    FieldDataLink* m_link;
    const bool* m_showingRecord;
    // Updated from textChanged, so it is always the last accepted text.
    QString m_before;   // the text on show before the change
};

// A link counts as bound only when it has both a dataset and a field name; unbound widgets just
// keep their own value.
bool isBound(const FieldDataLink& link)
{
    return link.dataset() && !link.fieldName().isEmpty();
}

// Focus went to another widget of the program (not to a popup, a menu or
// another window such as the error box the write itself may show).
bool isRealFocusChange(const QFocusEvent* e)
{
    // Popups and a change of active window are excluded, so opening a completer or the write's own
    // error box does not trigger another write.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

// Keys compared as values: numbers by value, everything else as text.
bool sameKey(const QVariant& a, const QVariant& b)
{
    // A NULL or invalid key matches nothing, so a NULL field selects no item.
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return false;
    bool okA = false, okB = false;
    // Example: 1 and "1.0" both convert to 1.0 and are equal; "A1" does not convert, so the two
    // are compared as text.
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

// Draws a non-editable combo box with `text` as its shown text.
void paintCombo(QComboBox* box, const QString& text)
{
    // Paints the frame and arrow, then the label, with the given text rather than the current
    // item's, so a bound box can show a value that is not in its list.
    QStylePainter p(box);
    p.setPen(box->palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = false;
    opt.frame = box->hasFrame();
    opt.currentText = text;
    opt.subControls = QStyle::SC_All;
    if (box->hasFocus())
        opt.state |= QStyle::State_HasFocus;
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// A box whose value cannot be changed takes the window's colour instead of
// the white of an input, so that it does not look editable. The white it had
// is kept to be given back.
void showReadOnly(QWidget* w, bool readOnly)
{
    // A dynamic property on the widget that holds the Base brush it had while editable; its
    // presence marks the read-only look.
    static const char* const kEditableBase = "lcEditableBase";
    const QVariant editableBase = w->property(kEditableBase);
    // The look already matches the request; returning here also keeps a second read-only call from
    // overwriting the saved brush with the window colour.
    if (readOnly == editableBase.isValid())
        return;
    QPalette p = w->palette();
    if (readOnly) {
        w->setProperty(kEditableBase, p.brush(QPalette::Base));
        p.setBrush(QPalette::Base, p.brush(QPalette::Window));
    } else {
        p.setBrush(QPalette::Base, editableBase.value<QBrush>());
        w->setProperty(kEditableBase, QVariant());
    }
    w->setPalette(p);
}

// Keys that would change a combo box's value: list navigation, F4 and Space (which open the
// popup), and any printable character.
bool isChangeKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
    case Qt::Key_Space:
        return true;
    default:
        return !e->text().isEmpty() && e->text().at(0).isPrint();
    }
}

} // namespace

// ---------------------------------------------------------------- DbEdit

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), FieldBinding(this)
{
    // Skipping an identical text leaves the caret and selection alone and emits no textChanged.
    m_link.onDisplay = [this](Field* f) {
        const QString shown = f ? f->asString() : QString();
        if (shown == text())
            return;
        // Raising m_displaying keeps the textChanged handler from marking the link modified and
        // tells the validator the record is on show.
        QScopedValueRollback<bool> r(m_displaying, true);
        setText(shown);
    };
    // A pasted tab or line break shows as a blank in a line: it is not
    // stored (the field drops the other control characters itself).
    m_link.onWrite = [this](Field* f) { f->setAsString(withoutControls(text(), LineBreaks::Drop)); };
    m_link.onReadOnlyChanged = [this](bool) { applyReadOnly(); };
    setValidator(new GbkWidthValidator(this, &m_link, &m_displaying));
    // Fires for program changes as well, so a setText outside a display also marks the link
    // modified; only textEdited starts an edit.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_displaying)
            m_link.setModified(true);
    });
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

void DbEdit::setReadOnly(bool r)
{
    // Only the widget's flag is stored on the link; what the edit applies comes from the link's
    // isReadOnly() and looksReadOnly().
    m_link.setWidgetReadOnly(r);
    applyReadOnly();
}

void DbEdit::applyReadOnly()
{
    QLineEdit::setReadOnly(m_link.isReadOnly());
    showReadOnly(this, m_link.looksReadOnly());
}

void DbEdit::userEdited()
{
    // An unbound edit only changes its own text.
    if (!isBound(m_link))
        return;
    if (!m_link.isEditing()) {
        // Starting the edit may show the record again: keep what was typed.
        const QString typed = text();
        const int pos = cursorPosition();
        // Edit refused: reload shows the record's value again and the typed text is dropped.
        if (!m_link.edit()) {
            m_link.reload();
            return;
        }
        // The restore runs under m_displaying, so it is neither taken as another edit nor cut by
        // the validator.
        QScopedValueRollback<bool> r(m_displaying, true);
        setText(typed);
        setCursorPosition(pos);
    }
    m_link.setModified(true);
}

// Focus from the keyboard or from the program selects the whole text, so
// that typing replaces the value on show instead of adding to it; a mouse
// click places the caret, and coming back from another window or a popup
// keeps the caret where it was.
void DbEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // QLineEdit already selects all on Tab focus; this adds the same for setFocus() from the
    // program.
    if (e->reason() == Qt::OtherFocusReason)
        selectAll();
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Writes only a modified value of a record in edit, and only when focus really left for
    // another widget.
    if (!m_link.isModified() || !isRealFocusChange(e) || !m_link.isEditing())
        return;
    // The write failed: focus is taken back on the next event loop turn, once the focus change
    // under way has finished, and the text is selected so it can be typed again.
    if (!m_link.updateRecordGuarded()) {
        QTimer::singleShot(0, this, [this] {
            setFocus();
            selectAll();
        });
    }
}

// ---------------------------------------------------------------- DbMemo

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), FieldBinding(this)
{
    m_link.onDisplay = [this](Field* f) {
        // Setting a text lays the whole document out again: the costly part
        // of showing a record, done only when the text differs.
        const QString shown = f ? f->asString() : QString();
        if (shown == toPlainText())
            return;
        QScopedValueRollback<bool> r(m_displaying, true);
        setPlainText(shown);
    };
    // Unlike DbEdit, the memo stores its text unchanged, line breaks included.
    m_link.onWrite = [this](Field* f) { f->setAsString(toPlainText()); };
    m_link.onReadOnlyChanged = [this](bool) { applyReadOnly(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] { contentsChanged(); });
}

void DbMemo::setReadOnly(bool r)
{
    m_link.setWidgetReadOnly(r);
    applyReadOnly();
}

void DbMemo::applyReadOnly()
{
    QPlainTextEdit::setReadOnly(m_link.isReadOnly());
    showReadOnly(this, m_link.looksReadOnly());
}

void DbMemo::contentsChanged()
{
    if (m_displaying)
        return;
    // m_userInput is raised only around keys, input method events and pasted or dropped data, so
    // only these start an edit; other changes just mark the link modified.
    if (m_userInput && isBound(m_link) && !m_link.isEditing()) {
        const QString typed = toPlainText();
        const int pos = textCursor().position();
        if (!m_link.edit()) {
            m_link.reload();
            return;
        }
        QScopedValueRollback<bool> r(m_displaying, true);
        setPlainText(typed);
        QTextCursor c = textCursor();
        // qMin keeps the saved caret inside the restored text.
        c.setPosition(qMin(pos, int(typed.size())));
        setTextCursor(c);
    }
    m_link.setModified(true);
}

void DbMemo::keyPressEvent(QKeyEvent* e)
{
    // The rollback lowers the flag again once the base handler, and the textChanged it emits, have
    // returned.
    QScopedValueRollback<bool> r(m_userInput, true);
    QPlainTextEdit::keyPressEvent(e);
}

void DbMemo::inputMethodEvent(QInputMethodEvent* e)
{
    QScopedValueRollback<bool> r(m_userInput, true);
    QPlainTextEdit::inputMethodEvent(e);
}

void DbMemo::insertFromMimeData(const QMimeData* source)
{
    QScopedValueRollback<bool> r(m_userInput, true);
    QPlainTextEdit::insertFromMimeData(source);
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!m_link.isModified() || !isRealFocusChange(e) || !m_link.isEditing())
        return;
    // Same retry as DbEdit, but the memo's text is not selected.
    if (!m_link.updateRecordGuarded())
        QTimer::singleShot(0, this, [this] { setFocus(); });
}

// ---------------------------------------------------------------- DbText

DbText::DbText(QWidget* parent) : QLabel(parent), FieldBinding(this)
{
    // Display only: there is no onWrite, and PlainText keeps any markup in the value from being
    // rendered.
    m_link.onDisplay = [this](Field* f) { setText(f ? f->asString() : QString()); };
    setTextFormat(Qt::PlainText);
}

// ---------------------------------------------------------------- DbComboBox

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), FieldBinding(this)
{
    m_link.onDisplay = [this](Field* f) { showValue(f ? f->asString() : QString()); };
    // Writes m_text, the field's value as on show, not currentText().
    m_link.onWrite = [this](Field* f) { f->setAsString(m_text); };
    // The box keeps its read-only state itself, because QComboBox has none; only the line edit of
    // an editable box gets it directly.
    m_link.onReadOnlyChanged = [this](bool ro) {
        m_readOnly = ro;
        if (lineEdit())
            lineEdit()->setReadOnly(ro);
    };
    // The items are the fixed pick list: text typed into an editable box is
    // a value of the field, never a new item.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int i) { chosen(i); });
}

QString DbComboBox::text() const
{
    // When bound, the field's text is returned even when no item matches it.
    return isBound(m_link) ? m_text : currentText();
}

void DbComboBox::setReadOnly(bool r)
{
    m_link.setWidgetReadOnly(r);
    m_readOnly = m_link.isReadOnly();
    if (lineEdit())
        lineEdit()->setReadOnly(m_readOnly);
}

void DbComboBox::setEditable(bool editable)
{
    // The line edit made here gets the current read-only state and m_text, and its textEdited is
    // routed to lineEdited().
    QComboBox::setEditable(editable);
    if (editable && lineEdit()) {
        lineEdit()->setReadOnly(m_readOnly);
        {
            QScopedValueRollback<bool> r(m_displaying, true);
            lineEdit()->setText(m_text);
        }
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { lineEdited(); });
    }
}

void DbComboBox::showValue(const QString& text)
{
    QScopedValueRollback<bool> r(m_displaying, true);
    // findText gives -1 for a text that is not in the list, so no item is selected, while
    // paintEvent still draws m_text.
    const bool changed = text != m_text;
    m_text = text;
    setCurrentIndex(findText(text, Qt::MatchExactly));
    if (lineEdit() && lineEdit()->text() != text)
        lineEdit()->setText(text);
    // A repaint is needed only when m_text changed, since paintEvent draws m_text.
    if (changed)
        update();
}

void DbComboBox::chosen(int index)
{
    // Index -1 gives an empty text.
    const QString t = index >= 0 ? itemText(index) : QString();
    if (isBound(m_link)) {
        // Edit refused: reload puts the record's value back.
        if (!m_link.edit()) {
            m_link.reload();
            return;
        }
        showValue(t);
        m_link.setModified(true);
        // A choice from the list is written to the record at once, not on focus loss.
        m_link.updateRecordGuarded();
    } else {
        showValue(t);
    }
}

void DbComboBox::lineEdited()
{
    const QString typed = lineEdit()->text();
    // As in DbEdit: start the edit, then put back the typed text and caret that the edit may have
    // replaced.
    if (isBound(m_link) && !m_link.isEditing()) {
        const int pos = lineEdit()->cursorPosition();
        if (!m_link.edit()) {
            m_link.reload();
            return;
        }
        QScopedValueRollback<bool> r(m_displaying, true);
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(pos);
    }
    m_text = typed;
    m_link.setModified(true);
}

void DbComboBox::paintEvent(QPaintEvent* e)
{
    // An editable or unbound box paints normally; a bound one draws the field's text.
    if (isEditable() || !isBound(m_link)) {
        QComboBox::paintEvent(e);
        return;
    }
    paintCombo(this, m_text);
}

void DbComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!m_link.isModified() || !isRealFocusChange(e) || !m_link.isEditing())
        return;
    // Unlike DbEdit, a failed write does not take focus back.
    m_link.updateRecordGuarded();
}

void DbComboBox::keyPressEvent(QKeyEvent* e)
{
    // A read-only box swallows keys that would change its value, and accepting them keeps them
    // from reaching the parent; Tab and other keys pass on.
    if (m_readOnly && isChangeKey(e)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DbComboBox::wheelEvent(QWheelEvent* e)
{
    if (m_readOnly) {
        e->accept();
        return;
    }
    QComboBox::wheelEvent(e);
}

void DbComboBox::showPopup()
{
    if (m_readOnly)
        return;
    if (isBound(m_link)) {
        QScopedValueRollback<bool> r(m_displaying, true);
        // The popup opens with the item that matches the field's text highlighted; m_displaying
        // covers the index change.
        setCurrentIndex(findText(m_text, Qt::MatchExactly));
    }
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- DbLookupComboBox

DbLookupComboBox::DbLookupComboBox(QWidget* parent) : QComboBox(parent), FieldBinding(this)
{
    // The shown text always comes from the key, through the list source.
    m_link.onDisplay = [this](Field*) { refreshText(); };
    m_link.onReadOnlyChanged = [this](bool ro) { m_readOnly = ro; };
    connectGuarded(this, &QComboBox::activated, this, [this](int i) { chosen(i); });
}

void DbLookupComboBox::setListSource(DataSource* list, const QString& keyField, const QString& listField)
{
    setListSource(datasetOf(list), keyField, listField);
}

// The old list's connections are dropped first, so a replaced list no longer updates this box.
void DbLookupComboBox::setListSource(Dataset* list, const QString& keyField, const QString& listField)
{
    for (const auto& c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list) {
        auto changed = [this] { listChanged(); };
        m_listConnections << connect(list, &Dataset::dataReset, this, changed);
        m_listConnections << connect(list, &Dataset::rowsInserted, this, changed);
        m_listConnections << connect(list, &Dataset::rowsRemoved, this, changed);
        m_listConnections << connect(list, &Dataset::rowChanged, this, changed);
        // In list-only mode the box shows the list's current row, so moving the list's cursor
        // changes the text.
        m_listConnections << connect(list, &Dataset::scrolled, this, [this] {
            if (listOnly())
                refreshText();
        });
        m_listConnections << connect(list, &Dataset::recordChanged, this, [this] {
            if (listOnly())
                refreshText();
        });
    }
    // Runs on every call, so the previous list's entries are dropped and the text is looked up
    // again.
    listChanged();
}

void DbLookupComboBox::setReadOnly(bool r)
{
    m_link.setWidgetReadOnly(r);
    // In list-only mode no field is written, so the widget's own flag alone decides.
    m_readOnly = listOnly() ? r : m_link.isReadOnly();
}

// In list-only mode this is the key of the list's current row; otherwise the field's value, with
// NULL giving an invalid QVariant.
QVariant DbLookupComboBox::keyValue() const
{
    if (listOnly()) {
        if (!m_list || !m_list->isActive() || m_list->isEmpty())
            return {};
        Field* k = m_list->findField(m_keyField);
        return k ? k->value() : QVariant();
    }
    Field* f = m_link.field();
    return f && !f->isNull() ? f->value() : QVariant();
}

void DbLookupComboBox::listChanged()
{
    // Entries are dropped rather than reloaded; loadEntries() fills them again on the next popup,
    // change key or wheel. The blocker keeps clear() from emitting index signals.
    if (m_entriesLoaded) {
        m_entriesLoaded = false;
        QSignalBlocker b(this);
        clear();
    }
    refreshText();
}

void DbLookupComboBox::refreshText()
{
    QString t;
    if (m_list && m_list->isActive()) {
        if (listOnly()) {
            if (!m_list->isEmpty())
                if (Field* lf = m_list->findField(m_listField))
                    t = lf->asString();
        } else {
            const QVariant key = keyValue();
            if (key.isValid() && !key.isNull()) {
                bool found = false;
                // Loaded items are searched first; otherwise lookupValue asks the list, and a
                // DataError there leaves the text empty.
                if (m_entriesLoaded) {
                    for (int i = 0; i < count(); ++i)
                        if (sameKey(itemData(i, Qt::UserRole), key)) {
                            t = itemText(i);
                            found = true;
                            break;
                        }
                }
                if (!found) {
                    try {
                        const QVariant v = m_list->lookupValue(m_keyField, {key}, m_listField);
                        t = v.isValid() ? v.toString() : QString();
                    } catch (const DataError&) {
                        t.clear();
                    }
                }
            }
        }
    }
    if (t != m_text) {
        m_text = t;
        update();
    }
    // Keeps the current index on the item matching the key; -1 when none matches, so no item is
    // selected.
    if (m_entriesLoaded) {
        QSignalBlocker b(this);
        int index = -1;
        const QVariant key = keyValue();
        for (int i = 0; i < count() && key.isValid(); ++i)
            if (sameKey(itemData(i, Qt::UserRole), key)) {
                index = i;
                break;
            }
        setCurrentIndex(index);
    }
}

void DbLookupComboBox::loadEntries()
{
    if (m_entriesLoaded)
        return;
    QSignalBlocker b(this);
    clear();
    if (!m_list || !m_list->isActive())
        return;
    Field* kf = m_list->findField(m_keyField);
    Field* lf = m_list->findField(m_listField);
    if (!kf || !lf)
        return;
    // All rows are fetched so every row becomes an item: UserRole holds the key (the addItem data)
    // and UserRole + 1 the row number used by list-only choices.
    m_list->fetchAll();
    const int n = m_list->rowCount();
    const int ki = kf->index(), li = lf->index();
    for (int row = 0; row < n; ++row) {
        addItem(m_list->textAt(row, li), m_list->valueAt(row, ki));
        setItemData(count() - 1, row, Qt::UserRole + 1);
    }
    m_entriesLoaded = true;
    refreshText();
}

void DbLookupComboBox::chosen(int index)
{
    if (index < 0 || !m_list)
        return;
    if (listOnly()) {
        // A list-only choice moves the list's cursor instead of writing a field.
        const int row = itemData(index, Qt::UserRole + 1).toInt();
        m_list->moveToRow(row);
        refreshText();
        return;
    }
    const QVariant key = itemData(index, Qt::UserRole);
    // Edit refused: the text goes back to the field's current value.
    if (!m_link.edit()) {
        refreshText();
        return;
    }
    Field* f = m_link.field();
    if (!f)
        return;
    // setValue may throw; the shown text is restored from the field first and the error is then
    // passed on.
    try {
        f->setValue(key);
    } catch (...) {
        refreshText();
        throw;
    }
    refreshText();
}

void DbLookupComboBox::paintEvent(QPaintEvent*)
{
    paintCombo(this, m_text);
}

void DbLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    if (m_readOnly && isChangeKey(e)) {
        e->accept();
        return;
    }
    // Entries are loaded before the base handler, so arrow keys have items to move across.
    if (isChangeKey(e))
        guard([this] { loadEntries(); });
    QComboBox::keyPressEvent(e);
}

void DbLookupComboBox::wheelEvent(QWheelEvent* e)
{
    if (m_readOnly) {
        e->accept();
        return;
    }
    guard([this] { loadEntries(); });
    QComboBox::wheelEvent(e);
}

void DbLookupComboBox::showPopup()
{
    if (m_readOnly)
        return;
    guard([this] { loadEntries(); });
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- DbDateEdit

DbDateEdit::DbDateEdit(QWidget* parent) : QDateEdit(parent), FieldBinding(this)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(1900, 1, 1));
    // The minimum date shows as a blank and stands for NULL, as isNull() and onWrite use it.
    setSpecialValueText(QStringLiteral(" "));
    setDate(QDate::currentDate());
    m_link.onDisplay = [this](Field* f) { display(f); };
    m_link.onWrite = [this](Field* f) {
        // At the minimum date the field is cleared to NULL; otherwise the date is stored.
        if (date() == minimumDate())
            f->clear();
        else
            f->setAsDate(date());
    };
    m_link.onReadOnlyChanged = [this](bool ro) { QDateEdit::setReadOnly(ro); };
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) { userChanged(d); });
}

void DbDateEdit::setReadOnly(bool r)
{
    m_link.setWidgetReadOnly(r);
    QDateEdit::setReadOnly(m_link.isReadOnly());
}

void DbDateEdit::display(Field* f)
{
    if (!isBound(m_link))
        return;   // unbound: keeps its own date
    // A NULL or invalid date shows as the minimum date, that is as a blank; the check below skips
    // setDate when that date is already on show as its full text, so a half-typed text is
    // replaced.
    const QDate shown = f && !f->isNull() && f->asDate().isValid() ? f->asDate() : minimumDate();
    // The same date already shown as its own text (nothing half typed).
    if (shown == date() && text() == textFromDateTime(QDateTime(shown, QTime(0, 0))))
        return;
    QScopedValueRollback<bool> r(m_displaying, true);
    setDate(shown);
}

bool DbDateEdit::isNull() const
{
    return date() == minimumDate();
}

void DbDateEdit::setToday()
{
    // When bound, this counts as a user change: dateChanged reaches userChanged(), which edits and
    // writes the record.
    setDate(QDate::currentDate());
}

void DbDateEdit::userChanged(const QDate& d)
{
    // Display changes and unbound widgets never touch the record.
    if (m_displaying || !isBound(m_link))
        return;
    if (!m_link.isEditing()) {
        if (!m_link.edit()) {
            m_link.reload();
            return;
        }
        QScopedValueRollback<bool> r(m_displaying, true);
        setDate(d);
    }
    m_link.setModified(true);
    // Each date change is written to the record at once.
    m_link.updateRecordGuarded();
}

} // namespace lc
