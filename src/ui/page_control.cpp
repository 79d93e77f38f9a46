/*
 * Tab pages whose change by the user goes through a veto handler. allowed() asks canChange under a
 * guard. A same-page or out-of-range target, or a missing handler, counts as allowed. The tab
 * bar's clicks, wheel and arrow keys are caught in eventFilter(), while the Ctrl key combinations
 * arrive in keyPressEvent(). Both find the next enabled tab with neighbour(), so both paths ask
 * the same question.
 */
#include "ui/page_control.h"
#include "ui/exception_handler.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace lc {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    tabBar()->installEventFilter(this);
}

bool PageControl::allowed(int from, int to)
{
    if (from == to || to < 0 || to >= count())
        return true;
    if (!canChange)
        return true;
    bool ok = false;
    // ok stays false when the handler throws, so a question that fails keeps the current page.
    guard([&] { ok = canChange(from, to); });
    return ok;
}

bool PageControl::requestPage(int to)
{
    if (to < 0 || to >= count())
        return false;
    if (!allowed(currentIndex(), to))
        return false;
    setCurrentIndex(to);
    // True only when the widget now shows `to`, not merely when the handler agreed.
    return currentIndex() == to;
}

int PageControl::neighbour(int from, int step) const
{
    const int n = count();
    for (int i = 1; i < n; ++i) {
        // Adding n before the second modulo keeps a backward step non-negative. For example, from
        // 0 with step -1 and n 3, ((-1 % 3) + 3) % 3 = 2. i runs up to n-1, so each other tab is
        // tried once. When none is enabled, `from` comes back.
        const int t = ((from + step * i) % n + n) % n;
        if (isTabEnabled(t))
            return t;
    }
    return from;
}

bool PageControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        // A press outside every tab gives -1 and is left to the tab bar.
        const int to = tabBar()->tabAt(me->position().toPoint());
        if (to < 0 || to == currentIndex() || !isTabEnabled(to))
            return false;
        if (!allowed(currentIndex(), to))
            return true;   // refused: the click never reaches the tab bar
        return false;
    }
    case QEvent::Wheel:
        // Turning the wheel over the tabs does not change the page.
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        int to = -1;
        switch (ke->key()) {
        case Qt::Key_Left: to = neighbour(currentIndex(), -1); break;
        case Qt::Key_Right: to = neighbour(currentIndex(), 1); break;
        default: return false;
        }
        if (to != currentIndex() && allowed(currentIndex(), to))
            setCurrentIndex(to);
        // Arrow keys are consumed even when refused, so the tab bar cannot switch the page on its
        // own.
        return true;
    }
    default:
        return false;
    }
}

void PageControl::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown))
        step = (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    else if (ctrl && (e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp))
        step = -1;
    // With fewer than two pages there is nowhere to go, so the key is handled as usual.
    if (step == 0 || count() < 2) {
        QTabWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    const int to = neighbour(currentIndex(), step);
    if (to != currentIndex() && allowed(currentIndex(), to))
        setCurrentIndex(to);
}

} // namespace lc
