#include "ui/exception_handler.h"
#include "data/errors.h"
#include "ui/dialogs.h"

namespace lc {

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

void showException(std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    const QString text = exceptionText(e);
    try {
        Dialogs::instance().message(text, Dialogs::applicationTitle(), MessageIcon::Error);
    } catch (...) {
        // A scripted dialog refusing a message must not escape the handler.
        qWarning("unhandled exception: %s", qPrintable(text));
    }
}

void showCurrentException()
{
    showException(std::current_exception());
}

bool guard(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (...) {
        showCurrentException();
        return false;
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}

} // namespace lc
