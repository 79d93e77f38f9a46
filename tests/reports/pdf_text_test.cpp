// The text of a PDF page reads back as the page model printed it: every
// character of digits, Latin and Chinese text, exported and printed to a
// file, read by poppler's pdftotext.
#include "reports/page_model.h"
#include "reports/report_renderer.h"
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lc;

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

// What pdftotext reads from the file in the order it was written (its
// default order leaves out the blanks between Chinese words), each line with
// its runs of blanks made one.
QStringList textOf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext: " << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList lines;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString s = l.simplified();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

} // namespace

TEST(PdfText, EveryCharacterOfThePageReadsBackAsItself)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_FAIL() << "pdftotext is missing (poppler-utils, which scripts/install-deps installs)";
    const PageModel model = samplePage();
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::function<bool(const QString&, QString*)> write;
    } outputs[] = {
        {"exported", [&](const QString& path, QString* error) { return writeReportPdf(model, path, error); }},
        {"printed to a file",
         [&](const QString& path, QString* error) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return printReport(model, &printer, error);
         }},
    };
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        const QString path = dir.filePath(QString::fromUtf8(o.name) + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(o.write(path, &error)) << error.toStdString();
        EXPECT_EQ(textOf(path), printedLines(model.pages.at(0)));
    }
}
