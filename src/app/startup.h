#pragma once
// The start-up of the program: title, data module, login and, after a
// successful login, the main window and the message loop.
#include "data/database.h"
#include <optional>

namespace lc::app {

// The application title (task bar, message boxes).
extern const char* const kApplicationTitle;

// Runs the program on the running QApplication (the program uses
// lc::Application): opens the data module on `settings` (default: the
// settings of the alias "brimco"), shows the login modally and, only when a
// user logged in, the main window maximised, then runs the message loop until
// the main window closes. An error that escapes start-up is shown once in a
// message box under the application title. Returns 0.
int runProgram(const std::optional<lc::ConnectionSettings>& settings = std::nullopt);

} // namespace lc::app
