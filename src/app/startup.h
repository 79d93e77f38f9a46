#pragma once
// The start-up of the program: title, data module, login and, after a
// successful login, the main window and the message loop.
#include "data/database.h"
#include <QIcon>
#include <optional>

namespace lc::app {

// The application title (the caption of message boxes that give none).
extern const char* const kApplicationTitle;

// Prepares the running QApplication for the program's windows (start-up
// calls it; again: no effect):
// - the program's title serves message boxes without a caption; it is not
//   the display name, which the window system would append to every title;
// - Enter on a focused button presses it, and the focused button shows a
//   ring (ui/button_keys.h);
// - Qt's own dialogs (files, printing, page setup) speak Chinese when Qt's
//   translations are installed;
// - every window shows the program's own icon.
void prepareApplication();

// The program's own icon, in the sizes the window system asks for.
QIcon programIcon();

// Runs the program on the running QApplication (the program uses
// lc::Application): opens the data module on `settings` (default: the
// settings of the alias "brimco"), shows the login modally and, only when a
// user logged in, the main window maximised, then runs the message loop until
// the main window closes. An error that escapes start-up is shown once in a
// message box under the application title. Returns 0.
int runProgram(const std::optional<lc::ConnectionSettings>& settings = std::nullopt);

} // namespace lc::app
