/*
 * Builds the frame that list-and-detail dialogs share and runs their close steps once. The
 * constructor makes the main column. createToolBar() puts bars at its top, and createPages() adds
 * the page control below them and ties its canChange to the pageMayChange() hook. done() and
 * closeEvent() both go through FormClose(). The m_closed flag lets FormClose() call giveBack() and
 * then closeDatasets() once only.
 */
#include "ui/list_detail_window.h"

#include "ui/exception_handler.h"
#include "ui/page_control.h"
#include "ui/tool_bar.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace lc {

ListDetailWindow::ListDetailWindow(QWidget* parent) : QDialog(parent)
{
    m_main = new QVBoxLayout(this);
    m_main->setContentsMargins(4, 4, 4, 4);
    m_main->setSpacing(4);
}

ListDetailWindow::~ListDetailWindow() = default;

QHBoxLayout* ListDetailWindow::createToolBar(const QString& objectName, bool framed)
{
    auto* bar = new QFrame(this);
    bar->setObjectName(objectName);
    bar->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    auto* row = new QHBoxLayout(bar);
    if (framed) {
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
    } else {
        row->setContentsMargins(0, 0, 0, 0);
    }
    // Each bar is inserted at index 0, so a bar created later sits above the ones created before
    // it.
    m_main->insertWidget(0, bar);
    return row;
}

QToolButton* ListDetailWindow::addTool(QBoxLayout* bar, const QString& objectName, const QString& caption,
                                       QStyle::StandardPixmap icon, std::function<void()> handler)
{
    QToolButton* b = addToolButton(bar, objectName, caption, icon);
    // The handler is moved into the lambda, so the caller's std::function is not kept.
    connectGuarded(b, &QToolButton::clicked, this, [handler = std::move(handler)] { handler(); });
    return b;
}

void ListDetailWindow::createPages(const ListDetailPages& names)
{
    m_pages = new PageControl(this);
    m_pages->setObjectName(names.controlName);
    m_listPage = new QWidget(m_pages);
    m_listPage->setObjectName(names.listName);
    m_detailPage = new QWidget(m_pages);
    m_detailPage->setObjectName(names.detailName);
    m_pages->addTab(m_listPage, names.listCaption);
    m_pages->addTab(m_detailPage, names.detailCaption);
    // A failed question keeps the page (the page control shows the error).
    m_pages->canChange = [this](int, int) { return pageMayChange(); };
    m_main->addWidget(m_pages, 1);
}

void ListDetailWindow::showListPage()
{
    m_pages->setCurrentWidget(m_listPage);
}

void ListDetailWindow::showDetailPage()
{
    m_pages->setCurrentWidget(m_detailPage);
}

void ListDetailWindow::FormClose()
{
    if (m_closed)
        return;
    // The flag is set before the steps run. A done() followed by the close event, or a close step
    // that closes the window again, therefore does not repeat them.
    m_closed = true;
    guard([this] { giveBack(); });
    guard([this] { closeDatasets(); });
}

void ListDetailWindow::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void ListDetailWindow::closeEvent(QCloseEvent* e)
{
    FormClose();
    QDialog::closeEvent(e);
}

} // namespace lc
