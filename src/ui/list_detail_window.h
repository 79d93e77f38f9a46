#pragma once
// The layer every list-and-detail window shares: a tool bar on top, a page
// control below with a list page and a detail page, the question before an
// unsaved edit is left by a page change, and the close steps run once
// however the window ends (exit button, done(), the title bar).
//
// It knows no tables: what is unsaved, what a close gives back and which
// datasets close are the hooks a window family overrides (the document
// windows of DocumentWindow, the customer and supplier windows).
//
// Tool bar handlers are connected through lc::connectGuarded, so a handler
// body needs no guard of its own.
#include <QDialog>
#include <QStyle>
#include <functional>

class QBoxLayout;
class QCloseEvent;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace lc {

class PageControl;

// Object names and captions of the page control and its two pages.
struct ListDetailPages {
    QString controlName = QStringLiteral("PageControl1");
    QString listName = QStringLiteral("TabSheet1");
    QString listCaption;
    QString detailName = QStringLiteral("TabSheet2");
    QString detailCaption;
};

class ListDetailWindow : public QDialog {
    Q_OBJECT
public:
    explicit ListDetailWindow(QWidget* parent = nullptr);
    ~ListDetailWindow() override;

    PageControl* pageControl() const { return m_pages; }
    QWidget* listPage() const { return m_listPage; }
    QWidget* detailPage() const { return m_detailPage; }

    // Runs the close steps once: the give-back first, then the datasets
    // close; each step's failure is shown and the next step still runs.
    void FormClose();
    // Runs the close steps, then ends the modal call with `result`.
    void done(int result) override;

protected:
    // The tool bar frame `objectName` at the top of the window (a panel
    // with a border, or a plain row); returns its row, to which addTool()
    // appends buttons.
    QHBoxLayout* createToolBar(const QString& objectName, bool framed = true);
    // A tool bar button whose click runs `handler` through the guard.
    QToolButton* addTool(QBoxLayout* bar, const QString& objectName, const QString& caption,
                         QStyle::StandardPixmap icon, std::function<void()> handler);
    // The page control with its empty list and detail pages, below the tool
    // bar; a page change by the user asks pageMayChange() first.
    void createPages(const ListDetailPages& names);
    // The window's main column (tool bar, pages); a window may add to it.
    QVBoxLayout* mainLayout() const { return m_main; }

    void showListPage();
    void showDetailPage();

    // ---- hooks ----
    // The page may change: nothing unsaved, or the user gave it up. The
    // default allows it.
    virtual bool pageMayChange() { return true; }
    // First close step: give back what the window took and left unused
    // (the number of its own New).
    virtual void giveBack() {}
    // Second close step: close the window's datasets.
    virtual void closeDatasets() {}

    void closeEvent(QCloseEvent* e) override;

private:
    QVBoxLayout* m_main = nullptr;
    PageControl* m_pages = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_detailPage = nullptr;
    bool m_closed = false;
};

} // namespace lc
