// The fit rule of printed texts, on single items whose boxes are measured
// against the text: a figure shrinks as far as needed; any other text
// shrinks to its floor, then breaks onto further lines, then is shortened.
#include "reports/text_fit.h"
#include <gtest/gtest.h>

using namespace lc;

namespace {

// Builds one page item at (10, 10) with the given box and a 10-point font. A figure becomes a Sum
// item with the figure flag set, and any other text becomes a Field. Each case expects layoutSize
// to stay 10 after fitting, so every case starts from this size.
PageItem item(const QString& text, double width, double height, bool figure = false, bool wrap = false)
{
    PageItem it;
    it.type = figure ? ReportItemType::Sum : ReportItemType::Field;
    it.rect = QRectF(10, 10, width, height);
    it.text = text;
    it.font.size = 10;
    it.figure = figure;
    it.wrap = wrap;
    return it;
}

} // namespace

TEST(ReportTextFit, EachKindOfOverflowGetsItsRemedy)
{
    const QString name = QStringLiteral("宁波市北仑区海丰五金机电设备有限公司");
    const QString amount = QStringLiteral("2614687.5");
    ReportFont tenPt;
    // Box sizes below are fractions of these measurements, so each case lands in the same overflow
    // class whatever the font's metrics are.
    const double nameWidth = reportTextWidth(name, tenPt);
    const double amountWidth = reportTextWidth(amount, tenPt);
    const double line = reportLineSpacing(tenPt);

    enum Outcome { AsIs, Shrunk, Broken, Shortened };
    struct Case {
        const char* what;
        PageItem item;
        Outcome outcome;
        double smallestSize; // the size may not go below this
    };
    // The last column is the floor the size may not pass: 7.5 for text and 1 for figures. Width
    // 0.85 can be reached by shrinking above 7.5. Width 0.6 cannot, so a box 2.1 lines tall breaks
    // the text and a one-line box shortens it. A wrapping box breaks at full size, which is why
    // its floor is 10.
    const Case cases[] = {
        {"text that fits", item(name, nameWidth + 1, line), AsIs, 10},
        {"text a little too wide", item(name, nameWidth * 0.85, line), Shrunk, 7.5},
        {"text too wide, box of two lines", item(name, nameWidth * 0.6, 2.1 * line), Broken, 7.5},
        {"text too wide, box of one line", item(name, nameWidth * 0.6, line), Shortened, 7.5},
        {"text far too wide, box of two lines", item(name, nameWidth * 0.3, 1.5 * line), Shortened, 7.5},
        {"box meant for several lines", item(name, nameWidth * 0.55, 2.1 * line, false, true), Broken, 10},
        {"figure a little too wide", item(amount, amountWidth * 0.9, line, true), Shrunk, 1},
        {"figure far too wide", item(amount, amountWidth * 0.4, line, true), Shrunk, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageItem it = c.item;
        const QString original = it.text;
        fitReportText(it);
        const QRectF box = it.textRect();
        // The 0.05 tolerance covers rounding in the measurements. Height is the count of printed
        // lines times the line spacing at the final size.
        EXPECT_LE(reportTextWidth(it.printed(), it.font), box.width() + 0.05);
        EXPECT_LE(double(it.printed().count(u'\n') + 1) * reportLineSpacing(it.font), box.height() + 0.05);
        EXPECT_GE(it.font.size, c.smallestSize - 1e-9);
        EXPECT_EQ(it.layoutSize, 10);
        switch (c.outcome) {
        case AsIs:
            EXPECT_EQ(it.font.size, 10);
            EXPECT_EQ(it.printed(), original);
            break;
        case Shrunk:
            EXPECT_LT(it.font.size, 10);
            EXPECT_EQ(it.printed(), original);
            break;
        case Broken:
            // Breaking adds and drops no characters, so the lines joined without a separator give
            // back the unchanged text.
            EXPECT_EQ(it.text, original);
            EXPECT_GE(it.lines.size(), 2);
            EXPECT_EQ(it.lines.join(QString()), original);
            break;
        case Shortened:
            // Shortening happens only at the floor. After removing its last character (the
            // ellipsis), the text is a prefix of the original. The printed form, with its line
            // breaks removed, equals that text, so a shortened text may also be broken.
            EXPECT_DOUBLE_EQ(it.font.size, 7.5);
            EXPECT_TRUE(it.text.endsWith(kReportEllipsis));
            EXPECT_TRUE(original.startsWith(it.text.chopped(1)));
            EXPECT_EQ(it.printed().remove(u'\n'), it.text);
            break;
        }
    }
}

// A ruled cell keeps its text off the rulings; the box is measured without them.
TEST(ReportTextFit, RuledCellsLeaveRoomForTheirRulings)
{
    const QString amount = QStringLiteral("125000.25");
    const double width = reportTextWidth(amount, ReportFont{});
    // Half a point of slack lets the open box print at 10. Rulings on all four sides narrow
    // textRect, so the same box forces the figure to shrink while its text stays whole.
    PageItem open = item(amount, width + 0.5, 6, true);
    PageItem ruled = open;
    ruled.frame = QStringLiteral("ltrb");
    fitReportText(open);
    fitReportText(ruled);
    EXPECT_EQ(open.font.size, 10);
    EXPECT_LT(ruled.font.size, 10);
    EXPECT_EQ(ruled.text, amount);
}
