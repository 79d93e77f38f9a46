/*
 * Lets a window be dragged by its background through a filter object that the window owns and that
 * watches only the window's own mouse events. A left press asks the window system to move the
 * window; if it refuses, the filter makes the window follow the mouse itself until the button is
 * released.
 */
#include "ui/window_drag.h"
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace lc {

namespace {

class WindowDrag : public QObject {
public:
    explicit WindowDrag(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    // Watches the mouse events the window itself receives; the window still
    // handles them as before, except a press that started the system's move.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                break;
            // A system move swallows the press, and the manual drag never starts.
            if (m_window->windowHandle() && m_window->windowHandle()->startSystemMove())
                return true;
            m_dragging = true;
            // A press at (500,300) over a frame at (400,250) keeps (100,50) between the mouse and
            // the frame's corner.
            m_offset = e->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_offset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_window;
    QPoint m_offset;
    bool m_dragging = false;
};

} // namespace

void moveByDragging(QWidget* window)
{
    new WindowDrag(window);
}

} // namespace lc
