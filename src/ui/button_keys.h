#pragma once
// The keyboard behaviour of buttons in every window of the program:
// - Enter or Return on the push button or tool button that has the focus
//   presses it, as Space does (a window's own Enter handling moves the
//   focus along its inputs and on to its button; the next Enter presses
//   that button);
// - the button that has the focus wears a ring in the highlight colour, so a
//   user working with the keyboard sees where the next Enter goes, whatever
//   the style draws by itself.
// Start-up installs it once for the application.
class QAbstractButton;

namespace lc {

// Installs the behaviour on the running QApplication (again: no effect).
void installButtonKeys();

// The button the focus ring is drawn around now (nullptr: none).
QAbstractButton* focusRingTarget();

} // namespace lc
