#include "ui/wait_pointer.h"
#include <QCursor>
#include <QGuiApplication>
#include <vector>

namespace lc {

namespace {

// The handlers at work (true) and the boxes waiting for the user (false),
// innermost last.
std::vector<bool>& layers()
{
    static std::vector<bool> l;
    return l;
}

bool g_shown = false;

// Shows or takes away the wait pointer as the innermost layer asks.
void apply()
{
    const bool wanted = !layers().empty() && layers().back();
    if (wanted == g_shown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (wanted)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_shown = wanted;
}

void push(bool working)
{
    layers().push_back(working);
    apply();
}

void pop()
{
    layers().pop_back();
    apply();
}

} // namespace

WaitPointer::WaitPointer()
{
    push(true);
}

WaitPointer::~WaitPointer()
{
    pop();
}

WaitPointer::Pause::Pause()
{
    push(false);
}

WaitPointer::Pause::~Pause()
{
    pop();
}

} // namespace lc
