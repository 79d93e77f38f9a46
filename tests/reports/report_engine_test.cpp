// Laying out reports over real datasets: pagination, headers and footers on
// every page, the row counter, totals, switched-off items, the opener's
// datasets, and reading without moving the opener's cursor.
#include "report_fixture.h"
#include "reports/report_engine.h"
#include "reports/report_window.h"
#include "ui/dialogs.h"
#include <gtest/gtest.h>

using namespace lc;
using rtest::ReportDbTest;

namespace {

// A fixed print time keeps the printed dates predictable: the goods list shows its date, and the
// stock-out header shows it without seconds, as "2024-03-05 14:30".
const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(14, 30, 9));

// The column header texts of TfrmRGoodsprint, with the inner spaces the layout prints; the list
// tests expect exactly these eight on every page.
const QStringList kGoodsHeadings = {
    QStringLiteral("序 号"), QStringLiteral("货    号"), QStringLiteral("名  称"), QStringLiteral("规 格"),
    QStringLiteral("颜 色"), QStringLiteral("单 位"), QStringLiteral("库    存"), QStringLiteral("说 明")};

// A list layout with a total in the summary and the same total in the page
// header and the background (both must show the grand total on every page).
ReportLayout totalsLayout()
{
    // The column marked "sum" also puts its total into the summary, so an empty list gives three
    // summary texts: the label, that total and the row counter. The "bgFirst" field lies outside
    // the detail band, so it prints a row of the main dataset that each page chooses, not a row
    // per line.
    return ReportLayout::fromJson(R"({
      "name": "TfrmRTotals", "caption": "合计测试",
      "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
      "dataset": "frmGoods.Q_List",
      "bands": {
        "pageHeader": { "height": 10, "items": [
          { "type": "label", "x": 0, "y": 0, "w": 30, "h": 8, "text": "总库存：" },
          { "type": "sum", "id": "headTotal", "field": "goodsnum", "x": 30, "y": 0, "w": 30, "h": 8 } ] },
        "columnHeader": { "height": 8 },
        "detail": { "height": 8 },
        "summary": { "height": 10, "items": [
          { "type": "label", "x": 0, "y": 0, "w": 30, "h": 8, "text": "合计：" },
          { "type": "rowCounter", "id": "count", "x": 120, "y": 0, "w": 20, "h": 8 } ] },
        "pageFooter": { "height": 8, "items": [
          { "type": "pageNumber", "format": "第 %1 页 共 %2 页", "x": 0, "y": 0, "w": 60, "h": 8 } ] }
      },
      "columns": { "left": 0, "sumTop": 0, "list": [
        { "title": "货号", "width": 40, "field": "ourserial" },
        { "title": "库存", "width": 30, "field": "goodsnum", "sum": true } ] },
      "background": [
        { "type": "sum", "id": "bgTotal", "field": "goodsnum", "x": 150, "y": 5, "w": 40, "h": 6 },
        { "type": "field", "id": "bgFirst", "field": "ourserial", "x": 150, "y": 280, "w": 40, "h": 6 } ]
    })");
}

// Gathers the items with `id` from every page in page order. An empty result means no page printed
// that id, which is how a switched-off column is shown to be absent; a count of 60 means one cell
// per row.
QList<PageItem> allItems(const PageModel& m, const QString& id)
{
    QList<PageItem> out;
    for (const ReportPage& p : m.pages)
        out << p.itemsById(id);
    return out;
}

} // namespace

TEST_F(ReportDbTest, EmptyListStillPrintsTitleHeadersAndSummaryOnOnePage)
{
    // With no goods added, the opener's dataset has no rows, yet the page still carries the title,
    // the date, the headings, the footer and the summary.
    auto goods = goodsWindow();
    ReportWindow list(QStringLiteral("TfrmRGoodsprint"), goods.get());
    list.setPrintTime(kPrintTime);
    const PageModel m = list.pageModel();
    ASSERT_EQ(m.pageCount(), 1);
    const ReportPage& p = m.pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("产品信息列表")));
    EXPECT_TRUE(p.hasText(QStringLiteral("2024-03-05")));
    EXPECT_EQ(p.texts(ReportBandType::ColumnHeader), kGoodsHeadings);
    EXPECT_TRUE(p.itemsOfBand(ReportBandType::Detail).isEmpty());
    EXPECT_EQ(p.texts(ReportBandType::PageFooter), QStringList{QStringLiteral("当前第 1 页")});

    auto owner = goodsWindow();
    ReportWindow totals(totalsLayout(), owner.get());
    // The same empty case through the totals layout: both the column total and the row counter
    // print "0" rather than nothing.
    const PageModel t = totals.pageModel();
    ASSERT_EQ(t.pageCount(), 1);
    EXPECT_EQ(t.pages[0].texts(ReportBandType::Summary),
              (QStringList{QStringLiteral("合计："), QStringLiteral("0"), QStringLiteral("0")}));
    // A field of the main dataset outside the detail band prints nothing when there is no row.
    EXPECT_EQ(t.pages[0].itemsById(QStringLiteral("bgFirst")).value(0).text, QString());
    rtest::savePagesIfAsked(m);
}

TEST_F(ReportDbTest, SixtyGoodsPaginateWithHeadersPageNumbersAndRunningCounter)
{
    // Sixty rows are more than one page holds, so the counter and the serials must carry on across
    // page breaks rather than restart.
    addGoods(60);
    auto goods = goodsWindow();
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    rep.setPrintTime(kPrintTime);
    const PageModel m = rep.pageModel();
    ASSERT_GE(m.pageCount(), 2);
    // The bottom margin of 10 is taken as given here; every bound below is measured from this
    // line.
    const double paperBottom = m.paperSize().height() - 10; // bottom margin

    QStringList counters;
    QStringList numbers;
    for (const ReportPage& p : m.pages) {
        SCOPED_TRACE(p.number);
        EXPECT_EQ(p.texts(ReportBandType::ColumnHeader), kGoodsHeadings);
        EXPECT_EQ(p.texts(ReportBandType::PageFooter),
                  QStringList{QStringLiteral("当前第 %1 页").arg(p.number)});
        // The title only on the first page.
        EXPECT_EQ(p.hasText(QStringLiteral("产品信息列表")), p.number == 1);
        // No detail row runs into the page footer; the footer sits at the bottom.
        const QList<PageItem> footer = p.itemsOfBand(ReportBandType::PageFooter);
        ASSERT_EQ(footer.size(), 1);
        // This expects a footer band 10 high that ends at the margin, with its single item 2 below
        // the band's top.
        EXPECT_NEAR(footer[0].rect.top(), paperBottom - 10 + 2, 1e-6);
        for (const PageItem& it : p.itemsOfBand(ReportBandType::Detail)) {
            // No detail cell may reach below the footer's top; 1e-6 allows for rounding in the
            // layout arithmetic.
            EXPECT_LE(it.rect.bottom(), paperBottom - 10 + 1e-6);
            // Counters and serials are collected in page order, so the comparison below catches a
            // gap, a repeat or a restart at a page break.
            if (it.type == ReportItemType::RowCounter)
                counters << it.text;
            if (it.id == QLatin1String("ourserial"))
                numbers << it.text;
        }
        EXPECT_FALSE(p.rows().isEmpty());
    }
    QStringList expected;
    QStringList expectedNumbers;
    for (int i = 1; i <= 60; ++i) {
        expected << QString::number(i);
        // Serials are zero-padded to four digits: i = 7 gives "HP0007".
        expectedNumbers << QStringLiteral("HP%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(counters, expected);
    EXPECT_EQ(numbers, expectedNumbers);
    // Every page but the last is full: a further row would not have fitted.
    const ReportPage& first = m.pages[0];
    const double lastBottom = first.itemsOfBand(ReportBandType::Detail).last().rect.bottom();
    // 7 is taken here as the height of one more row: the first page's last row plus that row would
    // cross the footer's top, so the page was filled before breaking.
    EXPECT_GT(lastBottom + 7, paperBottom - 10);
    rtest::savePagesIfAsked(m);
}

TEST_F(ReportDbTest, TotalsAreGrandTotalsEverywhereAndCountSwitchedOffFields)
{
    addGoods(60); // stock 1 + 2 + ... + 60 = 1830
    auto goods = goodsWindow();
    ReportWindow rep(totalsLayout(), goods.get());
    // setItemEnabled returns true only for an id the layout knows; the refusal of an unknown id is
    // checked at the end.
    ASSERT_TRUE(rep.setItemEnabled(QStringLiteral("goodsnum"), false));
    const PageModel m = rep.pageModel();
    ASSERT_GE(m.pageCount(), 2);

    EXPECT_TRUE(allItems(m, QStringLiteral("goodsnum")).isEmpty()); // switched off: absent
    // Its heading stays, and so do the other columns.
    EXPECT_EQ(allItems(m, QStringLiteral("ourserial")).size(), 60);
    EXPECT_TRUE(m.pages[0].hasText(QStringLiteral("库存")));
    for (const ReportPage& p : m.pages) {
        SCOPED_TRACE(p.number);
        // Both the page-header sum and the background sum show the grand total of 1830 on every
        // page, the first included, even though the summed column itself is switched off.
        EXPECT_EQ(p.itemsById(QStringLiteral("headTotal")).value(0).text, QStringLiteral("1830"));
        EXPECT_EQ(p.itemsById(QStringLiteral("bgTotal")).value(0).text, QStringLiteral("1830"));
        EXPECT_EQ(p.texts(ReportBandType::PageFooter),
                  QStringList{QStringLiteral("第 %1 页 共 %2 页").arg(p.number).arg(m.pageCount())});
        // Main-dataset fields outside the detail band print the page's first row.
        EXPECT_EQ(p.itemsById(QStringLiteral("bgFirst")).value(0).text,
                  QStringLiteral("HP%1").arg(p.rows().value(0, 59) + 1, 4, 10, QLatin1Char('0')));
    }
    const ReportPage& last = m.pages.last();
    EXPECT_TRUE(last.texts(ReportBandType::Summary).contains(QStringLiteral("1830")));
    // The row counter in the summary counts all 60 rows, not just those of the last page.
    EXPECT_EQ(last.itemsById(QStringLiteral("count")).value(0).text, QStringLiteral("60"));

    // Switching it back on prints it again; an unknown id is refused.
    ASSERT_TRUE(rep.setItemEnabled(QStringLiteral("goodsnum"), true));
    // Switching the item back on needs a fresh pageModel() call, which again prints one cell per
    // row.
    EXPECT_EQ(allItems(rep.pageModel(), QStringLiteral("goodsnum")).size(), 60);
    EXPECT_FALSE(rep.setItemEnabled(QStringLiteral("QRDBText99"), false));
}

TEST_F(ReportDbTest, ReadingRowsNeverMovesTheOpenersCursor)
{
    addGoods(30);
    auto goods = goodsWindow();
    Dataset* q = datasetOf(goods.get(), QStringLiteral("Q_List"));
    // The opener's cursor is placed on a middle row, and afterScroll counts any movement, so a
    // report that walked the dataset itself would show up in recNo, in the count or in the state.
    q->setRecNo(7);
    int scrolls = 0;
    q->afterScroll = [&](Dataset&) { ++scrolls; };
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), goods.get());
    const PageModel m = rep.pageModel();
    int rows = 0;
    for (const ReportPage& p : m.pages)
        rows += int(p.rows().size());
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(q->recNo(), 7);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(q->state(), DatasetState::Browse);
}

TEST_F(ReportDbTest, StockOutFormPrintsTheOpeningWindowsDocument)
{
    addGoods(3);
    const QDateTime made(QDate(2024, 2, 1), QTime(9, 0));
    // Documents with an empty kind belong to the finished-goods window, those with "c" to the
    // materials window; the two "c" documents have different numbers, dates and units, so the
    // report must print only the opener's own.
    addStockOut(QString(), QStringLiteral("000007"), QStringLiteral("成品车间"), made,
                {{QStringLiteral("HP0001"), 5}});
    addStockOut(QStringLiteral("c"), QStringLiteral("000012"), QStringLiteral("装配一组"), made.addDays(3),
                {{QStringLiteral("HP0002"), 4}, {QStringLiteral("HP0003"), 2.5}});
    addStockOut(QStringLiteral("c"), QStringLiteral("000011"), QStringLiteral("装配二组"), made.addDays(1),
                {{QStringLiteral("HP0001"), 9}});
    // The finished-goods window is open too, on its own document.
    auto finished = stockOutWindow(QStringLiteral("frmOutStock"), QString(), QStringLiteral("000007"));
    // Both windows are open at once, each on its own document; the report must take the rows of
    // the window it is opened from.
    auto materials = stockOutWindow(QStringLiteral("frmChuku"), QStringLiteral("c"), QStringLiteral("000012"));

    ReportWindow rep(QStringLiteral("TfrmRDOutstock"), materials.get());
    rep.setPrintTime(kPrintTime);
    const PageModel m = rep.pageModel();
    ASSERT_EQ(m.pageCount(), 1);
    const ReportPage& p = m.pages[0];
    EXPECT_EQ(p.texts(ReportBandType::PageHeader),
              (QStringList{QStringLiteral("出库单"), QStringLiteral("编号"), QStringLiteral("000012"),
                           QStringLiteral("打印时间："), QStringLiteral("2024-03-05 14:30"),
                           QStringLiteral("要货单位："), QStringLiteral("装配一组")}));
    EXPECT_EQ(p.texts(ReportBandType::ColumnHeader),
              (QStringList{QStringLiteral("日 期"), QStringLiteral("品 名及规 格"), QStringLiteral("数 量"),
                           QStringLiteral("备    注")}));
    // Only document 000012's two lines print: its date is `made` plus three days, 2024-02-04, and
    // the fractional quantity prints as "2.5". The remark column is empty for each row.
    EXPECT_EQ(p.texts(ReportBandType::Detail),
              (QStringList{QStringLiteral("2024-02-04"), QStringLiteral("不锈钢螺丝2号"), QStringLiteral("4"),
                           QString(), QStringLiteral("2024-02-04"), QStringLiteral("不锈钢螺丝3号"),
                           QStringLiteral("2.5"), QString()}));
    const QStringList background = p.texts(ReportBandType::Background);
    // These eleven marks are the background texts; the long stock-out test expects exactly eleven
    // on every page.
    for (const char* mark : {"一联白色", "存根", "二联红色", "回单", "三联绿色", "客户", "四联黄色", "仓库", "发货人：",
                             "收货人：", "验货人："})
        EXPECT_TRUE(background.contains(QString::fromUtf8(mark))) << mark;
    // The other window's document number must appear in no band of the page.
    EXPECT_FALSE(p.texts().join(QLatin1Char('|')).contains(QStringLiteral("000007")));
    rtest::savePagesIfAsked(m);

    // The same layout from the finished-goods window prints its document.
    ReportWindow fin(QStringLiteral("TfrmRDOutstock"), finished.get());
    // pages.value(0) yields an empty page if none was made, so the checks below fail instead of
    // indexing out of range.
    const ReportPage f = fin.pageModel().pages.value(0);
    EXPECT_TRUE(f.hasText(QStringLiteral("000007")));
    EXPECT_TRUE(f.hasText(QStringLiteral("成品车间")));
    EXPECT_FALSE(f.hasText(QStringLiteral("000012")));
}

TEST_F(ReportDbTest, LongStockOutRepeatsHeaderAndBackgroundOnEveryPage)
{
    addGoods(25);
    QList<QPair<QString, double>> lines;
    for (int i = 1; i <= 25; ++i)
        lines << qMakePair(QStringLiteral("HP%1").arg(i, 4, 10, QLatin1Char('0')), double(i));
    // Twenty-five lines with quantities 1 to 25 need three pages or more of this form.
    addStockOut(QString(), QStringLiteral("000003"), QStringLiteral("销售部"), QDateTime(QDate(2024, 1, 9), QTime(0, 0)),
                lines);
    auto w = stockOutWindow(QStringLiteral("frmOutStock"), QString(), QStringLiteral("000003"));
    ReportWindow rep(QStringLiteral("TfrmRDOutstock"), w.get());
    const PageModel m = rep.pageModel();
    ASSERT_GE(m.pageCount(), 3);
    int rows = 0;
    const double paperHeight = m.paperSize().height();
    for (const ReportPage& p : m.pages) {
        SCOPED_TRACE(p.number);
        EXPECT_TRUE(p.hasText(QStringLiteral("出库单")));
        EXPECT_TRUE(p.hasText(QStringLiteral("000003")));
        EXPECT_EQ(p.texts(ReportBandType::Background).size(), 11);
        // Background items keep their place on the paper; rows stay above the signature line.
        const QList<PageItem> bg = p.itemsOfBand(ReportBandType::Background);
        // The last background item keeps the same paper position on each page; its top, 86, is the
        // limit the detail rows must stay above.
        EXPECT_EQ(bg.last().rect, QRectF(148, 86, 60, 6));
        for (const PageItem& it : p.itemsOfBand(ReportBandType::Detail))
            EXPECT_LE(it.rect.bottom(), 86 + 1e-6);
        // Nothing on any page may reach below the paper's edge, background included.
        for (const PageItem& it : p.items)
            EXPECT_LE(it.rect.bottom(), paperHeight);
        rows += int(p.rows().size());
    }
    EXPECT_EQ(rows, 25);
    rtest::savePagesIfAsked(m);
}

TEST_F(ReportDbTest, OpenerSetsLabelsAndMemoLines)
{
    addGoods(2);
    auto goods = goodsWindow();
    // The memo starts with one line from the layout; the label starts empty so that only setLabel
    // can fill it.
    ReportLayout layout = ReportLayout::fromJson(R"({
      "name": "TfrmRMemo", "caption": "备注测试", "dataset": "frmGoods.Q_List",
      "bands": { "title": { "height": 40, "items": [
        { "type": "label", "id": "QRLabel33", "x": 0, "y": 0, "w": 80, "h": 6, "text": "" },
        { "type": "memo", "id": "QRMemo1", "x": 0, "y": 8, "w": 80, "h": 30, "lines": ["唛头："] } ] } } })");
    ReportWindow rep(std::move(layout), goods.get());
    EXPECT_TRUE(rep.setLabel(QStringLiteral("QRLabel33"), QStringLiteral("壹佰贰拾叁元整")));
    EXPECT_TRUE(rep.addMemoLine(QStringLiteral("QRMemo1"), QStringLiteral("MADE IN CHINA")));
    EXPECT_TRUE(rep.addMemoLine(QStringLiteral("QRMemo1"), QStringLiteral("第二行")));
    EXPECT_FALSE(rep.setLabel(QStringLiteral("QRLabel99"), QStringLiteral("x")));
    // addMemoLine refuses an item that is not a memo, even when the id exists.
    EXPECT_FALSE(rep.addMemoLine(QStringLiteral("QRLabel33"), QStringLiteral("x"))); // not a memo
    const ReportPage p = rep.pageModel().pages.value(0);
    EXPECT_EQ(p.itemsById(QStringLiteral("QRLabel33")).value(0).text, QStringLiteral("壹佰贰拾叁元整"));
    const PageItem memo = p.itemsById(QStringLiteral("QRMemo1")).value(0);
    // The memo's text is its layout line followed by the added lines in call order, joined by
    // newlines.
    EXPECT_EQ(memo.text, QStringLiteral("唛头：\nMADE IN CHINA\n第二行"));
    EXPECT_TRUE(memo.wrap);
}

TEST_F(ReportDbTest, DatasetsComeFromBindingsBeforeTheOpenersChildren)
{
    addGoods(3);
    // The opener has another name than the layout's "frmGoods", so the dataset can only be found
    // by its component name, Q_List.
    auto goods = goodsWindow(QStringLiteral("frmGoodsbf")); // another window of the same layout
    auto other = std::make_unique<QueryDataset>();
    other->setSql(QStringLiteral("select * from goodsdetail where ourserial = ?"), {QStringLiteral("HP0002")});
    other->open();

    ReportWindow own(QStringLiteral("TfrmRGoodsprint"), goods.get());
    EXPECT_EQ(own.pageModel().pages[0].rows().size(), 3);   // found by component name in the opener

    ReportWindow bound(QStringLiteral("TfrmRGoodsprint"), goods.get());
    // A binding to the full "window.component" name takes precedence over the opener's own
    // dataset: only the one bound row prints.
    bound.bind(QStringLiteral("frmGoods.Q_List"), other.get());
    const ReportPage p = bound.pageModel().pages[0];
    EXPECT_EQ(p.rows().size(), 1);
    EXPECT_TRUE(p.hasText(QStringLiteral("HP0002")));

    ReportWindow byComponent(QStringLiteral("TfrmRGoodsprint"), nullptr);
    // With no opener, a binding to the component name alone is enough to find the dataset.
    byComponent.bind(QStringLiteral("Q_List"), other.get());
    EXPECT_EQ(byComponent.pageModel().pages[0].rows().size(), 1);
}

TEST_F(ReportDbTest, MissingDatasetOrFieldIsReportedNotPrinted)
{
    auto noDatasets = std::make_unique<QWidget>();
    noDatasets->setObjectName(QStringLiteral("frmGoods"));
    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), noDatasets.get());
    // contractProblems names the missing dataset by its layout name, and pageModel then throws
    // ReportError rather than printing an empty page.
    EXPECT_EQ(rep.contractProblems(), QStringList{QStringLiteral("frmGoods.Q_List")});
    try {
        rep.pageModel();
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("找不到数据集 frmGoods.Q_List"))) << e.message().toStdString();
    }

    auto goods = goodsWindow();
    ReportLayout layout = ReportLayout::load(QStringLiteral("TfrmRGoodsprint"));
    // A column the dataset lacks is reported with its full path, dataset name plus field.
    layout.band(ReportBandType::Detail)->items[1].field = QStringLiteral("no_such_column");
    ReportWindow wrong(std::move(layout), goods.get());
    EXPECT_EQ(wrong.contractProblems(), QStringList{QStringLiteral("frmGoods.Q_List.no_such_column")});
    EXPECT_THROW(wrong.pageModel(), ReportError);
    EXPECT_TRUE(ReportWindow(QStringLiteral("TfrmRGoodsprint"), goods.get()).contractProblems().isEmpty());

    // A closed dataset prints as empty.
    datasetOf(goods.get(), QStringLiteral("Q_List"))->close();
    ReportWindow closed(QStringLiteral("TfrmRGoodsprint"), goods.get());
    EXPECT_EQ(closed.pageModel().pageCount(), 1);

    // The preview tells the user instead of opening.
    ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    // `rep` still lacks its dataset, so the preview shows one message with the missing-dataset
    // text instead of opening.
    rep.preview();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("找不到数据集")));
}

// Rows that cannot be read (the table went after the first rows were read)
// are the database's failure: the preview says so in the report's own words
// with the cause beneath, the engine's text in the details, and names no
// dataset or table; a PDF export gives the same reason.
TEST_F(ReportDbTest, UnreadableRowsAreSaidWithTheCauseAndTheEnginesTextInTheDetails)
{
    addGoods(60);
    auto table = std::make_unique<TableDataset>(QStringLiteral("goodsdetail"));
    table->open();
    // The table dataset fetches only part of the rows on open, so the report has to read the rest
    // itself; renaming the table then makes those reads fail.
    ASSERT_LT(table->rowCount(), 60) << "the rows are to be read on by the report";
    db().execute(QStringLiteral("alter table goodsdetail rename to goodsgone"));

    ReportWindow rep(QStringLiteral("TfrmRGoodsprint"), nullptr);
    rep.bind(QStringLiteral("frmGoods.Q_List"), table.get());
    // The expected text is the report's fixed sentence, then on the next line the database's
    // wording for a failure of the Other kind.
    const QString said = QStringLiteral("读取报表数据失败，报表无法生成。\n") + DatabaseError::wording(DatabaseError::Kind::Other);
    {
        ScriptedDialogs dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        rep.preview();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.lastMessage(), said);
        // The engine's own text, which names the table, goes only into the details, never into the
        // message.
        EXPECT_TRUE(dialogs.lastDetails().contains(QStringLiteral("goodsdetail"))) << dialogs.lastDetails().toStdString();
        // The dialog carries the report's caption.
        EXPECT_EQ(dialogs.shown()[0].caption, rep.caption());
    }
    QString error;
    // The PDF export fails with the same text as the preview's message.
    EXPECT_FALSE(rep.exportPdf(QDir::temp().filePath(QStringLiteral("unreadable.pdf")), &error));
    EXPECT_EQ(error, said);
    // The table's old name is put back.
    db().execute(QStringLiteral("alter table goodsgone rename to goodsdetail"));
}

// A company line reads company information: the opener's own T_Company when
// it offers one, else the company table; with no company row it is empty.
TEST_F(ReportDbTest, CompanyLineComesFromCompanyInformation)
{
    const ReportLayout layout = ReportLayout::fromJson(R"({
      "name": "TfrmRCompany", "caption": "公司",
      "bands": { "title": { "height": 10, "items": [
        { "type": "field", "dataset": "frmAny.T_Company", "field": "comp_company", "x": 0, "y": 0, "w": 190, "h": 9 } ] } }
    })");
    // Each call builds a fresh report on the given owner; the company field must raise no contract
    // problem even when the owner has no T_Company.
    auto companyLine = [&](QObject* owner) {
        ReportWindow rep(layout, owner);
        EXPECT_EQ(rep.contractProblems(), QStringList());
        return rep.pageModel().pages.value(0).texts();
    };
    QWidget plain;
    plain.setObjectName(QStringLiteral("frmAny"));
    // With no company row, the line prints as one empty text.
    EXPECT_EQ(companyLine(&plain), QStringList{QString()});

    db().execute(QStringLiteral("insert into company (comp_company) values (?)"),
                 {QStringLiteral("宁波岚川精密机械制造有限公司")});
    EXPECT_EQ(companyLine(&plain), QStringList{QStringLiteral("宁波岚川精密机械制造有限公司")});
    // Without an opener the company table is read as well.
    EXPECT_EQ(companyLine(nullptr), QStringList{QStringLiteral("宁波岚川精密机械制造有限公司")});

    QWidget own;
    // The opener's own T_Company, found as a child by its object name, takes precedence over the
    // company table.
    auto* company = new QueryDataset(&own);
    company->setObjectName(QStringLiteral("T_Company"));
    company->setSql(QStringLiteral("select '分厂' as comp_company"));
    company->open();
    EXPECT_EQ(companyLine(&own), QStringList{QStringLiteral("分厂")});
}
