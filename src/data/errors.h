#pragma once
// Errors raised by the data layer. The texts are the ones a user sees in the
// application's default exception box, so they stay short and plain.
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
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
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
// Chinese line that says what happened and what the user can do, with the
// engine's own text on the line beneath it.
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

    Kind kind() const { return m_kind; }
    QString engineText() const { return m_engineText; }

private:
    Kind m_kind;
    QString m_engineText;
};

} // namespace lc
