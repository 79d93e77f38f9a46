#include "app/program_end.h"

#include "ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace lc::app {

namespace {

std::function<void()>& hookSlot()
{
    static std::function<void()> hook;
    return hook;
}

bool g_ending = false;

void defaultEnd()
{
    g_ending = true;
    // Close the modal windows from the innermost out; each one's exec loop
    // returns (with "cancel") as soon as control gets back to it.
    QWidget* last = nullptr;
    while (QWidget* w = QApplication::activeModalWidget()) {
        if (w == last)
            break;   // it refused to close; do not loop for ever
        last = w;
        lc::closeModal(w, lc::ModalCancel);
        if (w->isVisible())
            w->hide();
    }
    QCoreApplication::exit(0);
}

} // namespace

void endProgram()
{
    if (hookSlot())
        hookSlot()();
    else
        defaultEnd();
}

std::function<void()> setEndProgramHook(std::function<void()> hook)
{
    std::function<void()> old = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return old;
}

bool programEnding()
{
    return g_ending;
}

void resetProgramEnding()
{
    g_ending = false;
}

} // namespace lc::app
