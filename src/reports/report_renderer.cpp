#include "reports/report_renderer.h"
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace lc {

namespace {

QRectF toDevice(const QRectF& mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

QPen pen(double widthMm, double k)
{
    QPen p(Qt::black);
    p.setWidthF(qMax(widthMm * k, 1.0));
    p.setCapStyle(Qt::SquareCap);
    return p;
}

void paintItem(QPainter& painter, const PageItem& it, double k)
{
    switch (it.type) {
    case ReportItemType::Line:
        painter.setPen(pen(it.lineWidth, k));
        painter.drawLine(QPointF(it.rect.left() * k, it.rect.top() * k),
                         QPointF((it.rect.left() + it.rect.width()) * k, (it.rect.top() + it.rect.height()) * k));
        return;
    case ReportItemType::Rect:
        painter.setPen(pen(it.lineWidth, k));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toDevice(it.rect, k));
        return;
    default:
        break;
    }

    const QRectF r = toDevice(it.rect, k);
    if (!it.frame.isEmpty()) {
        painter.setPen(pen(it.lineWidth, k));
        if (it.frame.contains(QLatin1Char('l')))
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (it.frame.contains(QLatin1Char('t')))
            painter.drawLine(r.topLeft(), r.topRight());
        if (it.frame.contains(QLatin1Char('r')))
            painter.drawLine(r.topRight(), r.bottomRight());
        if (it.frame.contains(QLatin1Char('b')))
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (it.text.isEmpty())
        return;
    // The page model already fits the text to its box (font size, line
    // breaks, shortening), so it is drawn as it stands.
    int flags = int(it.align);
    if (it.wrap) {
        // A box meant for several lines fills from the top.
        flags &= ~Qt::AlignVCenter;
        flags |= Qt::AlignTop;
    }
    painter.save();
    painter.setClipRect(r.adjusted(0, -1, 0, 1));
    // Draw in grid dots, where the font has its size.
    const double grid = kReportFontDpi / 25.4;
    painter.scale(k / grid, k / grid);
    painter.setPen(Qt::black);
    painter.setFont(reportFont(it.font));
    painter.drawText(toDevice(it.textRect(), grid), flags, it.printed());
    painter.restore();
}

} // namespace

QFont reportFont(const ReportFont& f)
{
    QFont font;
    QStringList families;
    if (!f.family.isEmpty())
        families << f.family;
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC")
             << QStringLiteral("Microsoft YaHei") << QStringLiteral("SimSun")
             << QStringLiteral("WenQuanYi Micro Hei");
    font.setFamilies(families);
    font.setPixelSize(qMax(1, qRound(f.size * kReportFontDpi / 72)));
    // Unhinted glyphs keep their widths at every resolution, so a text
    // measured for the page model prints at the same width.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

void paintReportPage(QPainter& painter, const PageModel& model, int page, double dotsPerMm)
{
    if (page < 0 || page >= model.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& it : model.pages.at(page).items)
        paintItem(painter, it, dotsPerMm);
    painter.restore();
}

QImage renderReportPage(const PageModel& model, int page, double dpi)
{
    const QSizeF paper = model.paperSize();
    const double k = dpi / 25.4;
    QImage img(qRound(paper.width() * k), qRound(paper.height() * k), QImage::Format_RGB32);
    // The resolution makes point sizes come out right on the picture.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter painter(&img);
    paintReportPage(painter, model, page, k);
    return img;
}

bool writeReportPdf(const PageModel& model, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("lanchuan"));
    writer.setTitle(model.caption);
    QPageLayout layout = model.pageLayout;
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const double k = writer.resolution() / 25.4;
    for (int i = 0; i < model.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintReportPage(painter, model, i, k);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("写入文件 %1 失败").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool printReport(const PageModel& model, QPrinter* printer, QString* error)
{
    printer->setFullPage(true);
    printer->setPageLayout(model.pageLayout);
    printer->setDocName(model.caption);
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印");
        return false;
    }
    int from = 1;
    int to = model.pageCount();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(1, printer->fromPage());
        to = qMin(to, printer->toPage() > 0 ? printer->toPage() : to);
    }
    const double k = printer->resolution() / 25.4;
    bool first = true;
    for (int p = from; p <= to; ++p) {
        if (!first)
            printer->newPage();
        first = false;
        paintReportPage(painter, model, p - 1, k);
    }
    return painter.end();
}

QStringList saveReportPages(const PageModel& model, const QString& dir, double dpi)
{
    QStringList paths;
    QDir().mkpath(dir);
    for (int i = 0; i < model.pageCount(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1_p%2.png").arg(model.layoutName).arg(i + 1));
        if (renderReportPage(model, i, dpi).save(path))
            paths << path;
    }
    return paths;
}

} // namespace lc
