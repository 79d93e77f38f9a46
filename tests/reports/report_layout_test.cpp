// Reading layouts: the shipped layouts, the column shorthand, the contract
// list of (dataset, field) and the refusal of broken layout files.
#include "reports/report_layout.h"
#include "reports/text_fit.h"
#include <gtest/gtest.h>

using namespace lc;

namespace {

// The fragment is pasted between a comma and the closing brace of an object that already has a
// name and a caption. Each case below can then differ from a valid layout only by its body. The
// body must start with a key and must not end with a comma.
QByteArray minimal(const QByteArray& body)
{
    return "{ \"name\": \"T\", \"caption\": \"c\", " + body + " }";
}

} // namespace

TEST(ReportLayout, EveryShippedLayoutLoadsUnderItsName)
{
    // Every name that availableLayouts returns must load under that same name, with a caption and
    // at least one dataset. An unknown name must throw ReportError.
    const QStringList names = ReportLayout::availableLayouts();
    EXPECT_TRUE(names.contains(QStringLiteral("TfrmRDOutstock")));
    EXPECT_TRUE(names.contains(QStringLiteral("TfrmRGoodsprint")));
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const ReportLayout l = ReportLayout::load(n);
        EXPECT_EQ(l.name, n);
        EXPECT_FALSE(l.caption.isEmpty());
        EXPECT_FALSE(l.datasetNames().isEmpty());
    }
    EXPECT_THROW(ReportLayout::load(QStringLiteral("TfrmRNoSuchReport")), ReportError);
}

// A layout's own captions (headings, column titles, copy marks) print at
// their own size: each box holds its text on the lines the box has room for.
TEST(ReportLayout, EveryFixedCaptionFitsItsBoxAtItsOwnSize)
{
    for (const QString& n : ReportLayout::availableLayouts()) {
        const ReportLayout l = ReportLayout::load(n);
        // Labels come from the background and from every band, so captions in column headers,
        // details and summaries are all checked.
        QList<ReportItem> items = l.background;
        for (const ReportBand& b : l.bands)
            items << b.items;
        for (const ReportItem& it : items) {
            // Only non-empty labels are fixed captions. Fields, counters and sums take their text
            // from data and are skipped.
            if (it.type != ReportItemType::Label || it.text.isEmpty())
                continue;
            SCOPED_TRACE((n + QLatin1Char(' ') + it.text).toStdString());
            PageItem placed;
            placed.rect = it.rect;
            placed.text = it.text;
            placed.font = it.font;
            placed.wrap = it.wrap;
            placed.frame = it.frame;
            // The caption passes only if fitting leaves the font size as the layout gave it and
            // does not end the text with kReportEllipsis.
            fitReportText(placed);
            EXPECT_EQ(placed.font.size, it.font.size);
            EXPECT_FALSE(placed.text.endsWith(kReportEllipsis));
        }
    }
}

TEST(ReportLayout, PaperSizesAndOrientation)
{
    struct Case {
        const char* name;
        QSizeF paper;   // oriented, mm
        QMarginsF margins;
    };
    // Sizes are as the paper is turned: the stock-out form is 225.4 mm wide by 98.4 mm high, and
    // the goods list is 297 by 210. The 0.2 mm tolerance covers unit conversion of the paper,
    // while the margins must match exactly.
    const Case cases[] = {
        {"TfrmRDOutstock", QSizeF(225.4, 98.4), QMarginsF(6, 5, 2, 5)},
        {"TfrmRGoodsprint", QSizeF(297, 210), QMarginsF(5, 10, 5, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPageLayout p = ReportLayout::load(QLatin1String(c.name)).pageLayout();
        const QRectF full = p.fullRect(QPageLayout::Millimeter);
        EXPECT_NEAR(full.width(), c.paper.width(), 0.2);
        EXPECT_NEAR(full.height(), c.paper.height(), 0.2);
        EXPECT_EQ(p.margins(QPageLayout::Millimeter), c.margins);
    }
    // A size given by name alone takes that paper's standard dimensions. Quarto is expected 215 mm
    // wide and 275 mm high, upright with no orientation key.
    const ReportLayout quarto = ReportLayout::fromJson(minimal("\"page\": { \"size\": \"Quarto\" }"));
    EXPECT_NEAR(quarto.pageLayout().fullRect(QPageLayout::Millimeter).width(), 215, 0.2);
    EXPECT_NEAR(quarto.pageLayout().fullRect(QPageLayout::Millimeter).height(), 275, 0.2);
}

TEST(ReportLayout, ColumnShorthandMakesHeaderCellAndTotal)
{
    // Column x positions add up from the left offset. The third column starts at 4 + 10 + 20 = 34
    // mm, and its header cell takes the column header band's height of 8.
    const ReportLayout l = ReportLayout::fromJson(R"({
      "name": "T", "dataset": "frmA.Q_A",
      "bands": { "columnHeader": { "height": 8 }, "detail": { "height": 6 }, "summary": { "height": 7 } },
      "columns": { "left": 4, "boxed": true, "list": [
        { "title": "序号", "width": 10, "counter": true },
        { "title": "数量", "width": 20, "field": "qty", "sum": true },
        { "title": "日期", "width": 25, "field": "d", "dataset": "frmA.T_H", "key": "no", "masterKey": "hno" },
        { "title": "备注", "width": 30 } ] } })");
    const ReportBand* header = l.band(ReportBandType::ColumnHeader);
    const ReportBand* detail = l.band(ReportBandType::Detail);
    const ReportBand* summary = l.band(ReportBandType::Summary);
    ASSERT_TRUE(header && detail && summary);
    ASSERT_EQ(header->items.size(), 4);
    ASSERT_EQ(detail->items.size(), 4);
    ASSERT_EQ(summary->items.size(), 1);
    EXPECT_EQ(header->items[2].text, QStringLiteral("日期"));
    EXPECT_EQ(header->items[2].rect, QRectF(34, 0, 25, 8));
    EXPECT_EQ(detail->items[0].type, ReportItemType::RowCounter);
    EXPECT_EQ(detail->items[1].type, ReportItemType::Field);
    EXPECT_EQ(detail->items[1].id, QStringLiteral("qty"));   // fields are addressed by field name
    EXPECT_EQ(detail->items[1].dataset, QStringLiteral("frmA.Q_A"));
    // A column with neither field nor counter becomes an empty label ruled on all four sides.
    EXPECT_EQ(detail->items[3].type, ReportItemType::Label); // a ruled empty column
    EXPECT_EQ(detail->items[3].frame, QStringLiteral("ltrb"));
    EXPECT_EQ(summary->items[0].type, ReportItemType::Sum);
    EXPECT_TRUE(summary->items[0].id.isEmpty());             // switching the field off leaves the total
    // The total sits under its own column: x is 4 + 10 = 14 and width is 20. Its height of 6
    // matches the detail band, not the summary band's 7.
    EXPECT_EQ(summary->items[0].rect, QRectF(14, 0, 20, 6));

    // The pairs are compared as an ordered list. The order is: qty from the detail dataset, the
    // third column's field d and key no from its own dataset, then its masterKey hno from the
    // detail dataset. The counter and the empty column add nothing, and datasetNames lists each
    // dataset once.
    const QList<DatasetFieldRef> refs = l.datasetFieldRefs();
    const QList<DatasetFieldRef> expected = {
        {QStringLiteral("frmA.Q_A"), QStringLiteral("qty")},
        {QStringLiteral("frmA.T_H"), QStringLiteral("d")},
        {QStringLiteral("frmA.T_H"), QStringLiteral("no")},
        {QStringLiteral("frmA.Q_A"), QStringLiteral("hno")},
    };
    EXPECT_EQ(refs, expected);
    EXPECT_EQ(l.datasetNames(), (QStringList{QStringLiteral("frmA.Q_A"), QStringLiteral("frmA.T_H")}));
}

TEST(ReportLayout, StockOutFormNamesTheOpenersHeaderAndLines)
{
    const QList<DatasetFieldRef> refs = ReportLayout::load(QStringLiteral("TfrmRDOutstock")).datasetFieldRefs();
    // These six pairs match the datasets and the looked-up goodsnamecn that the fixture's
    // stockOutWindow builds. The size check below rules out extra or repeated pairs.
    for (const auto& [ds, field] : std::initializer_list<std::pair<const char*, const char*>>{
             {"frmOutStock.T_OutStock", "ckgo_no"},
             {"frmOutStock.T_OutStock", "ckgo_yaohuodanwei"},
             {"frmOutStock.T_OutStock", "ckgo_date"},
             {"frmOutStock.Q_GoodsInfo", "goin_no"},
             {"frmOutStock.Q_GoodsInfo", "goodsnamecn"},
             {"frmOutStock.Q_GoodsInfo", "goin_goodsnum"}})
        EXPECT_TRUE(refs.contains(DatasetFieldRef{QLatin1String(ds), QLatin1String(field)})) << ds << "." << field;
    EXPECT_EQ(refs.size(), 6);
}

TEST(ReportLayout, BrokenLayoutsAreRefusedWithAReason)
{
    // Each case breaks one rule of the format. Among them, an unknown key such as txt is refused,
    // Letter is not an accepted paper, and items need w and h.
    const struct {
        const char* what;
        QByteArray json;
    } cases[] = {
        {"not JSON", "{ \"name\": "},
        {"no name", "{ \"caption\": \"x\" }"},
        {"unknown paper", minimal("\"page\": { \"size\": \"Letter\" }")},
        {"margins not four", minimal("\"page\": { \"margins\": [1, 2] }")},
        {"unknown band", minimal("\"dataset\": \"f.Q\", \"bands\": { \"groupHeader\": { \"height\": 5 } }")},
        {"band without height", minimal("\"dataset\": \"f.Q\", \"bands\": { \"detail\": { } }")},
        {"detail without dataset", minimal("\"bands\": { \"detail\": { \"height\": 5 } }")},
        {"unknown item type", minimal("\"background\": [ { \"type\": \"barcode\", \"w\": 1, \"h\": 1 } ]")},
        {"misspelt item key", minimal("\"background\": [ { \"type\": \"label\", \"txt\": \"a\", \"w\": 1, \"h\": 1 } ]")},
        {"field without dataset", minimal("\"background\": [ { \"type\": \"field\", \"field\": \"a\", \"w\": 1, \"h\": 1 } ]")},
        {"dataset without window", minimal("\"background\": [ { \"type\": \"field\", \"dataset\": \"Q_A\", \"field\": \"a\", \"w\": 1, \"h\": 1 } ]")},
        {"key without masterKey", minimal("\"dataset\": \"f.Q\", \"background\": [ { \"type\": \"field\", \"field\": \"a\", \"key\": \"k\", \"w\": 1, \"h\": 1 } ]")},
        {"label of no size", minimal("\"background\": [ { \"type\": \"label\", \"text\": \"a\" } ]")},
        {"bad frame", minimal("\"background\": [ { \"type\": \"label\", \"frame\": \"lx\", \"w\": 1, \"h\": 1 } ]")},
        {"sum of an empty column", minimal("\"dataset\": \"f.Q\", \"bands\": { \"columnHeader\": { \"height\": 5 }, \"detail\": { \"height\": 5 }, \"summary\": { \"height\": 5 } }, \"columns\": { \"list\": [ { \"title\": \"a\", \"width\": 5, \"sum\": true } ] }")},
        {"columns without bands", minimal("\"dataset\": \"f.Q\", \"columns\": { \"list\": [ { \"title\": \"a\", \"width\": 5 } ] }")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that parses is recorded as a failure. An exception of another type escapes the
        // catch and fails the test.
        try {
            ReportLayout::fromJson(c.json, QStringLiteral("Test"));
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            // Every refusal must carry the fixed prefix, so the user sees a reason and not a bare
            // parse error.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("报表格式"))) << e.message().toStdString();
        }
    }
}
