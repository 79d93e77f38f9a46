#pragma once
// The application's default exception handler: an exception that escapes an
// event handler is written to the log (category "lc.window": its type, its
// message, the engine's text) and shown in a message box, and the program
// goes on.
//   lc::DataError       -> its message, error icon, application title; the
//                          engine's text (details()) in the box's details
//   std::exception      -> what()
//   lc::Abort           -> nothing (a silent stop; logged at debug level)
//
// A box is shown only after the handler's transaction has ended: the
// Transaction is declared inside the try block, so that it has rolled back
// when the catch block shows the failure (or the exception is kept with
// std::current_exception and shown by showFailure() once it is gone).
//
// A window's handler is a plain method, connected to its signal with
// lc::connectGuarded():
//     lc::connectGuarded(s_baocun, &QAbstractButton::clicked, this, [this] { s_baocunClick(); });
// Its body does not guard itself, so a failure inside a handler called by
// another one stops the outermost handler as a whole. While a handler runs
// the program shows the wait pointer; a box shown through lc::Dialogs takes
// it away while it waits for the user (wait_pointer.h). lc::guard() is for the
// entry points that are not signals (start-up, opening a window, timers,
// event overrides). The program runs in lc::Application, whose notify()
// catches whatever escapes an event so that nothing ends the program.
#include "ui/dialogs.h"
#include <QApplication>
#include <QLoggingCategory>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcWindow)

namespace lc {

// Writes the real cause of `e` to the log under lcWindow: the exception's
// type and message. A handler that catches a failure and shows its own text
// instead calls this so the cause is not lost.
void logException(std::exception_ptr e);
void logCurrentException();

// Logs and shows the exception being handled (call from inside a catch block).
void showCurrentException();
// Logs and shows `e` (nothing shown for Abort); a null pointer does nothing.
void showException(std::exception_ptr e);
// The text a user reads for `e` ("" for Abort): a DataError's Chinese
// message, never the engine's own text.
QString exceptionText(std::exception_ptr e);
// The engine's text of `e` (a DataError's details), for the box's details
// part; "" when there is none.
QString exceptionDetails(std::exception_ptr e);

// A failure for which the window has its own text. When the database
// refused the data (a duplicate, a value out of range, another rule of the
// table) or the cause is not the database at all: `text` with the cause's
// text (exceptionText) on the line beneath it, `text` alone when the cause
// has none. When the cause is the database or its connection (lost, busy,
// disk full, read-only), the input was not at fault: the cause's text alone.
QString failureText(const QString& text, std::exception_ptr cause);
// Whether `cause` is the database or its connection failing for a reason of
// its own (lost, busy, disk full, read-only), not refusing the data: what
// the user typed was not at fault, and a window keeps it, still unsaved, so
// that saving again stores it.
bool notTheInput(std::exception_ptr cause);
// Logs `cause` and shows failureText(text, cause) in one box (the error
// icon and the program's title unless told otherwise), with the engine's
// text in its details; nothing is shown for Abort. For a failure caught
// inside a transaction: called once the transaction has ended.
void showFailure(const QString& text, std::exception_ptr cause, const QString& caption = {},
                 MessageIcon icon = MessageIcon::Error);
// showFailure() of the exception being handled (call from inside a catch
// block that is outside every transaction).
void showCurrentFailure(const QString& text);

// Whether a guarded call shows the wait pointer while it runs
// (wait_pointer.h): a handler does; a hook asked for while a grid paints (the
// colour of a cell) leaves the pointer as it is.
enum class Pointer { Wait, Unchanged };

// Runs `f` under the wait pointer; an exception is logged, shown (once the
// wait pointer is gone) and swallowed. Returns true when `f` finished without
// one. The call, with its box, is one UserAction (or part of the one under
// way): a failure that is not the user's input (the connection lost, the
// database busy) is shown once per cause and action; a repeat of a cause
// told is only logged, unless a save (a transaction) was begun since the
// box: a save's failure is always told. showFailure() and showException()
// keep to that as well.
bool guard(const std::function<void()>& f, Pointer pointer = Pointer::Wait);

// Like QObject::connect(sender, signal, context, f), with `f` run through
// guard(). Signal arguments are passed on to `f` when it accepts them.
template <typename Sender, typename Signal, typename Functor>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Functor f)
{
    return QObject::connect(sender, signal, context, [f = std::move(f)](auto&&... args) mutable {
        guard([&] {
            if constexpr (std::is_invocable_v<Functor&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    });
}

// QApplication whose event delivery shows escaped exceptions instead of
// ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace lc
