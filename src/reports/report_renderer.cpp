#include "reports/report_renderer.h"
#include "reports/pdf_text.h"
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QtMath>
#include <algorithm>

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

// The characters of a cluster that have a glyph: format characters (a soft
// hyphen, a zero-width space) and line ends show nothing.
QString shownCharacters(QString chars)
{
    chars.removeIf([](QChar c) { return c == QChar::LineSeparator || c.category() == QChar::Other_Format; });
    return chars;
}

// Draws the line `chars` shaped as `run` when the run is the common line:
// the font's own glyphs of its characters, one each and in order. Then it
// is drawn as it is, and each glyph stands for its character whatever the
// shaper's clusters were. False, drawing nothing, for any other line.
bool drawOwnGlyphs(QPainter& painter, const QPointF& origin, const QGlyphRun& run, QString chars,
                   PdfGlyphTexts* printed)
{
    chars.remove(QChar::LineSeparator);
    const QList<quint32> shaped = run.glyphIndexes();
    QVarLengthArray<quint32, 64> own(chars.size());
    int count = int(chars.size());
    if (!run.rawFont().glyphIndexesForChars(chars.constData(), int(chars.size()), own.data(), &count)
        || count != shaped.size() || !std::equal(shaped.cbegin(), shaped.cend(), own.cbegin()))
        return false;
    painter.drawGlyphRun(origin, run);
    if (printed) {
        PdfGlyphTexts::Font& noted = printed->fontOf(run.rawFont());
        qsizetype c = 0;
        for (const quint32 glyph : shaped) {
            if (chars.at(c).isHighSurrogate() && c + 1 < chars.size()) {
                PdfGlyphTexts::noteGlyph(noted, glyph, chars.mid(c, 2));
                c += 2;
            } else {
                PdfGlyphTexts::noteCharacter(noted, chars.at(c++).unicode());
            }
        }
    }
    return true;
}

// Draws one laid-out line of `text` at `origin`: the line's glyph runs as
// the shaper made them. Unless it is the common line, the characters are
// taken cluster by cluster (the characters the shaper drew with the same
// glyphs at the same places: one character mostly, "fi" where the font
// joins them) to know what each glyph of the runs stands for; where that
// cannot be followed, the runs are drawn as they are and nothing is noted.
void drawLine(QPainter& painter, const QPointF& origin, const QTextLine& line, const QString& text,
              PdfGlyphTexts* printed)
{
    QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() == 1
        && drawOwnGlyphs(painter, origin, runs.first(), text.mid(line.textStart(), line.textLength()), printed))
        return;
    QList<QList<quint32>> ids;
    QList<QStringList> texts;   // of each glyph of each run
    for (const QGlyphRun& run : std::as_const(runs)) {
        ids << run.glyphIndexes();
        texts << QStringList(run.glyphIndexes().size());
    }
    int run = 0;
    qsizetype at = 0;
    bool followed = true;
    auto take = [&](const QList<QGlyphRun>& cluster, const QString& chars) {
        const QString shown = shownCharacters(chars);
        qsizetype count = 0;
        for (const QGlyphRun& r : cluster)
            count += r.glyphIndexes().size();
        const bool one = count == 1 && (shown.size() == 1 || (shown.size() == 2 && shown.at(0).isHighSurrogate()));
        bool first = true;
        for (const QGlyphRun& r : cluster) {
            for (const quint32 glyph : r.glyphIndexes()) {
                while (run < runs.size() && at == ids[run].size()) {
                    ++run;
                    at = 0;
                }
                if (run == runs.size() || ids[run][at] != glyph) {
                    followed = false;
                    return;
                }
                if (one) {
                    quint32 own = 0;
                    int n = 1;
                    if (runs[run].rawFont().glyphIndexesForChars(shown.constData(), int(shown.size()), &own, &n)
                        && n == 1 && own != 0)
                        ids[run][at] = own;
                }
                // Characters drawn with several glyphs read back from the first.
                texts[run][at] = first ? shown : QString();
                first = false;
                ++at;
            }
        }
    };
    const int end = line.textStart() + line.textLength();
    QList<QGlyphRun> cluster;
    int from = line.textStart();
    for (int i = line.textStart(); i < end && followed;) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
        QList<QGlyphRun> own = line.glyphRuns(i, n);
        if (i > from && own != cluster) {
            take(cluster, text.mid(from, i - from));
            from = i;
        }
        cluster = std::move(own);
        i += n;
    }
    if (followed && end > from)
        take(cluster, text.mid(from, end - from));
    for (int r = 0; r < runs.size(); ++r) {
        if (followed) {
            runs[r].setGlyphIndexes(ids[r]);
            if (printed) {
                PdfGlyphTexts::Font& noted = printed->fontOf(runs[r].rawFont());
                for (qsizetype g = 0; g < ids[r].size(); ++g)
                    PdfGlyphTexts::noteGlyph(noted, ids[r][g], texts[r][g]);
            }
        }
        painter.drawGlyphRun(origin, runs[r]);
    }
}

// Draws `text` in `r` as QPainter::drawText(r, flags, text) draws it: the
// glyphs the shaper gave, where it placed them (lines apart by the font's
// leading, each on a whole dot, aligned in the box); where it joined
// characters into one glyph (fi, "——"), that glyph. One change: a character
// the shaper drew alone with a glyph other than its font's own for it (the
// Chinese fonts give digits next to Latin letters glyphs of their own) is
// drawn with its own glyph at the same place, as a PDF tells the characters
// of a page by its glyphs and such a glyph would read back as nothing. The
// glyphs drawn and the text each stands for go to `printed` when given.
void drawText(QPainter& painter, const QRectF& r, const QRectF& clip, int flags, const QString& text, const QFont& font,
              qreal leading, PdfGlyphTexts* printed)
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.horizontalAdvance());
    }
    layout.endLayout();
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    // A text that stands out of its box is cut at the item's edges. Most
    // texts fit (the page model fits them), and a clip costs a PDF file a
    // path and a state of its own for every text.
    if (yoff < 0 || yoff + height > r.height() || width > r.width())
        painter.setClipRect(clip);
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - line.horizontalAdvance()) / 2;
        drawLine(painter, QPointF(r.x() + xoff, r.y() + yoff), line, lines, printed);
    }
}

// Paints pages on one device. The fonts of the items are made for the
// device once: a font made anew for every text is looked up anew each time.
// On a PDF file the glyphs drawn are noted for its read-back.
class PagePainter {
public:
    PagePainter(QPainter& painter, double dotsPerMm, PdfGlyphTexts* printed = nullptr)
        : m_painter(painter), m_k(dotsPerMm), m_printed(printed)
    {
    }
    void paint(const PageModel& model, int page);

private:
    void paintItem(const PageItem& it);
    struct Font {
        ReportFont spec;
        QFont font;       // for the device
        qreal leading;    // between lines, as QPainter::drawText leaves it
    };
    const Font& font(const ReportFont& f);

    QPainter& m_painter;
    double m_k;
    PdfGlyphTexts* m_printed;
    QList<Font> m_fonts;
};

const PagePainter::Font& PagePainter::font(const ReportFont& f)
{
    for (const Font& made : std::as_const(m_fonts))
        if (made.spec.family == f.family && made.spec.size == f.size && made.spec.bold == f.bold
            && made.spec.italic == f.italic && made.spec.underline == f.underline)
            return made;
    const QFont font(reportFont(f), m_painter.device());
    m_fonts.append({f, font, QFontMetricsF(font, m_painter.device()).leading()});
    return m_fonts.last();
}

void PagePainter::paintItem(const PageItem& it)
{
    QPainter& painter = m_painter;
    const double k = m_k;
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
    // Draw in grid dots, where the font has its size.
    const double grid = kReportFontDpi / 25.4;
    painter.scale(k / grid, k / grid);
    painter.setPen(Qt::black);
    const Font& f = font(it.font);
    // The clip, when the text needs one: the item's box and a device dot
    // above and below.
    const double dot = grid / k;
    drawText(painter, toDevice(it.textRect(), grid), toDevice(it.rect, grid).adjusted(0, -dot, 0, dot), flags,
             it.printed(), f.font, f.leading, m_printed);
    painter.restore();
}

void PagePainter::paint(const PageModel& model, int page)
{
    if (page < 0 || page >= model.pageCount())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& it : model.pages.at(page).items)
        paintItem(it);
    m_painter.restore();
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
    PagePainter(painter, dotsPerMm).paint(model, page);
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
    PdfGlyphTexts printed;
    PagePainter pages(painter, k, &printed);
    for (int i = 0; i < model.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        pages.paint(model, i);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("写入文件 %1 失败").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return mendPdfCharacters(path, printed, error);
}

bool printReport(const PageModel& model, QPrinter* printer, QString* error)
{
    // The painter's origin at the paper's corner, as on every other device.
    // A page layout brings its own mode to the printer, so the full page is
    // the layout's mode.
    QPageLayout page = model.pageLayout;
    page.setMode(QPageLayout::FullPageMode);
    printer->setPageLayout(page);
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
    // Printed to a PDF file: its text reads back as printed too.
    const bool toPdf = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    PdfGlyphTexts printed;
    PagePainter pages(painter, k, toPdf ? &printed : nullptr);
    bool first = true;
    for (int p = from; p <= to; ++p) {
        if (!first)
            printer->newPage();
        first = false;
        pages.paint(model, p - 1);
    }
    if (!painter.end())
        return false;
    return !toPdf || mendPdfCharacters(printer->outputFileName(), printed, error);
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
