#pragma once
// How the main window opens the windows of the other subsystems.
//
// Each window is registered once, by its class name, with a factory that
// builds it for an owner. The main window's hot-spots only name the class;
// a class without a factory (its window is not part of the program yet)
// opens nothing.
//
//   lc::app::registerWindow("TfrmGoods", [](QWidget* owner) { return new TfrmGoods(owner); });
//
// registerProgramWindows() (window_factories.cpp) is the one list of the
// program's windows; start-up calls it before the main window is created.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QWidget;

namespace lc::app {

// Builds a window for `owner` (nullptr for an application-owned window).
using WindowFactory = std::function<QWidget*(QWidget* owner)>;

// Registers (or replaces) the factory of a window class; an empty factory
// removes it.
void registerWindow(const QString& className, WindowFactory factory);
bool hasWindow(const QString& className);
// The class names that have a factory, sorted.
QStringList registeredWindows();
void clearWindowFactories();

// Fills the table with every window of the program that exists.
void registerProgramWindows();

struct OpenOptions {
    QRect geometry;          // placement (left, top, width, height); invalid: the window's own
    bool firstPage = false;  // set the window's page control (`PageControl1`) to its first page
};

// Modal opening: the window is created with `owner`, shown modally through
// lc::Dialogs and deleted when it has closed. Returns its modal result, or
// ModalNone (0) when the class has no factory.
int openModal(const QString& className, QWidget* owner, const OpenOptions& options = {});

// Non-modal opening: the window is created without owner, frees itself when
// closed, and is shown; with `mdiArea` it becomes a child window of that
// area. Each call makes a new instance. Returns it, or nullptr when the
// class has no factory.
QWidget* openNonModal(const QString& className, QMdiArea* mdiArea = nullptr,
                      const OpenOptions& options = {});

// Closes the non-modal windows that are still open (end of the program).
void closeNonModalWindows();

} // namespace lc::app
