#pragma once
// The application's default exception handler: an exception that escapes an
// event handler is shown in a message box and the program goes on.
//   lc::DataError       -> its message, error icon, application title
//   std::exception      -> what()
//   lc::Abort           -> nothing (a silent stop)
//
// Every handler of a window runs through it, either by lc::guard():
//     void TfrmX::s_baocunClick() { lc::guard([&] { ... }); }
// or by connecting with lc::connectGuarded():
//     lc::connectGuarded(s_baocun, &QAbstractButton::clicked, this, [this] { s_baocunClick(); });
// The program runs in lc::Application, whose notify() catches whatever
// escapes an event so that nothing ends the program.
#include <QApplication>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace lc {

// Shows the exception being handled (call from inside a catch block).
void showCurrentException();
// Shows `e` (nothing for Abort); a null pointer shows nothing.
void showException(std::exception_ptr e);
// The text shown for `e` ("" for Abort).
QString exceptionText(std::exception_ptr e);

// Runs `f`; an exception is shown and swallowed. Returns true when `f`
// finished without one.
bool guard(const std::function<void()>& f);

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
