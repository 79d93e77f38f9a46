// The text of a PDF page reads back as the page model printed it: every
// character of digits, Latin and Chinese text, exported and printed to a
// file, read by poppler's pdftotext; and characters the font joins into one
// glyph are drawn as QPainter::drawText draws them.
#include "pdf_tools.h"
#include "reports/page_model.h"
#include "reports/report_renderer.h"
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace lc;
using rtest::textOf;

namespace {

// One page with the kinds of text a report prints: numbers, codes with
// digits, units after decimals, Chinese names, mixed text, in the sizes and
// styles the layouts use.
PageModel samplePage()
{
    PageModel m;
    m.layoutName = QStringLiteral("pdf_text");
    m.caption = QStringLiteral("PDF 文字");
    m.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                               QPageLayout::Millimeter);
    ReportPage page;
    page.number = 1;
    const struct {
        const char* text;
        double size;
        bool bold;
        Qt::Alignment align;
    } texts[] = {
        {"成品出库单", 18, true, Qt::AlignHCenter | Qt::AlignVCenter},
        {"CP001", 10, false, Qt::AlignLeft | Qt::AlignVCenter},
        {"1.5L", 10, false, Qt::AlignRight | Qt::AlignVCenter},
        {"螺丝 M8x20 不锈钢", 10, false, Qt::AlignLeft | Qt::AlignVCenter},
        {"1234567890", 7, false, Qt::AlignRight | Qt::AlignVCenter},
        {"合计：12,345.67 元", 10, true, Qt::AlignLeft | Qt::AlignVCenter},
        {"No. 000123 / 2024-03-05", 8, false, Qt::AlignLeft | Qt::AlignVCenter},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 10, false, Qt::AlignLeft | Qt::AlignVCenter},
        {"第 1 页 共 2 页", 10, false, Qt::AlignHCenter | Qt::AlignVCenter},
        // Characters whose glyph the font shares with a radical or a control.
        {"一二人入八门长 工 大小 山", 10, false, Qt::AlignLeft | Qt::AlignVCenter},
        // Characters the font joins into one glyph.
        {"file flow office affix", 10, false, Qt::AlignLeft | Qt::AlignVCenter},
        {"中文——破折号", 10, true, Qt::AlignLeft | Qt::AlignVCenter},
    };
    double y = 15;
    for (const auto& t : texts) {
        PageItem it;
        it.type = ReportItemType::Label;
        it.text = QString::fromUtf8(t.text);
        it.rect = QRectF(15, y, 180, 10);
        it.font.size = t.size;
        it.font.bold = t.bold;
        it.align = t.align;
        page.items << it;
        y += 14;
    }
    // A text broken over two lines of its box.
    PageItem wrapped;
    wrapped.type = ReportItemType::Field;
    wrapped.text = QStringLiteral("不锈钢内六角螺钉 A2-70 M12×150");
    wrapped.lines = {QStringLiteral("不锈钢内六角螺钉"), QStringLiteral("A2-70 M12×150")};
    wrapped.wrap = true;
    wrapped.rect = QRectF(15, y, 40, 12);
    page.items << wrapped;
    m.pages << page;
    return m;
}

// The lines the page prints, item by item.
QStringList printedLines(const ReportPage& page)
{
    QStringList lines;
    for (const PageItem& it : page.items)
        lines << it.printed().split(QLatin1Char('\n'));
    return lines;
}


// A page of single lines of text, each in regular or bold type.
struct Line {
    QString text;
    bool bold = false;
};
PageModel linesPage(const QList<Line>& lines)
{
    PageModel m;
    m.layoutName = QStringLiteral("pdf_lines");
    m.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                               QPageLayout::Millimeter);
    ReportPage page;
    page.number = 1;
    double y = 15;
    for (const Line& l : lines) {
        PageItem it;
        it.type = ReportItemType::Label;
        it.text = l.text;
        it.rect = QRectF(15, y, 120, 9);
        it.font.size = 12;
        it.font.bold = l.bold;
        page.items << it;
        y += 12;
    }
    m.pages << page;
    return m;
}

// Every object the cross-reference table names stands at its place.
void expectExactCrossReference(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(xref, 0);
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    EXPECT_EQ(pdf.mid(startxref + 10).trimmed().split('\n').value(0).trimmed().toLongLong(), xref);
    const QList<QByteArray> lines = pdf.mid(xref, pdf.indexOf("trailer", xref) - xref).split('\n');
    const QList<QByteArray> head = lines.value(1).split(' ');
    ASSERT_EQ(head.size(), 2);
    const int first = head[0].toInt();
    const int count = head[1].toInt();
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = lines.value(2 + i);
        ASSERT_EQ(entry.size(), 19) << entry.toStdString();   // and the line end: 20 bytes
        if (!entry.trimmed().endsWith('n'))
            continue;
        const qsizetype at = entry.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(at).startsWith(QByteArray::number(first + i) + " 0 obj")) << "object " << first + i;
    }
}

// Writes `model` exported and printed to a file; the paths written.
QStringList writeBoth(const PageModel& model, const QTemporaryDir& dir, const QString& name)
{
    QStringList paths;
    QString error;
    const QString exported = dir.filePath(name + QStringLiteral("_export.pdf"));
    EXPECT_TRUE(writeReportPdf(model, exported, &error)) << error.toStdString();
    paths << exported;
    const QString printed = dir.filePath(name + QStringLiteral("_printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    EXPECT_TRUE(printReport(model, &printer, &error)) << error.toStdString();
    paths << printed;
    return paths;
}

} // namespace

TEST(PdfText, EveryCharacterOfThePageReadsBackAsItself)
{
    if (!rtest::havePoppler())
        GTEST_FAIL() << "pdftotext is missing (poppler-utils, which scripts/install-deps installs)";
    const PageModel model = samplePage();
    QTemporaryDir dir;
    for (const QString& path : writeBoth(model, dir, QStringLiteral("sample"))) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(textOf(path), printedLines(model.pages.at(0)));
        expectExactCrossReference(path);
    }
}

// Characters that share a glyph in a font: where the glyph's own character
// (the lowest the font shows with it, as the file's map gives it) is printed
// in that font, it reads back as itself and the rarer sharer reads back as
// it; where only the sharer is printed in a font, the sharer reads back.
// Each font has its own corrections. A soft hyphen draws nothing.
TEST(PdfText, SharedGlyphsReadBackAsPrintedFontByFont)
{
    if (!rtest::havePoppler())
        GTEST_FAIL() << "pdftotext is missing (poppler-utils, which scripts/install-deps installs)";
    const struct {
        const char* text;
        bool bold;
        const char* readBack;
    } lines[] = {
        {"CP-001", false, "CP-001"},
        {"-5", false, "-5"},
        {"名称\u00AD型号 A\u00AD-B", false, "名称型号 A-B"},
        {"不锈钢螺丝…", false, "不锈钢螺丝…"},
        {"⋯", false, "…"},
        {"约翰·史密斯", false, "约翰·史密斯"},
        {"•", false, "·"},
        {"〜", false, "〜"},
        {"1～5", false, "1〜5"},
        // In bold type the sharers alone: they read back as themselves.
        {"⋯", true, "⋯"},
        {"• 1～5", true, "• 1～5"},
        {"-5", true, "-5"},
    };
    QList<Line> page;
    QStringList expected;
    for (const auto& l : lines) {
        page << Line{QString::fromUtf8(l.text), l.bold};
        expected << QString::fromUtf8(l.readBack);
    }
    QTemporaryDir dir;
    for (const QString& path : writeBoth(linesPage(page), dir, QStringLiteral("shared"))) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(textOf(path), expected);
        expectExactCrossReference(path);
    }
}

// Where the font joins characters into one glyph (fi, fl, ffi, ffl; the
// doubled dashes), the report draws what QPainter::drawText draws: the same
// glyphs at the same places, in regular and bold type.
TEST(PdfText, JoinedCharactersDrawAsQPainterDrawsThem)
{
    const QStringList texts = {QStringLiteral("file flow office affix"), QStringLiteral("中文——破折号"),
                               QStringLiteral("甲――乙"), QStringLiteral("baffle fluffier")};
    const double dpi = 200;
    for (const bool bold : {false, true}) {
        QList<Line> lines;
        for (const QString& t : texts)
            lines << Line{t, bold};
        const PageModel m = linesPage(lines);
        const QImage drawn = renderReportPage(m, 0, dpi);
        QImage expected(drawn.size(), drawn.format());
        expected.setDotsPerMeterX(drawn.dotsPerMeterX());
        expected.setDotsPerMeterY(drawn.dotsPerMeterY());
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            // As the renderer draws: in grid dots, where the font has its size.
            const double k = dpi / 25.4;
            const double grid = kReportFontDpi / 25.4;
            p.scale(k / grid, k / grid);
            p.setPen(Qt::black);
            for (const PageItem& it : m.pages.at(0).items) {
                const QFont font = reportFont(it.font);
                // The font does join these characters.
                QTextLayout layout(it.text, font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                qsizetype glyphs = 0;
                for (const QGlyphRun& run : layout.lineAt(0).glyphRuns())
                    glyphs += run.glyphIndexes().size();
                EXPECT_LT(glyphs, it.text.size()) << it.text.toStdString();
                p.setFont(font);
                const QRectF r = it.textRect();
                p.drawText(QRectF(r.x() * grid, r.y() * grid, r.width() * grid, r.height() * grid), int(it.align), it.text);
            }
        }
        if (const QString shots = qEnvironmentVariable("SHOT_DIR"); !shots.isEmpty()) {
            drawn.save(shots + QStringLiteral("/joined_report_%1.png").arg(bold));
            expected.save(shots + QStringLiteral("/joined_drawText_%1.png").arg(bold));
        }
        EXPECT_EQ(rtest::differingShare(drawn, expected, 0), 0) << (bold ? "bold" : "regular");
    }
}
