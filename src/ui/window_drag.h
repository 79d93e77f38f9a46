#pragma once
// Moving a borderless window with the mouse: pressing the left button on the
// window's background (or on a child that leaves the press to it, such as a
// picture or a label) and dragging moves the whole window. Where the window
// system offers it, the move is its own (startSystemMove); elsewhere the
// window follows the mouse.
//
//     lc::moveByDragging(this);   // in the window's constructor
class QWidget;

namespace lc {

// Installs the behaviour on `window` (a helper object that is its child).
void moveByDragging(QWidget* window);

} // namespace lc
