#include "reports/text_fit.h"
#include "reports/report_renderer.h"
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace lc {

namespace {

constexpr double kPxPerMm = kReportFontDpi / 25.4;
// Allowance for rounding.
constexpr double kSlack = 0.05; // mm
constexpr double kSizeStep = 0.1; // pt
constexpr double kSmallestSize = 1.0; // pt

ReportFont sized(ReportFont f, double size)
{
    f.size = size;
    return f;
}

QFontMetricsF metrics(const ReportFont& f)
{
    return QFontMetricsF(reportFont(f));
}

// A printed line: its text and where it starts in the item's text.
struct Line {
    QString text;
    int start = 0;
};

// The lines `text` breaks into at `width` mm (Unicode line breaking: between
// Chinese characters, at spaces, inside a word only when it alone is too
// wide); "\n" always breaks. Spaces at a break are not printed.
QList<Line> breakLines(const QString& text, const ReportFont& f, double width)
{
    QList<Line> out;
    const QFont font = reportFont(f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int offset = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty())
            out << Line{QString(), offset};
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && !paragraph.isEmpty();
             line = layout.createLine()) {
            line.setLineWidth(width * kPxPerMm);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            out << Line{part, offset + line.textStart()};
        }
        layout.endLayout();
        offset += int(paragraph.size()) + 1;
    }
    return out;
}

QStringList texts(const QList<Line>& lines)
{
    QStringList out;
    for (const Line& l : lines)
        out << l.text;
    return out;
}

bool fitsWide(const QString& text, const ReportFont& f, double width)
{
    return reportTextWidth(text, f) <= width + kSlack;
}

bool fitsTall(qsizetype lines, const ReportFont& f, double height)
{
    return double(lines) * reportLineSpacing(f) <= height + kSlack;
}

// The largest size (in steps of 0.1 pt, from `f.size` down to `floor`) at
// which every line of `text` fits `width`; 0 when none does.
double largestFittingSize(const QString& text, const ReportFont& f, double width, double floor)
{
    const double full = reportTextWidth(text, f);
    if (full <= width + kSlack)
        return f.size;
    double size = std::floor(f.size * width / full / kSizeStep) * kSizeStep;
    size = qMin(size, f.size - kSizeStep);
    for (; size >= floor - 1e-9; size -= kSizeStep)
        if (fitsWide(text, sized(f, size), width))
            return size;
    return 0;
}

// Breaks the text at the largest size from `from` down to `floor` at which
// its lines fit the box; false when even `floor` does not.
bool wrapInto(PageItem& it, double from, double floor, double width, double height)
{
    const bool paragraphs = it.text.contains(QLatin1Char('\n'));
    for (double size = from; size >= floor - 1e-9; size -= 0.25) {
        const ReportFont f = sized(it.font, size);
        const QStringList lines = texts(breakLines(it.text, f, width));
        if (lines.size() < 2 && !paragraphs)
            return false; // it fits on one line, or cannot break at all
        if (!fitsTall(lines.size(), f, height) || !fitsWide(lines.join(QLatin1Char('\n')), f, width))
            continue;
        it.lines = lines;
        it.font.size = size;
        return true;
    }
    return false;
}

// At the floor size: as many whole lines as the box holds, the last one
// ending in the shortening mark.
void shorten(PageItem& it, double floor, double width, double height)
{
    const ReportFont f = sized(it.font, floor);
    const int room = qMax(1, int(std::floor((height + kSlack) / reportLineSpacing(f))));
    const QList<Line> lines = breakLines(it.text, f, width);
    const int lastStart = lines.value(room - 1).start;
    const QString rest = it.text.mid(lastStart).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetricsF fm = metrics(f);
    QString last = fm.elidedText(rest + kReportEllipsis, Qt::ElideRight, width * kPxPerMm);
    if (!last.endsWith(kReportEllipsis)) {
        // The mark itself did not fit: leave characters out for it.
        last = rest;
        while (!last.isEmpty() && !fitsWide(last + kReportEllipsis, f, width))
            last.chop(1);
        last += kReportEllipsis;
    }
    it.text = it.text.left(lastStart) + last;
    it.lines = room > 1 ? texts(lines.mid(0, room - 1)) << last : QStringList();
    it.font.size = floor;
}

} // namespace

double reportTextWidth(const QString& text, const ReportFont& font)
{
    const QFontMetricsF fm = metrics(font);
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest / kPxPerMm;
}

double reportLineSpacing(const ReportFont& font)
{
    return metrics(font).lineSpacing() / kPxPerMm;
}

void fitReportText(PageItem& it)
{
    if (it.layoutSize <= 0)
        it.layoutSize = it.font.size;
    if (!it.isText() || it.text.isEmpty())
        return;
    const QRectF box = it.textRect();
    const double width = box.width();
    const double height = box.height();
    const double size = it.font.size;

    if (it.figure) {
        const double fitting = largestFittingSize(it.text, it.font, width, kSmallestSize);
        it.font.size = fitting > 0 ? fitting : kSmallestSize;
        return;
    }

    const bool oneLine = !it.text.contains(QLatin1Char('\n'));
    if (oneLine && fitsWide(it.text, it.font, width))
        return;
    // A box meant for several lines breaks them at its own size first.
    if (it.wrap && wrapInto(it, size, size, width, height))
        return;
    const double floor = std::floor(size * kReportTextFloor / kSizeStep) * kSizeStep;
    if (oneLine) {
        const double fitting = largestFittingSize(it.text, it.font, width, floor);
        if (fitting > 0) {
            it.font.size = fitting;
            return;
        }
    } else if (fitsWide(it.text, it.font, width) && fitsTall(it.text.count(QLatin1Char('\n')) + 1, it.font, height)) {
        return;
    }
    if (wrapInto(it, size, floor, width, height))
        return;
    shorten(it, floor, width, height);
}

} // namespace lc
