#pragma once
// Data-aware widgets. Each is bound to one field of a dataset (directly or
// through a DataSource) and:
//  - shows the current row's value and follows the cursor;
//  - on the user's first change puts the dataset into edit state (an empty
//    dataset starts an insert); a change the dataset refuses is undone;
//  - writes its text to the field when editing finishes (focus leaves) and,
//    in any case, before the dataset posts or moves;
//  - a text the field cannot hold ("abc" in a number) stays typed, unwritten
//    and without a message when the focus leaves: the save or move that posts
//    the record refuses it, once (in the window's words where it has them);
//    other errors of the write are shown, and the text and the edit stay;
//  - is read-only while the field or the dataset is read-only. Code may still
//    set the text of a read-only widget; that text is only shown. An edit or
//    memo whose field or own flag is read-only looks so (the window's colour
//    in place of an input's white).
//  - sets its text again only when the value shown changes (a cursor move
//    or a reopen that shows the same text costs no layout, and keeps the
//    text cursor where it is).
// Errors are shown through the application's exception handler.
// setDataSource(DataSource*, field) binds to the dataset the data source
// names at that moment.
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/data_link.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace lc {

// The binding every data-aware widget below has: the dataset and field it
// shows and the link that follows them.
class FieldBinding {
public:
    void setDataSource(Dataset* dataset, const QString& fieldName) { m_link.setDataSource(dataset, fieldName); }
    void setDataSource(DataSource* source, const QString& fieldName)
    {
        setDataSource(datasetOf(source), fieldName);
    }
    Dataset* dataset() const { return m_link.dataset(); }
    QString dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }
    FieldDataLink& dataLink() { return m_link; }

protected:
    // `widget` is the widget itself (the link is its child).
    explicit FieldBinding(QObject* widget) : m_link(widget) {}
    FieldDataLink m_link;
};

// Single-line edit. Echo mode as QLineEdit; the input is limited to the
// field's width in GBK bytes: typing stops at the width, and a pasted or
// dropped text is cut to it (never inside a character).
class DbEdit : public QLineEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    // The widget's own read-only flag (the field's and the dataset's apply too).
    void setReadOnly(bool r);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void userEdited();
    void applyReadOnly();
    bool m_displaying = false;
};

// Multi-line text.
class DbMemo : public QPlainTextEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }
    void setReadOnly(bool r);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void contentsChanged();
    void applyReadOnly();
    bool m_userInput = false;
    bool m_displaying = false;
};

// Display-only text of a field.
class DbText : public QLabel, public FieldBinding {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);
};

// Combo box with fixed items (addItem/addItems) that stores the chosen text.
// A value that is not among the items is shown as it is. Not editable by
// default; with setEditable(true) any text may be typed.
class DbComboBox : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    // The shown text (the field's value, or what the user chose/typed).
    QString text() const;
    void setReadOnly(bool r);
    bool isReadOnly() const { return m_readOnly; }
    void setEditable(bool editable);

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showPopup() override;

private:
    void showValue(const QString& text);
    void chosen(int index);
    void lineEdited();
    QString m_text;
    bool m_displaying = false;
    bool m_readOnly = false;
};

// Combo box that shows a text from a list dataset for a key.
//
// Bound mode (setDataSource + setListSource): the data field holds a key;
// the box shows the list field of the list row whose key field equals it
// ("" when there is none); choosing an entry writes that row's key to the
// data field (starting an edit).
//
// List-only mode (setListSource only): the box shows the list field of the
// list dataset's current row; choosing an entry moves the list dataset to
// that row, which other code then reads.
//
// The entries are read from the list dataset when the list drops down, so a
// large list is not loaded before it is needed.
class DbLookupComboBox : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget* parent = nullptr);
    void setListSource(Dataset* list, const QString& keyField, const QString& listField);
    void setListSource(DataSource* list, const QString& keyField, const QString& listField);
    Dataset* listSource() const { return m_list; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }
    // The shown text.
    QString text() const { return m_text; }
    // The key of the shown entry (the data field's value in bound mode, the
    // list's current key in list-only mode); invalid when none.
    QVariant keyValue() const;
    void setReadOnly(bool r);
    bool isReadOnly() const { return m_readOnly; }

    // Fills the entries from the list dataset now (done on drop-down).
    void loadEntries();

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showPopup() override;

private:
    bool listOnly() const { return m_link.fieldName().isEmpty(); }
    void refreshText();
    void chosen(int index);
    void listChanged();
    QPointer<Dataset> m_list;
    QString m_keyField, m_listField;
    QString m_text;
    bool m_entriesLoaded = false;
    bool m_readOnly = false;
    QList<QMetaObject::Connection> m_listConnections;
};

// Date picker (calendar drop-down, "yyyy-MM-dd"). Unbound it starts at
// today's date. Bound, it shows the field's date; a NULL date shows empty.
// Bound, every change of the date (by the user, or setDate()/setToday() by
// code) starts an edit and is written to the field at once.
class DbDateEdit : public QDateEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    void setReadOnly(bool r);
    // Shows today's date (bound: writes it, starting an edit).
    void setToday();
    // True while a NULL date is shown.
    bool isNull() const;

private:
    void userChanged(const QDate& d);
    void display(Field* f);
    bool m_displaying = false;
};

} // namespace lc
