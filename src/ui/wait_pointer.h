#pragma once
// The wait pointer over the program while a handler works, so that a long
// run (a statistics run, a whole list read for a preview) looks like work and
// not like a program that hangs.
//
// Every guarded handler (lc::guard, lc::connectGuarded) holds a WaitPointer
// while it runs; every box of lc::Dialogs holds a WaitPointer::Pause while it
// waits for the user. The pointer is the wait pointer when the innermost of
// them is a handler at work, the normal one otherwise:
//   - a handler run by another handler leaves it on for the outer one;
//   - a box (message, question, input, file dialog, modal window) shows the
//     normal pointer while it is up, and the handler's wait pointer comes
//     back once it is answered;
//   - a handler of a window that such a box opened shows it again while it
//     runs.
namespace lc {

class WaitPointer {
public:
    WaitPointer();
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

    // Held while a box waits for the user: the normal pointer.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };
};

} // namespace lc
