#pragma once
// Document numbers. Every numbered document and numbered master record takes
// its number from the shared counter table `Serial` (one row per category,
// `Seri_Num` = the next number to hand out).
//
// A numbering window creates one DocumentCounter for its category; the
// counter makes the window's `T_Serial` dataset (a filtered table dataset on
// `Serial` showing exactly the window's row) with the window as its parent.
// A number is handed out from the counter row as the database holds it, read
// under the row's lock in the transaction that raises it (and stores what
// carries the number), so another desk's numbers never make a New fail.
// Every write of the row is an update matched on the row's key and the value
// it had before, so two windows can never both raise it from the same value.
#include "data/dataset.h"
#include "data/errors.h"
#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>

// Six-digit number with leading zeros ("000007"); 1000000 and more (and a
// negative counter) give the empty text: the format has no room for them.
QString DocumentNumberPadding(int n);

// Delivery-note number: the date "yyyyMMdd", "-", and n with leading zeros to
// five digits ("20240315-00007"); a larger counter is written in full
// ("20240315-100000").
QString DeliveryNoteNumber(const QDate& date, int n);

namespace lc {

// A counter refused to hand out a number (the number would be empty).
class CounterError : public DataError {
public:
    using DataError::DataError;
};

class DocumentCounter : public QObject {
    Q_OBJECT
public:
    enum class Form { SixDigits, DeliveryNote };

    // Makes `T_Serial` as a child of `owner` (the window; windows with the
    // correction panel bind their own `DS_Serial` to dataset()), filtered on
    // `category`. The counter itself is a child of `owner` too. The dataset
    // is not opened here; call open() with the window's other datasets.
    DocumentCounter(const QString& category, QObject* owner, Database* db = nullptr,
                    Form form = Form::SixDigits);

    QString category() const { return m_category; }
    Form form() const { return m_form; }
    TableDataset* dataset() const { return m_serial; }   // the window's T_Serial

    void open();
    void close();
    // Re-reads the counter row (the delivery-note window does it before New).
    void reread();

    // `Seri_Num` as the window holds it. When the window holds no row (a
    // read that failed, e.g. with the connection lost) the row is read again
    // first; a failure of that read is thrown on as it is (DatabaseError),
    // DataError when the category has no row.
    int currentValue();
    // That value formatted as this counter's documents are numbered.
    QString currentNumber(const QDate& today = QDate::currentDate());
    QString format(int value, const QDate& today = QDate::currentDate()) const;

    // New document: in one transaction reads the counter as it stands now
    // (locked against other writers until the commit) and raises it by one,
    // appends a row to `header`, sets `numberField` to the number read, lets
    // `fillDefaults` set the window's other columns and posts it. Returns the
    // number. On any failure nothing is stored: the counter row's edit is
    // cancelled and the row re-read, the header row is taken out of the header
    // dataset's view, and the error is thrown on (DataError; CounterError when
    // the number would be empty, before anything is written) so that the
    // window shows its own New failure message.
    QString newDocument(Dataset& header, const QString& numberField,
                        const std::function<void()>& fillDefaults = {});

    // Documents that take their number when their first rows are stored:
    // in one transaction reads the counter as it stands now (locked against
    // other writers until the commit), raises it by one with the matched
    // update and lets `store` write the rows that carry the number. Returns
    // the number used; when another window took the number this window
    // showed, that is the next free one (the caller tells the user). On any
    // failure nothing is stored and the error is thrown on (CounterError
    // when the number would be empty, before anything is written).
    QString takeWith(const std::function<void(const QString& number)>& store);

    // Customers and suppliers: raise the counter when New begins and return
    // the number taken (the record is appended and saved by the window). Like
    // newDocument() the counter is read under its lock in the transaction of
    // the raise. CounterError when the number would be empty; on any failure
    // nothing is written and the row is re-read.
    QString takeAndRaise();

    // The one-step correction "修正编号": skips one number. A skip right
    // after this counter's own last number (nobody else wrote in between)
    // is given back with that number; see giveBack().
    void raiseByOne();

    // The editable correction panel: posts what was typed into `T_Serial`
    // (matched like every counter write). A refused post cancels the edit,
    // re-reads the row and throws.
    void postCorrection();

    // Gives back the number of a document this window made with New and left
    // without lines, when the window closes: in one transaction the header is
    // deleted (only while no line carries the number) and the counter set back
    // to the number, matched on the counter still standing where this
    // counter's own writes left it: right after the number, or past the
    // numbers that raiseByOne() skipped since (those come back too).
    // Returns false, changing nothing, when the number is empty, lines exist,
    // or another window moved the counter in between; that is no error for
    // the user. Without a line table (customers, suppliers) the record with
    // the number is deleted.
    bool giveBack(const QString& number, const QString& headerTable, const QString& numberColumn,
                  const QString& lineTable = {}, const QString& lineNumberColumn = {});

    // The number handed out by this counter's last newDocument/takeAndRaise
    // ("" when none): what a window compares with the header on show to know
    // that its own New made it.
    QString issuedNumber() const { return m_issued; }

private:
    void recover();   // after a failed write: cancel the row's edit and re-read
    void raise(int from);   // Seri_Num := from + 1 through the matched update
    // raise(from) in a transaction of its own; on failure recover() and
    // throw, afterwards the row re-read.
    void raiseAlone(int from);
    // Inside the caller's transaction: reads the counter row under its lock,
    // refuses with CounterError a value that does not fit the number's
    // digits (before anything is written) and raises the row by one.
    // Returns the value read.
    int takeLocked();
    // After a committed take of `value`: re-reads the window's row and keeps
    // `number` as this counter's own. Returns the number.
    QString issued(int value, const QString& number);
    int valueOf(const QString& number, bool* ok) const;
    bool inRange(int value) const;

    QString m_category;
    Form m_form;
    Database* m_db;
    QPointer<TableDataset> m_serial;
    QString m_issued;
    // Where this counter's own writes left the counter since m_issued was
    // handed out (the number + 1, plus the skips made right after it); -1
    // once anything else may have moved it.
    int m_issuedEnd = -1;
};

} // namespace lc
