#pragma once
// Ending the program from inside a window (the super-user gate of user
// management). In the program it closes the open modal windows, innermost
// first, and tells the application to quit; tests replace it with a hook.
#include <functional>

namespace lc::app {

// Ends the program: runs the hook when one is set, else the default.
void endProgram();

// Replaces what endProgram() does (nullptr: back to the default). Returns the
// hook it replaces.
std::function<void()> setEndProgramHook(std::function<void()> hook);

// True once endProgram() ran the default in this run (start-up then shows no
// further window).
bool programEnding();
// Clears the flag above (start-up, at its beginning).
void resetProgramEnding();

} // namespace lc::app
