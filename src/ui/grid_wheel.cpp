#include "ui/grid_wheel.h"
#include "ui/db_grid.h"
#include "ui/exception_handler.h"
#include <QWheelEvent>

namespace lc {

namespace {
constexpr int kNotch = 120;   // angle delta of one wheel notch
}

GridWheelProc::GridWheelProc(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("GridWheelProc"));
    window->installEventFilter(this);
    if (window->isVisible())
        hookAll();
}

int GridWheelProc::rowsFor(int angleDelta, int& remainder)
{
    // No distance at all counts as one row down.
    if (angleDelta == 0)
        return 1;
    // A change of direction drops what was left of the other direction.
    if ((remainder > 0 && angleDelta < 0) || (remainder < 0 && angleDelta > 0))
        remainder = 0;
    remainder += angleDelta;
    int notches = remainder / kNotch;
    remainder -= notches * kNotch;
    // Away from the user (positive) is up: minus rows.
    return -notches;
}

void GridWheelProc::hookAll()
{
    for (DbGrid* g : m_window->findChildren<DbGrid*>())
        hook(g);
}

void GridWheelProc::unhookAll()
{
    const auto hooked = m_hooked;
    for (auto it = hooked.begin(); it != hooked.end(); ++it)
        if (it.value())
            unhook(it.value());
    m_hooked.clear();
    m_remainder.clear();
}

void GridWheelProc::hook(DbGrid* grid)
{
    if (!grid || m_hooked.contains(grid->viewport()))
        return;
    m_hooked.insert(grid->viewport(), grid);
    grid->viewport()->installEventFilter(this);
}

void GridWheelProc::unhook(DbGrid* grid)
{
    if (!grid)
        return;
    grid->viewport()->removeEventFilter(this);
    m_hooked.remove(grid->viewport());
    m_remainder.remove(grid);
}

bool GridWheelProc::isHooked(const DbGrid* grid) const
{
    return grid && m_hooked.contains(grid->viewport());
}

bool GridWheelProc::wheel(DbGrid* grid, QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    if (delta.y() == 0 && delta.x() != 0)
        return false;   // a horizontal wheel: the grid scrolls sideways
    if (delta.y() == 0 && e->phase() != Qt::NoScrollPhase)
        return true;    // start/end marks of a touchpad scroll carry no distance
    Dataset* ds = grid->dataset();
    if (!ds || !ds->isActive())
        return true;
    int& rest = m_remainder[grid];
    const int rows = rowsFor(delta.y(), rest);
    if (rows != 0)
        guard([&] { ds->moveBy(rows); });
    return true;
}

bool GridWheelProc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            hookAll();
        else if (event->type() == QEvent::Hide)   // closed (a refused close keeps it)
            unhookAll();
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        const auto it = m_hooked.constFind(watched);
        if (it != m_hooked.constEnd() && it.value())
            return wheel(it.value(), static_cast<QWheelEvent*>(event));
    }
    return false;
}

GridWheelProc* installGridWheel(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<GridWheelProc*>(QStringLiteral("GridWheelProc"),
                                                            Qt::FindDirectChildrenOnly))
        return existing;
    return new GridWheelProc(window);
}

} // namespace lc
