#include "reports/report_renderer.h"
#include "reports/pdf_text.h"
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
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

// Draws `text` in `r` as QPainter::drawText(r, flags, text) places it
// (lines apart by the font's leading, each on a whole dot, aligned in the
// box), each character with its font's own glyph for it. A run of Latin
// text may be shaped with other glyphs for some characters (the Chinese
// fonts give digits next to Latin letters glyphs of their own); a PDF tells
// the characters of a page by its glyphs, and such a glyph would read back
// as nothing. The shaped positions are kept, so the text is as wide.
void drawText(QPainter& painter, const QRectF& r, int flags, const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, painter.font(), painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(painter.font(), painter.device()).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
    }
    layout.endLayout();
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - line.horizontalAdvance()) / 2;
        const QPointF origin(r.x() + xoff, r.y() + yoff);
        const int end = line.textStart() + line.textLength();
        for (int i = line.textStart(); i < end;) {
            const int n = lines.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
            const QString ch = lines.mid(i, n);
            for (QGlyphRun run : line.glyphRuns(i, n)) {
                const QList<quint32> own = run.rawFont().glyphIndexesForString(ch);
                if (run.glyphIndexes().size() == 1 && own.size() == 1 && own.first() != 0)
                    run.setGlyphIndexes(own);
                painter.drawGlyphRun(origin, run);
            }
            i += n;
        }
    }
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
    drawText(painter, toDevice(it.textRect(), grid), flags, it.printed());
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
    return mendPdfCharacters(path, model, error);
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
    if (!painter.end())
        return false;
    // Printed to a PDF file: its text reads back as printed too.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return mendPdfCharacters(printer->outputFileName(), model, error);
    return true;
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
