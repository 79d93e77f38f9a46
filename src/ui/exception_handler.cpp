#include "ui/exception_handler.h"
#include "data/database.h"
#include "data/errors.h"
#include "ui/dialogs.h"
#include "ui/wait_pointer.h"
#include <optional>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

Q_LOGGING_CATEGORY(lcWindow, "lc.window")

namespace lc {

namespace {

// The readable C++ name of the exception's dynamic type ("lc::DataError").
QString typeName(const std::type_info& t)
{
#if defined(__GNUG__)
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        const QString s = QString::fromUtf8(name);
        std::free(name);
        return s;
    }
    std::free(name);
#endif
    return QString::fromUtf8(t.name());
}

} // namespace

void logException(std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const Abort&) {
        qCDebug(lcWindow, "handler stopped silently (lc::Abort)");
    } catch (const DataError& err) {
        const QString details = err.details();
        qCWarning(lcWindow).noquote() << QStringLiteral("handler failed: %1: %2%3")
                                             .arg(typeName(typeid(err)), err.message(),
                                                  details.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(details));
    } catch (const std::exception& err) {
        qCWarning(lcWindow).noquote()
            << QStringLiteral("handler failed: %1: %2").arg(typeName(typeid(err)), QString::fromUtf8(err.what()));
    } catch (...) {
        qCWarning(lcWindow, "handler failed: an exception of unknown type");
    }
}

void logCurrentException()
{
    logException(std::current_exception());
}

QString exceptionText(std::exception_ptr e)
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return {};
    } catch (const DataError& err) {
        return err.message();
    } catch (const std::exception& err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString exceptionDetails(std::exception_ptr e)
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const DataError& err) {
        return err.details();
    } catch (...) {
        return {};
    }
}


namespace {

// What the action under way has told of failures that were not the user's
// input: the causes shown, and how many saves had been begun at the last box
// (Database::transactionsBegun()). A repeat of a cause told is logged only (a
// list that tried several parts, a step after the one that found the server
// gone); another cause is shown, and so is the failure of a save begun since
// the last box, so that a save that failed is never taken for one that went
// through. Kept per thread, as the action numbers are.
struct Told {
    quint64 action = 0;
    quint64 saves = 0;
    QList<DatabaseError::Kind> causes;
};
thread_local Told t_told;

// The cause of a failure that is not the user's input (nullopt for another
// failure, which is always shown).
std::optional<DatabaseError::Kind> outsideCause(std::exception_ptr cause)
{
    try {
        std::rethrow_exception(cause);
    } catch (const DatabaseError& e) {
        if (!e.isDataRefusal())
            return e.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Whether the failure `cause` goes unshown as the action has told its cause.
bool toldAlready(std::exception_ptr cause)
{
    const quint64 action = UserAction::current();
    const std::optional<DatabaseError::Kind> kind = outsideCause(cause);
    if (action == 0 || !kind)
        return false;
    const quint64 saves = Database::instance().transactionsBegun();
    if (t_told.action != action)
        t_told = {action, saves, {}};
    const bool saveFailed = saves != t_told.saves;
    t_told.saves = saves;
    if (t_told.causes.contains(*kind))
        return !saveFailed;
    t_told.causes << *kind;
    return false;
}

} // namespace

bool notTheInput(std::exception_ptr cause)
{
    return cause && outsideCause(cause).has_value();
}

QString failureText(const QString& text, std::exception_ptr cause)
{
    const QString why = exceptionText(cause);
    if (notTheInput(cause))
        return why;
    return why.isEmpty() || why == text ? text : text + QLatin1Char('\n') + why;
}

namespace {

bool isAbort(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return true;
    } catch (...) {
    }
    return false;
}

void showText(const QString& text, const QString& details, const QString& caption = {},
              MessageIcon icon = MessageIcon::Error)
{
    try {
        Dialogs::instance().message(text, caption.isEmpty() ? Dialogs::applicationTitle() : caption, icon, details);
    } catch (...) {
        // A scripted dialog refusing a message must not escape the handler.
        qCWarning(lcWindow).noquote() << QStringLiteral("the message could not be shown: %1").arg(text);
    }
}

} // namespace

void showFailure(const QString& text, std::exception_ptr cause, const QString& caption, MessageIcon icon)
{
    logException(cause);
    if (cause && (isAbort(cause) || toldAlready(cause)))
        return;
    showText(failureText(text, cause), exceptionDetails(cause), caption, icon);
}

void showCurrentFailure(const QString& text)
{
    showFailure(text, std::current_exception());
}

void showException(std::exception_ptr e)
{
    if (!e)
        return;
    logException(e);
    if (isAbort(e) || toldAlready(e))
        return;
    showText(exceptionText(e), exceptionDetails(e));
}

void showCurrentException()
{
    showException(std::current_exception());
}

bool guard(const std::function<void()>& f, Pointer pointer)
{
    // The box is part of the action: what runs while it is up belongs to it.
    const UserAction action;
    std::exception_ptr failure;
    {
        std::optional<WaitPointer> wait;
        if (pointer == Pointer::Wait)
            wait.emplace();
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure)
        return true;
    showException(failure);
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Each event is an action of the user (or part of the one under way,
    // for the events of a box it shows).
    const UserAction action;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}

} // namespace lc
