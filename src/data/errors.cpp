/*
 * Turns a failed SQL call into a DatabaseError whose message is a fixed Chinese line for its kind
 * and whose details are the engine's own words. fromSql picks the most specific text the error
 * carries, strips a trailing "(code)", and classifies the native code with classify, which reads
 * PostgreSQL's five-character SQLSTATE and SQLite's numeric result code separately and falls back
 * to the words when there is no code. It then logs the kind, code, text and statement under
 * "lc.data" and builds the error. isDataRefusal splits the kinds into those the data caused and
 * those the database's own state caused.
 */
#include "data/errors.h"

#include <QSqlError>

Q_LOGGING_CATEGORY(lcData, "lc.data")

namespace lc {

namespace {

using Kind = DatabaseError::Kind;

// English kind name for the log line only; Other and any unlisted value fall through to "failure".
const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Busy: return "busy";
    case Kind::DiskFull: return "disk full";
    case Kind::ReadOnly: return "read-only";
    case Kind::ConnectionLost: return "connection lost";
    case Kind::OutOfRange: return "out of range";
    case Kind::Duplicate: return "duplicate";
    case Kind::Other: break;
    }
    return "failure";
}

// PostgreSQL reports a five-character SQLSTATE; SQLite a result code of up
// to four digits (the extended code carries the primary one in its low byte).
Kind classify(const QString& code, const QString& text)
{
    // Every code in the "08" class counts as a lost connection, as do the three listed 57P codes.
    if (code.size() == 5) {
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
            || code == QLatin1String("57P03"))
            return Kind::ConnectionLost;
        if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03")
            || code == QLatin1String("57014"))
            return Kind::Busy;
        if (code == QLatin1String("53100"))
            return Kind::DiskFull;
        if (code == QLatin1String("25006"))
            return Kind::ReadOnly;
        if (code == QLatin1String("22003") || code == QLatin1String("22008"))
            return Kind::OutOfRange;
        if (code == QLatin1String("23505"))
            return Kind::Duplicate;
        // Any other SQLSTATE, other constraint violations included, is Other, which isDataRefusal
        // counts as a refusal of the data.
        return Kind::Other;
    }
    // Text, zero or a negative code skips the numeric switch and goes to the word search below.
    bool numeric = false;
    const int n = code.toInt(&numeric);
    if (numeric && n > 0) {
        // Masking keeps the primary code: 2067 & 0xff and 1555 & 0xff are both 19, so these
        // extended codes reach the constraint case.
        switch (n & 0xff) {
        case 5:   // SQLITE_BUSY
        case 6:   // SQLITE_LOCKED
            return Kind::Busy;
        case 13:  // SQLITE_FULL
            return Kind::DiskFull;
        case 8:   // SQLITE_READONLY
            return Kind::ReadOnly;
        case 18:  // SQLITE_TOOBIG
            return Kind::OutOfRange;
        case 19:  // SQLITE_CONSTRAINT: the unique and primary keys only
            if (n == 2067 || n == 1555 || text.contains(QLatin1String("UNIQUE constraint"))
                || text.contains(QLatin1String("PRIMARY KEY")))
                return Kind::Duplicate;
            // Any other constraint failure stays Other, which is still a refusal of the data.
            return Kind::Other;
        default:
            break;
        }
        // A primary code the switch does not list is still checked for the overflow wording.
        if (text.contains(QLatin1String("integer overflow")))
            return Kind::OutOfRange;
        return Kind::Other;
    }
    // No code: the client library's own words for a connection that went.
    static const char* const lost[] = {"server closed the connection", "no connection to the server",
                                       "terminating connection", "connection to server", "could not receive data"};
    // Case-insensitive substring search; the first phrase found decides.
    for (const char* l : lost) {
        if (text.contains(QLatin1String(l), Qt::CaseInsensitive))
            return Kind::ConnectionLost;
    }
    return Kind::Other;
}

} // namespace

// The shown message comes only from the kind; the engine text is both the details and
// engineText().
DatabaseError::DatabaseError(Kind kind, const QString& engineText)
    : DataError(wording(kind), engineText), m_kind(kind), m_engineText(engineText)
{
}

QString DatabaseError::wording(Kind kind)
{
    switch (kind) {
    case Kind::Busy: return QStringLiteral("数据库正忙，请稍后再试。");
    case Kind::DiskFull: return QStringLiteral("磁盘已满，本次操作没有保存。");
    case Kind::ReadOnly: return QStringLiteral("数据库是只读的，不能保存。");
    case Kind::ConnectionLost: return QStringLiteral("与数据库的连接已断开，请重试。");
    case Kind::OutOfRange: return QStringLiteral("数值超出可以保存的范围，没有保存。");
    case Kind::Duplicate: return QStringLiteral("记录重复，没有保存。");
    case Kind::Other: break;
    }
    return QStringLiteral("数据库操作没有完成。");
}

bool DatabaseError::isDataRefusal(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
    case Kind::DiskFull:
    case Kind::ReadOnly:
    case Kind::ConnectionLost:
        return false;
    case Kind::OutOfRange:
    case Kind::Duplicate:
    case Kind::Other:
        break;
    }
    // OutOfRange, Duplicate, Other and any value the switch does not list all give true.
    return true;
}

DatabaseError DatabaseError::fromSql(const QSqlError& e, bool connectionLost, const QString& statement)
{
    // The first non-empty of databaseText, driverText and text is kept.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    // (The PostgreSQL driver adds the code on a line of its own.)
    const QString code = e.nativeErrorCode().trimmed();
    // With code "23505", a text ending "... (23505)" loses its last 7 characters (code size 5 plus
    // two parentheses) and the blanks before them.
    if (!code.isEmpty() && text.endsWith(QLatin1Char('(') + code + QLatin1Char(')')))
        text = text.chopped(code.size() + 2).trimmed();
    // A caller's finding that the connection is gone overrides whatever the code says.
    const Kind kind = connectionLost ? Kind::ConnectionLost : classify(code, text);
    // The log shows the untrimmed native code, and the statement simplified onto one line.
    if (statement.isEmpty())
        qCWarning(lcData).noquote() << QStringLiteral("database %1 (%2): %3")
                                           .arg(QLatin1String(kindName(kind)), e.nativeErrorCode(), text);
    else
        qCWarning(lcData).noquote() << QStringLiteral("database %1 (%2): %3; statement: %4")
                                           .arg(QLatin1String(kindName(kind)), e.nativeErrorCode(), text,
                                                statement.simplified());
    return DatabaseError(kind, text);
}

} // namespace lc
