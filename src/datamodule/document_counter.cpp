#include "datamodule/document_counter.h"

#include "data/database.h"

QString DocumentNumberPadding(int n)
{
    if (n < 0 || n >= 1000000)
        return {};
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

QString DeliveryNoteNumber(const QDate& date, int n)
{
    // At least five digits; a larger counter is written in full.
    const QString counterPart = n < 0 ? QString() : QString::number(n).rightJustified(5, QLatin1Char('0'));
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + counterPart;
}

namespace lc {

namespace {

const QString kSerialTable = QStringLiteral("Serial");
const QString kValueField = QStringLiteral("Seri_Num");

// Recovery steps after a failure must not hide the failure itself.
template <typename F>
void quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

DocumentCounter::DocumentCounter(const QString& category, QObject* owner, Database* db, Form form)
    : QObject(owner), m_category(category), m_form(form), m_db(db ? db : &Database::instance())
{
    setObjectName(QStringLiteral("counter_") + category);
    m_serial = new TableDataset(kSerialTable, owner, m_db);
    m_serial->setObjectName(QStringLiteral("T_Serial"));
    m_serial->setFilter({{QStringLiteral("seri_cata"), category}});
    m_serial->setFiltered(true);
    // The write-back is matched on the key and the value read, so a counter
    // another window moved in between is refused, never overwritten.
    m_serial->setUpdateMode(UpdateMode::WhereChanged);
    m_serial->setAutoRefresh(true);
}

void DocumentCounter::open()
{
    if (m_serial && !m_serial->isActive())
        m_serial->open();
}

void DocumentCounter::close()
{
    if (m_serial)
        m_serial->close();
}

void DocumentCounter::reread()
{
    if (!m_serial)
        return;
    if (m_serial->isEditing())
        m_serial->cancel();
    if (m_serial->isActive())
        m_serial->refresh();
    else
        m_serial->open();
}

int DocumentCounter::currentValue()
{
    // A read that failed (the connection lost) leaves the window without the
    // row: it is read again, so that a failure of the database is told as
    // what it is and the window goes on once the database is back.
    if (m_serial && !m_serial->isEditing() && (!m_serial->isActive() || m_serial->isEmpty()))
        reread();
    if (!m_serial || !m_serial->isActive() || m_serial->isEmpty())
        throw DataError(QStringLiteral("没有编号类别 %1 的计数器记录").arg(m_category));
    return m_serial->fieldByName(kValueField)->asInteger();
}

bool DocumentCounter::inRange(int value) const
{
    if (m_form == Form::DeliveryNote)
        return value >= 0;
    return value >= 0 && value < 1000000;
}

QString DocumentCounter::format(int value, const QDate& today) const
{
    return m_form == Form::DeliveryNote ? DeliveryNoteNumber(today, value) : DocumentNumberPadding(value);
}

QString DocumentCounter::currentNumber(const QDate& today)
{
    return format(currentValue(), today);
}

int DocumentCounter::valueOf(const QString& number, bool* ok) const
{
    const QString digits = m_form == Form::DeliveryNote ? number.section(QLatin1Char('-'), -1) : number;
    return digits.trimmed().toInt(ok);
}

void DocumentCounter::recover()
{
    if (!m_serial)
        return;
    quietly([&] {
        if (m_serial->isEditing())
            m_serial->cancel();
    });
    quietly([&] {
        if (m_serial->isActive())
            m_serial->refresh();
    });
}

void DocumentCounter::raise(int from)
{
    m_serial->edit();
    m_serial->fieldByName(kValueField)->setValue(from + 1);
    m_serial->post();
}

void DocumentCounter::raiseAlone(int from)
{
    try {
        Transaction tx(*m_db);
        raise(from);
        tx.commit();
    } catch (...) {
        recover();
        throw;
    }
    quietly([&] { m_serial->refresh(); });
}

int DocumentCounter::takeLocked()
{
    // FOR UPDATE on PostgreSQL; SQLite's transaction holds the write lock.
    const QVariant read = m_db->scalar(
        QStringLiteral("SELECT Seri_Num FROM Serial WHERE seri_cata = ?") + m_db->dialect().forUpdate(), {m_category});
    if (!read.isValid())
        throw DataError(QStringLiteral("没有编号类别 %1 的计数器记录").arg(m_category));
    const int value = read.toInt();
    if (!inRange(value))
        throw CounterError(QStringLiteral("编号已经用完（计数器 %1 超出编号位数），不能新建").arg(value));
    // Matched on the value read, like every counter write.
    if (m_db->execute(QStringLiteral("UPDATE Serial SET Seri_Num = ? WHERE seri_cata = ? AND Seri_Num = ?"),
                      {value + 1, m_category, value})
        != 1)
        throw ConflictError();
    return value;
}

QString DocumentCounter::issued(int value, const QString& number)
{
    // The window's copy shows the counter as the take left it.
    if (m_serial && m_serial->isActive())
        quietly([&] { m_serial->refresh(); });
    m_issued = number;
    m_issuedEnd = value + 1;
    return number;
}

QString DocumentCounter::newDocument(Dataset& header, const QString& numberField,
                                     const std::function<void()>& fillDefaults)
{
    if (m_serial)
        m_serial->checkBrowseMode();
    int value = 0;
    QString number;
    bool headerPosted = false;
    try {
        Transaction tx(*m_db);
        value = takeLocked();
        number = format(value);
        header.append();
        header.fieldByName(numberField)->setAsString(number);
        if (fillDefaults)
            fillDefaults();
        header.post();
        headerPosted = true;
        tx.commit();
    } catch (...) {
        // The transaction has rolled back: neither the header nor the raise
        // is stored. Bring both datasets back to what the database holds.
        recover();
        quietly([&] {
            if (header.isEditing())
                header.cancel();
            else if (headerPosted)
                header.refresh();   // drops the header row that was rolled back
        });
        throw;
    }
    return issued(value, number);
}

QString DocumentCounter::takeWith(const std::function<void(const QString& number)>& store)
{
    if (m_serial && m_serial->isEditing())
        m_serial->cancel();
    int value = 0;
    QString number;
    {
        Transaction tx(*m_db);
        value = takeLocked();
        number = format(value);
        if (store)
            store(number);
        tx.commit();
    }
    return issued(value, number);
}

QString DocumentCounter::takeAndRaise()
{
    if (m_serial)
        m_serial->checkBrowseMode();
    int value = 0;
    QString number;
    try {
        Transaction tx(*m_db);
        value = takeLocked();
        number = format(value);
        tx.commit();
    } catch (...) {
        recover();
        throw;
    }
    return issued(value, number);
}

void DocumentCounter::raiseByOne()
{
    m_serial->checkBrowseMode();
    const int from = currentValue();
    // The raise is matched on `from`: when that is where this counter's own
    // writes left it, nobody took a number in between.
    const bool follows = m_issuedEnd >= 0 && from == m_issuedEnd;
    m_issuedEnd = -1;
    raiseAlone(from);
    if (follows)
        m_issuedEnd = from + 1;
}

void DocumentCounter::postCorrection()
{
    if (!m_serial || !m_serial->isEditing())
        return;
    // A typed value is no skip of this counter's own: a number handed out
    // before it goes back only while the counter stands right after it.
    m_issuedEnd = -1;
    try {
        m_serial->post();
    } catch (...) {
        recover();
        throw;
    }
    quietly([&] { m_serial->refresh(); });
}

bool DocumentCounter::giveBack(const QString& number, const QString& headerTable,
                               const QString& numberColumn, const QString& lineTable,
                               const QString& lineNumberColumn)
{
    if (number.isEmpty())
        return false;
    bool ok = false;
    const int value = valueOf(number, &ok);
    if (!ok || !inRange(value))
        return false;

    {
        Transaction tx(*m_db);
        int deleted = 0;
        if (lineTable.isEmpty()) {
            deleted = m_db->execute(
                QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(headerTable, numberColumn), {number});
        } else {
            deleted = m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND NOT EXISTS "
                                                   "(SELECT 1 FROM %3 WHERE %4 = ?)")
                                        .arg(headerTable, numberColumn, lineTable, lineNumberColumn),
                                    {number, number});
            // Not deleted because lines carry the number: the number is in use.
            if (deleted == 0
                && m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                    .arg(headerTable, numberColumn),
                                {number})
                           .toInt()
                       > 0)
                return false;
        }
        // Back to the number only while the counter still stands where this
        // counter left it: right after the number, or after the numbers it
        // skipped since. If another window took a number, nothing is given back.
        const int end = number == m_issued && m_issuedEnd > value ? m_issuedEnd : value + 1;
        const int moved = m_db->execute(
            QStringLiteral("UPDATE Serial SET Seri_Num = ? WHERE seri_cata = ? AND Seri_Num = ?"),
            {value, m_category, end});
        if (moved == 0)
            return false;
        tx.commit();
    }
    if (m_serial && m_serial->isActive() && !m_serial->isEditing())
        quietly([&] { m_serial->refresh(); });
    if (m_issued == number) {
        m_issued.clear();
        m_issuedEnd = -1;
    }
    return true;
}

} // namespace lc
