#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_window.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lc {

namespace {

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

enum Zoom { ZoomWholePage, ZoomPageWidth };

// Qt's print and page setup dialogs find only their standard papers under
// their standard names: a layout's own paper (its own name or size) would
// show there, and come back confirmed, as Letter. They are given the
// standard paper it matches.
QPageLayout withStandardPaper(QPageLayout layout)
{
    const QPageSize own = layout.pageSize();
    layout.setPageSize(own.id() != QPageSize::Custom
                           ? QPageSize(own.id())
                           : QPageSize(own.size(QPageSize::Millimeter), QPageSize::Millimeter, QString(),
                                       QPageSize::FuzzyMatch));
    return layout;
}

// The page the user chose in a print or page setup dialog that was offered
// `offered` for the model's own page: the own paper while the offered one
// is kept.
QPageLayout chosenPage(const QPageLayout& chosen, const QPageLayout& offered, const QPageLayout& own)
{
    QPageLayout page = chosen;
    if (page.pageSize().isEquivalentTo(offered.pageSize()))
        page.setPageSize(own.pageSize());
    return page;
}

bool samePage(const QPageLayout& a, const QPageLayout& b)
{
    return a.pageSize().isEquivalentTo(b.pageSize()) && a.orientation() == b.orientation()
           && a.margins(QPageLayout::Millimeter) == b.margins(QPageLayout::Millimeter);
}

} // namespace

ReportPreview::ReportPreview(ReportWindow* report, PageModel model, QWidget* parent)
    : QDialog(parent), m_report(report), m_model(std::move(model))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_model.caption.isEmpty() ? m_model.layoutName : m_model.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1000, 760);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    m_first = toolButton(this, QStringLiteral("firstButton"), QStringLiteral("首页"));
    m_prior = toolButton(this, QStringLiteral("priorButton"), QStringLiteral("上一页"));
    m_next = toolButton(this, QStringLiteral("nextButton"), QStringLiteral("下一页"));
    m_last = toolButton(this, QStringLiteral("lastButton"), QStringLiteral("末页"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    m_zoom->addItem(QStringLiteral("整页"), -1.0);
    m_zoom->addItem(QStringLiteral("页宽"), -2.0);
    for (int z : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoom->setCurrentIndex(ZoomPageWidth);
    auto* print = toolButton(this, QStringLiteral("printButton"), QStringLiteral("打印"));
    auto* setup = toolButton(this, QStringLiteral("pageSetupButton"), QStringLiteral("页面设置"));
    auto* pdf = toolButton(this, QStringLiteral("pdfButton"), QStringLiteral("导出PDF"));
    auto* close = toolButton(this, QStringLiteral("closeButton"), QStringLiteral("关闭"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_prior, m_next, m_last, m_pageLabel, m_zoom})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(print);
    bar->addWidget(setup);
    bar->addWidget(pdf);
    bar->addStretch();
    bar->addWidget(close);

    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // "整页" and "页宽" depend on the visible area, which has its size only
    // once the window is laid out and shown: the page is drawn again
    // whenever that area changes.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_model.pageCount() - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connectGuarded(print, &QToolButton::clicked, this, [this] { printClick(); });
    connectGuarded(setup, &QToolButton::clicked, this, [this] { pageSetupClick(); });
    connectGuarded(pdf, &QToolButton::clicked, this, [this] { pdfClick(); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    showPage(0);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int page)
{
    m_page = qBound(0, page, qMax(0, m_model.pageCount() - 1));
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(m_model.pageCount()));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_model.pageCount());
    m_last->setEnabled(m_page + 1 < m_model.pageCount());
    render();
}

double ReportPreview::zoomFactor() const
{
    const double z = m_zoom->currentData().toDouble();
    if (z > 0)
        return z;
    // Fit the page (or its width) into the visible area.
    const QSizeF paper = m_model.paperSize();
    const double screenK = logicalDpiX() / 25.4;
    const QSize area = m_scroll->viewport()->size() - QSize(24, 24);
    if (paper.isEmpty() || area.isEmpty())
        return 1.0;
    const double byWidth = area.width() / (paper.width() * screenK);
    if (z < -1.5)
        return byWidth;
    return qMin(byWidth, area.height() / (paper.height() * screenK));
}

void ReportPreview::render()
{
    const double dpi = logicalDpiX() * zoomFactor() * devicePixelRatioF();
    QImage img = renderReportPage(m_model, m_page, qMax(dpi, 20.0));
    img.setDevicePixelRatio(devicePixelRatioF());
    m_view->setPixmap(QPixmap::fromImage(img));
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport()
        && m_zoom->currentData().toDouble() < 0)
        render();
    return QDialog::eventFilter(watched, e);
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(m_model.pageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

QPrinter& ReportPreview::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}


void ReportPreview::printClick()
{
    const QPageLayout offered = withStandardPaper(m_model.pageLayout);
    printer().setPageLayout(offered);
    printer().setDocName(windowTitle());
    // A printer that writes to a file (where no printer is installed, or the
    // last print went to a file) proposes a file named after the report in
    // the documents folder, set on the printer before the dialog opens (Qt's
    // own choice is the folder the program was started in). A printer on
    // paper stays chosen as it is.
    if (printer().outputFormat() == QPrinter::PdfFormat && printer().outputFileName().isEmpty())
        printer().setOutputFileName(QDir(exportFolder()).filePath(windowTitle() + QStringLiteral(".pdf")));
    QPrintDialog dlg(&printer(), this);
    dlg.setWindowTitle(QStringLiteral("打印"));
    dlg.setMinMax(1, qMax(1, m_model.pageCount()));
    if (Dialogs::instance().execModal(&dlg) != ModalOk)
        return;
    // A paper chosen in the dialog holds for this print: the report is laid
    // out on it; the preview keeps its own page.
    const QPageLayout chosen = chosenPage(printer().pageLayout(), offered, m_model.pageLayout);
    QString error;
    bool printed = false;
    if (samePage(chosen, m_model.pageLayout)) {
        printed = printReport(m_model, &printer(), &error);
    } else {
        const PageModel onChosen = m_report->pageModel(chosen);
        printed = printReport(onChosen, &printer(), &error);
    }
    if (!printed)
        Dialogs::instance().message(error.isEmpty() ? QStringLiteral("打印失败") : error, windowTitle(),
                                    MessageIcon::Error);
}

void ReportPreview::pageSetupClick()
{
    // The layout's own paper stays as long as the user keeps the paper offered.
    const QPageLayout offered = withStandardPaper(m_model.pageLayout);
    printer().setPageLayout(offered);
    QPageSetupDialog dlg(&printer(), this);
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    if (Dialogs::instance().execModal(&dlg) != ModalOk)
        return;
    const QPageLayout chosen = chosenPage(printer().pageLayout(), offered, m_model.pageLayout);
    // Lay the report out again on the chosen paper; the texts stay the same.
    m_report->setPageLayout(chosen);
    m_model = m_report->pageModel();
    showPage(m_page);
}

void ReportPreview::pdfClick()
{
    QString path = Dialogs::instance().saveFileName(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"),
                                                    m_model.caption + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QString error;
    if (!writeReportPdf(m_model, path, &error))
        Dialogs::instance().message(error, windowTitle(), MessageIcon::Error);
}

} // namespace lc
