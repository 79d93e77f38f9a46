#pragma once
// GridWheelProc: the mouse wheel moves a grid's dataset one row per notch.
//
// A window installs it once (in its constructor or show handler):
//     lc::installGridWheel(this);
// From then on, each time the window is shown every DbGrid inside it is
// hooked, and each time the window closes (is hidden) the hooks are removed
// again; a close the window refuses keeps them.
//
// On a hooked grid a wheel turn away from the user moves the dataset one row
// up per notch (120 units of angle delta, smaller steps add up), a turn
// towards the user one row down; a wheel event without any distance moves
// one row down. The grid does not scroll its view by itself in addition:
// the view follows the dataset's current row. A horizontal wheel is left to
// the grid. A move that cannot post a pending edit shows the error.
#include <QHash>
#include <QObject>
#include <QPointer>

class QWheelEvent;

namespace lc {

class DbGrid;

class GridWheelProc : public QObject {
    Q_OBJECT
public:
    // Watches `window`'s show and close; the object is a child of the window.
    explicit GridWheelProc(QWidget* window);

    // Hooks every DbGrid in the window now / removes every hook.
    void hookAll();
    void unhookAll();
    // Hooks or unhooks one grid.
    void hook(DbGrid* grid);
    void unhook(DbGrid* grid);
    bool isHooked(const DbGrid* grid) const;

    // Rows the dataset moves for a vertical wheel distance, given the part of
    // a notch left over from earlier events (updated): negative = up.
    static int rowsFor(int angleDelta, int& remainder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(DbGrid* grid, QWheelEvent* e);
    QWidget* m_window;
    QHash<QObject*, QPointer<DbGrid>> m_hooked;   // viewport -> grid
    QHash<const DbGrid*, int> m_remainder;
};

// Installs the hook on `window` (see above); returns it. Installing twice
// returns the existing hook.
GridWheelProc* installGridWheel(QWidget* window);

} // namespace lc
