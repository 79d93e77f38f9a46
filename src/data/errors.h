#pragma once
// Errors raised by the data layer. The message is the Chinese text a user
// reads in the application's default exception box, so it stays short and
// plain; what the engine itself said travels beside it as the details, which
// a box keeps in its closed details part and the log keeps whole.
#include <QLoggingCategory>
#include <QString>
#include <stdexcept>

class QSqlError;

// Failures of the database itself (category "lc.data"): what the engine said
// and the statement it refused.
Q_DECLARE_LOGGING_CATEGORY(lcData)

namespace lc {

// Any failure of the data layer: a refused statement, a missing field, a bad
// value, an edit in the wrong state.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message, const QString& details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details) {}
    QString message() const { return m_message; }
    // What the engine said (English, technical): "" when nothing was said.
    QString details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// A matched update ("where changed") hit no row: another user changed it first.
class ConflictError : public DataError {
public:
    ConflictError()
        : DataError(QStringLiteral("记录已被其他用户修改，请重新读取后再试。")) {}
};

// A silent abort: thrown by an event handler (beforePost, beforeDelete, ...)
// to stop the operation without a message. The application's exception
// handler shows nothing for it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A statement the database refused or could not run. The message is a
// Chinese line that says what happened and what the user can do; the
// engine's own text is the details.
class DatabaseError : public DataError {
public:
    enum class Kind { Busy, DiskFull, ReadOnly, ConnectionLost, OutOfRange, Duplicate, Other };

    DatabaseError(Kind kind, const QString& engineText);
    // The failure `e` reported, classified by the engine's error code (and
    // its words where the code does not tell); `connectionLost` when the
    // connection was found gone after it. Writes the cause and `statement`
    // to the log.
    static DatabaseError fromSql(const QSqlError& e, bool connectionLost = false, const QString& statement = {});
    // The Chinese line of a kind.
    static QString wording(Kind kind);
    // Whether the database refused the data itself (out of range, a
    // duplicate, another rule of the table) rather than failing for a cause
    // of its own (connection lost, busy, disk full, read-only). Only a
    // refusal of the data may be shown under a window's text about the input.
    static bool isDataRefusal(Kind kind);
    bool isDataRefusal() const { return isDataRefusal(m_kind); }

    Kind kind() const { return m_kind; }
    QString engineText() const { return m_engineText; }

private:
    Kind m_kind;
    QString m_engineText;
};

} // namespace lc
