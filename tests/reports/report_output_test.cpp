// Output of the pages: PDF files (page count and paper size), pictures with
// Chinese text, and the modal preview driven as a user would.
#include "report_fixture.h"
#include "temporary_home.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_window.h"
#include "ui/dialogs.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lc;
using rtest::ReportDbTest;

namespace {

// Holds what readPdf found: the number of page objects, and the width and height of each MediaBox
// in the order they appear.
struct PdfFacts {
    int pages = 0;
    QList<QSizeF> mediaBoxes;   // points
};

// Page objects and their media boxes, read from the file's uncompressed
// object dictionaries.
PdfFacts readPdf(const QString& path)
{
    QFile f(path);
    // An unreadable file gives zero pages and no boxes, so the count and size checks fail instead
    // of crashing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so binary streams cannot break the decoding and the
    // ASCII dictionary keys stay searchable.
    const QString text = QString::fromLatin1(f.readAll());
    PdfFacts facts;
    // The lookahead excludes /Type /Pages, the page tree, and longer names, so only leaf page
    // objects count.
    facts.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A MediaBox lists lower-left x and y, then upper-right x and y. The width is the third
        // value minus the first, and the height is the fourth minus the second.
        facts.mediaBoxes << QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                   m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    return facts;
}

double points(double mm)
{
    // 72 points per inch over 25.4 mm per inch: 297 mm gives 841.89 points and 210 mm gives
    // 595.28.
    return mm * 72.0 / 25.4;
}

} // namespace

TEST_F(ReportDbTest, PdfHasOnePagePerModelPageOnTheLayoutsPaper)
{
    // Sixty goods and ten stock-out lines must spill onto a second page on both layouts, as the
    // ASSERT_GE below requires, so that multi-page output is tested.
    addGoods(60);
    QList<QPair<QString, double>> lines;
    for (int i = 1; i <= 10; ++i)
        lines << qMakePair(QStringLiteral("HP%1").arg(i, 4, 10, QLatin1Char('0')), double(i));
    addStockOut(QString(), QStringLiteral("000001"), QStringLiteral("包装车间"), QDateTime::currentDateTime(), lines);
    auto goods = goodsWindow();
    auto stockOut = stockOutWindow(QStringLiteral("frmOutStock"), QString(), QStringLiteral("000001"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* layout;
        QWidget* owner;
        QSizeF paperMm;  // oriented
    };
    const Case cases[] = {
        {"TfrmRGoodsprint", goods.get(), QSizeF(297, 210)},
        {"TfrmRDOutstock", stockOut.get(), QSizeF(225.4, 98.4)},
    };
    // Each PDF must have exactly as many page objects as the page model. Every media box must
    // match the layout's paper within one point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ReportWindow rep(QLatin1String(c.layout), c.owner);
        const int pages = rep.pageModel().pageCount();
        ASSERT_GE(pages, 2);
        const QString path = dir.filePath(QLatin1String(c.layout) + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(rep.exportPdf(path, &error)) << error.toStdString();
        const PdfFacts facts = readPdf(path);
        EXPECT_EQ(facts.pages, pages);
        ASSERT_FALSE(facts.mediaBoxes.isEmpty());
        for (const QSizeF& b : facts.mediaBoxes) {
            EXPECT_NEAR(b.width(), points(c.paperMm.width()), 1.0);
            EXPECT_NEAR(b.height(), points(c.paperMm.height()), 1.0);
        }
    }

    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    QString error;
    // Writing into a folder that does not exist must return false and fill in the error text.
    EXPECT_FALSE(rep.exportPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportDbTest, PagesRenderToPicturesWithAChineseFont)
{
    // Every text of the layouts is in a font that has the Chinese glyphs.
    const QFont font = reportFont(ReportFont{});
    // inFontUcs4 tests the glyphs of the resolved font itself. Each of these characters, taken
    // from the layouts' headings and labels, must therefore be in that font.
    const QFontMetrics fm(font);
    for (char32_t c : std::u32string(U"产品信息列表当前第页出库单存根验货人"))
        EXPECT_TRUE(fm.inFontUcs4(c)) << "U+" << std::hex << unsigned(c);

    addGoods(30);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    const PageModel m = rep.pageModel();
    // At 100 dots per inch a 297 by 210 mm page is 297 / 25.4 × 100 ≈ 1169 by 827 pixels.
    const QImage img = renderReportPage(m, 0, 100);
    EXPECT_NEAR(img.width(), 297 / 25.4 * 100, 1);
    EXPECT_NEAR(img.height(), 210 / 25.4 * 100, 1);
    // Ink where the heading is printed, white in the margin.
    auto inkIn = [&](const QRectF& mm) {
        // k turns millimetres into pixels at 100 dpi, about 3.94 per mm. A pixel counts as ink
        // when its grey value is below 128.
        const double k = 100 / 25.4;
        int ink = 0;
        for (int y = int(mm.top() * k); y < int(mm.bottom() * k); ++y)
            for (int x = int(mm.left() * k); x < int(mm.right() * k); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++ink;
        return ink;
    };
    // The heading area, x 110 to 190 mm and y 11 to 22 mm, needs over 100 dark pixels. The
    // leftmost 4.5 mm lies inside the 5 mm left margin and must stay blank.
    EXPECT_GT(inkIn(QRectF(110, 11, 80, 11)), 100);
    EXPECT_EQ(inkIn(QRectF(0, 0, 4.5, 210)), 0);

    QTemporaryDir dir;
    // With SHOT_DIR set the pictures are kept there. Otherwise they go to a folder deleted when
    // the test ends.
    const QString target = rtest::shotDir().isEmpty() ? dir.path() : rtest::shotDir();
    // One path is returned per page, named <layout>_p<N>.png with N counting from 1.
    const QStringList saved = saveReportPages(m, target);
    ASSERT_EQ(saved.size(), m.pageCount());
    EXPECT_TRUE(saved[0].endsWith(QStringLiteral("TfrmRGoodsprint_p1.png")));
    EXPECT_FALSE(QImage(saved[0]).isNull());
}

TEST_F(ReportDbTest, PreviewPagesThroughAndExportsPdf)
{
    addGoods(60);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    const int pages = rep.pageModel().pageCount();
    ASSERT_GE(pages, 2);

    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("产品列表"));   // without the extension
    // Any message the scripted dialogs are given to report becomes a test failure.
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    QString caption;
    QStringList pageTexts;
    // The handler acts as the user. It reads the page label, steps to the next page and then to
    // the last, saves a PDF and closes. It returns UseWindowResult so the window's own result
    // stands. On the last page the next button must be disabled.
    dialogs.answerModal([&](QWidget* w) {
        auto* preview = qobject_cast<ReportPreview*>(w);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(ModalCancel);
        caption = w->windowTitle();
        auto* label = w->findChild<QLabel*>(QStringLiteral("pageLabel"));
        pageTexts << label->text();
        w->findChild<QToolButton*>(QStringLiteral("nextButton"))->click();
        pageTexts << label->text();
        w->findChild<QToolButton*>(QStringLiteral("lastButton"))->click();
        pageTexts << label->text();
        EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("nextButton"))->isEnabled());
        EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("pageView"))->pixmap().isNull());
        if (!rtest::shotDir().isEmpty())
            w->grab().save(rtest::shotDir() + QStringLiteral("/ReportPreview_TfrmRGoodsprint.png"));
        // The file name is queued before the PDF button is clicked, because the click asks for it
        // while this handler is still running. chosen has no extension; the test expects .pdf to
        // be added.
        dialogs.answerFileName(chosen);
        w->findChild<QToolButton*>(QStringLiteral("pdfButton"))->click();
        w->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        return int(ScriptedDialogs::UseWindowResult);
    });
    rep.preview();
    EXPECT_EQ(caption, QStringLiteral("产品打印"));
    EXPECT_EQ(pageTexts, (QStringList{QStringLiteral("第 1 页 / 共 %1 页").arg(pages),
                                      QStringLiteral("第 2 页 / 共 %1 页").arg(pages),
                                      QStringLiteral("第 %1 页 / 共 %1 页").arg(pages)}));
    EXPECT_EQ(readPdf(chosen + QStringLiteral(".pdf")).pages, pages);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(ReportDbTest, PreviewPrintsAndLaysOutAgainAfterPageSetup)
{
    addGoods(60);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    // The page count on the layout's own landscape paper is the baseline that the portrait count
    // must fall below.
    const int landscapePages = rep.pageModel().pageCount();

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    int portraitPages = 0;
    QSizeF portraitPaper;
    QString label;
    dialogs.answerModal([&](QWidget* w) {
        auto* preview = qobject_cast<ReportPreview*>(w);
        if (!preview)
            return int(ModalCancel);
        // Page setup: the user turns the paper to portrait.
        dialogs.answerModal([](QWidget* d) {
            auto* setup = qobject_cast<QPageSetupDialog*>(d);
            EXPECT_NE(setup, nullptr);
            if (setup)
                setup->printer()->setPageOrientation(QPageLayout::Portrait);
            return int(ModalOk);
        });
        w->findChild<QToolButton*>(QStringLiteral("pageSetupButton"))->click();
        // Read right after the click: the model already holds the new layout, and the label is
        // back on page 1 of the new total.
        portraitPages = preview->model().pageCount();
        portraitPaper = preview->model().paperSize();
        label = w->findChild<QLabel*>(QStringLiteral("pageLabel"))->text();
        // Print: the chosen printer writes to a file.
        dialogs.answerModal([&](QWidget* d) {
            auto* print = qobject_cast<QPrintDialog*>(d);
            EXPECT_NE(print, nullptr);
            if (!print)
                return int(ModalCancel);
            // The chosen printer is redirected to a PDF file so the printed pages can be counted
            // and measured.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printed);
            return int(ModalOk);
        });
        w->findChild<QToolButton*>(QStringLiteral("printButton"))->click();
        return int(ModalOk);
    });
    rep.preview();
    EXPECT_NEAR(portraitPaper.width(), 210, 0.5);
    EXPECT_NEAR(portraitPaper.height(), 297, 0.5);
    EXPECT_GT(portraitPages, 0);
    EXPECT_LT(portraitPages, landscapePages);   // more rows fit on a tall page
    EXPECT_EQ(label, QStringLiteral("第 1 页 / 共 %1 页").arg(portraitPages));
    const PdfFacts facts = readPdf(printed);
    EXPECT_EQ(facts.pages, portraitPages);
    for (const QSizeF& b : facts.mediaBoxes) {
        EXPECT_NEAR(b.width(), points(210), 1.0);
        EXPECT_NEAR(b.height(), points(297), 1.0);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
}

// Printing to a file proposes a file named after the report in the user's
// documents folder, or in the home folder where there is none; never in the
// folder the program was started in.
TEST_F(ReportDbTest, PrintToFileStartsInTheDocumentsFolder)
{
    // When a printer is installed, QPrinter does not default to PDF output, and there would be no
    // file name to compare.
    if (QPrinter().outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "a printer is installed: the print dialog starts on it, not on a file";
    addGoods(3);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    const lctest::TemporaryHome home;
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    // The first pass has no documents folder, so the home folder is expected. The second pass
    // creates one and expects it to be used. Both expect the report's caption with .pdf added as
    // the file name.
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments);
        const QString folder = withDocuments ? home.makeDocuments() : home.path();
        QString proposed;
        dialogs.answerModal([&](QWidget* w) {
            // Cancelling prints nothing. The handler only reads the file name the preview put on
            // the printer before opening the dialog.
            dialogs.answerModal([&](QWidget* d) {
                if (auto* print = qobject_cast<QPrintDialog*>(d))
                    proposed = print->printer()->outputFileName();
                return int(ModalCancel);
            });
            w->findChild<QToolButton*>(QStringLiteral("printButton"))->click();
            return int(ModalCancel);
        });
        rep.preview();
        EXPECT_EQ(proposed, QDir(folder).filePath(QStringLiteral("产品打印.pdf")));
    }
}

// The preview opens at page width: its first picture already spans the
// visible area of the window as it is shown, not the area before layout.
TEST_F(ReportDbTest, PreviewOpensAtPageWidth)
{
    addGoods(5);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    int pictureWidth = 0;
    int areaWidth = 0;
    QString zoom;
    dialogs.answerModal([&](QWidget* w) {
        // Processing events lets the shown window finish its layout and any queued zoom, so the
        // picture is measured as it is displayed.
        QApplication::processEvents();
        zoom = w->findChild<QComboBox*>(QStringLiteral("zoomBox"))->currentText();
        const QPixmap page = w->findChild<QLabel*>(QStringLiteral("pageView"))->pixmap();
        // Dividing by the device pixel ratio gives the width in the same logical pixels as the
        // viewport.
        pictureWidth = qRound(page.width() / page.devicePixelRatio());
        areaWidth = w->findChild<QScrollArea*>()->viewport()->width();
        return int(ModalCancel);
    });
    rep.preview();
    EXPECT_EQ(zoom, QStringLiteral("页宽"));
    // A viewport over 600 pixels wide keeps the width comparison meaningful. The picture must then
    // be the viewport width less 24, give or take 3.
    ASSERT_GT(areaWidth, 600);
    EXPECT_NEAR(pictureWidth, areaWidth - 24, 3);
}

// A layout's own paper (named by the layout, not by Qt) stays when the page
// setup is confirmed without choosing another paper; it would otherwise come
// back as Letter.
TEST_F(ReportDbTest, PageSetupKeepsTheLayoutsOwnPaper)
{
    addGoods(5);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    // A 98.4 by 225.4 mm custom paper turned to landscape replaces the layout's own paper for this
    // report.
    const QPageSize env9(QSizeF(98.4, 225.4), QPageSize::Millimeter, QStringLiteral("Env9"), QPageSize::ExactMatch);
    rep.setPageLayout(QPageLayout(env9, QPageLayout::Landscape, QMarginsF(5, 5, 6, 2), QPageLayout::Millimeter));
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    QSizeF paper;
    dialogs.answerModal([&](QWidget* w) {
        auto* preview = qobject_cast<ReportPreview*>(w);
        if (!preview)
            return int(ModalCancel);
        dialogs.answerModal([](QWidget* d) {
            // The user confirms what the dialog shows; Qt applies the dialog
            // to the printer when its own exec() ends accepted.
            auto* setup = qobject_cast<QPageSetupDialog*>(d);
            EXPECT_NE(setup, nullptr);
            if (!setup)
                return int(ModalCancel);
            // The accept is queued so that it runs inside setup->exec(). Qt then applies the
            // dialog to the printer exactly as for a real confirmation.
            QTimer::singleShot(0, setup, &QDialog::accept);
            return setup->exec() == QDialog::Accepted ? int(ModalOk) : int(ModalCancel);
        });
        w->findChild<QToolButton*>(QStringLiteral("pageSetupButton"))->click();
        paper = preview->model().paperSize();
        return int(ModalCancel);
    });
    rep.preview();
    EXPECT_NEAR(paper.width(), 225.4, 0.1);   // landscape
    EXPECT_NEAR(paper.height(), 98.4, 0.1);
}

// A paper chosen in the print dialog holds for that print: the report is
// laid out and printed on it, while the preview keeps the layout's paper.
TEST_F(ReportDbTest, PaperChosenInThePrintDialogHoldsForThatPrint)
{
    addGoods(60);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get()); // A4 landscape
    // Only the size changes. Orientation and margins stay as the layout gives them, so A5 is
    // expected landscape.
    QPageLayout a5 = rep.pageLayout();
    a5.setPageSize(QPageSize(QPageSize::A5));
    // A5 holds fewer rows than A4, so it must need more pages. The PDF's page count then shows
    // which paper was used for printing.
    const int a5Pages = rep.pageModel(a5).pageCount();
    ASSERT_GT(a5Pages, rep.pageModel().pageCount());

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    QSizeF previewPaper;
    dialogs.answerModal([&](QWidget* w) {
        auto* preview = qobject_cast<ReportPreview*>(w);
        if (!preview)
            return int(ModalCancel);
        dialogs.answerModal([&](QWidget* d) {
            auto* print = qobject_cast<QPrintDialog*>(d);
            if (!print)
                return int(ModalCancel);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printed);
            print->printer()->setPageSize(QPageSize(QPageSize::A5));
            return int(ModalOk);
        });
        w->findChild<QToolButton*>(QStringLiteral("printButton"))->click();
        // Read after printing, the preview's model must still be on the layout's paper.
        previewPaper = preview->model().paperSize();
        return int(ModalOk);
    });
    rep.preview();
    const PdfFacts facts = readPdf(printed);
    EXPECT_EQ(facts.pages, a5Pages);
    ASSERT_FALSE(facts.mediaBoxes.isEmpty());
    for (const QSizeF& b : facts.mediaBoxes) {
        EXPECT_NEAR(b.width(), points(210), 1.0);  // A5 landscape
        EXPECT_NEAR(b.height(), points(148), 1.0);
    }
    // The preview stays 297 mm wide even though the print came out on A5.
    EXPECT_NEAR(previewPaper.width(), 297, 0.5);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
}
