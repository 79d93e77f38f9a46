#pragma once
// Errors raised by the data layer. The texts are the ones a user sees in the
// application's default exception box, so they stay short and plain.
#include <QString>
#include <stdexcept>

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

} // namespace lc
