#pragma once
// PageControl: tab pages whose change by the user a handler may refuse.
//
//   pages->canChange = [this](int from, int to) { return lc::askDiscardChanges(Q_Detail); };
//
// The handler is asked before a click on a tab, a cursor key on the tab bar
// or Ctrl+Tab / Ctrl+PgUp / Ctrl+PgDn switches the page; when it returns
// false (or throws, which is shown) the page stays. Changes made by code
// (setCurrentIndex / setCurrentWidget) are not asked about; code that wants
// the question calls requestPage().
#include <QTabWidget>
#include <functional>

class QTabBar;

namespace lc {

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    std::function<bool(int from, int to)> canChange;

    // Switches to page `to` if the handler allows it; true when it is shown.
    bool requestPage(int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int neighbour(int from, int step) const;   // next enabled tab, wrapping
    bool allowed(int from, int to);
};

} // namespace lc
