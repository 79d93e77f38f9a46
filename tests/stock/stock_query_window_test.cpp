// The stock line query windows through real queries: what each lists with
// nothing ticked, every kind of criterion of the materials stock-in query
// (exact, substring, manner, supplier, dates) with user text that SQL would
// otherwise take for its own, the supplier popup, and the printed list; on
// both drivers.
#include "stock/Formqbchuku.h"
#include "stock/Formqbruku.h"
#include "stock/Formqcchuku.h"
#include "stock/Formqchuku.h"
#include "stock/Formqcruku.h"
#include "stock/Formqruku.h"
#include "reports/report_window.h"
#include "stock_window_fixture.h"
#include "stock/Formchuku.h"
#include "stock/Formchukub.h"
#include "stock/Formoutstock.h"
#include "stock/Formqtruku.h"
#include "stock/Formruku.h"
#include "stock/Formrukub.h"
#include "stock/Formtchuku.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSet>
#include <functional>

namespace {

// Each test builds its rows with goods() and line(), then drives a window through query() and
// reads the grid back with memos(); seed() adds the one colour and one unit that every goods row
// points at.
class StockQueryWindowTest : public StockWindowFixture<lctest::DbTest> {
protected:
    // Colour and unit are always 1, which the lookups checked at 349 and 350 expect to resolve to
    // the single colour and unit rows seed() inserts.
    void goods(const QString& no, int category, const QString& name, const QString& spec)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten) "
                     "VALUES (?, ?, ?, ?, 1, 1)",
                     {no, category, name, spec});
    }
    // Every line gets quantity 1.5, so totals are multiples of it: two lines in a printed list sum
    // to 3.
    void line(const QString& table, const QString& no, const QString& goods, const QString& memo, const QDate& day,
              const QVariantMap& more = {})
    {
        QStringList cols{"goin_no", "goin_ourserial", "goin_goodsnum", "goin_memo", "goin_riqi"};
        QVariantList vals{no, goods, 1.5, memo, day};
        // Keys and values are appended in the same pass, so extra columns stay paired with their
        // values whatever order the map yields.
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        // One placeholder per column: with two extra columns the statement gets seven columns and
        // seven "?".
        db().execute(QString("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, cols.join(", "), QStringList(cols.size(), "?").join(", ")),
                     vals);
    }
    void seed() override
    {
        // The base seed runs first, so the colour and unit rows are added to its data rather than
        // replacing it.
        StockWindowFixture<lctest::DbTest>::seed();
        db().execute("INSERT INTO color (Color_Cn) VALUES ('银白')");
        db().execute("INSERT INTO unit (unit_cn) VALUES ('个')");
    }

    // The memos of the grid's rows, top to bottom, read through the grid.
    static QStringList memos(lc::QueryWindow& w)
    {
        QAbstractItemModel* m = w.DBGrid1->model();
        const int col = w.DBGrid1->columnIndex("goin_memo");
        // The grid's model may hold only its first fetched rows; fetching until nothing is left
        // makes rowCount cover the whole result, so tests compare the complete list.
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, col)).toString();
        return out;
    }
    // Types as a user would; text the test keyboard has no keys for is put
    // in as an input method would.
    static void type(QLineEdit* e, const QString& text)
    {
        // A single non-ASCII character sends the whole text as one input-method commit, so mixed
        // text such as "乙'厂" is never split between key clicks and a commit; empty text counts as
        // ASCII and types nothing.
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(e, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
    }
    static void query(lc::QueryWindow& w) { QTest::mouseClick(w.SpeedButton1, Qt::LeftButton); }
};

TEST_P(StockQueryWindowTest, EachWindowListsTheLinesOfItsTableWithTheirGoods)
{
    struct Case {
        std::function<lc::StockLineQueryWindow*()> make;
        const char* instance;
        const char* caption;
        const char* table;
        const char* result;
        const char* mannerColumn;   // "" = none
        bool byDate;
    } cases[] = {
        {[] { return new TfrmQcruku; }, "frmQcruku", "材料入库查询", "crukugoodsinfo", "Q_cruku", "goin_rukufangshi", false},
        {[] { return new TfrmQbruku; }, "frmQbruku", "半成品入库查询", "brukugoodsinfo", "Q_cruku", "goin_rukufangshi", false},
        {[] { return new TfrmQruku; }, "frmQruku", "成品入库查询", "rukugoodsinfoqt", "Q_ruku", "goin_rukufangshi", false},
        {[] { return new TfrmQcchuku; }, "frmQcchuku", "材料出库查询", "cchukugoodsinfo", "Q_cchuku", "goin_chukufangshi", false},
        {[] { return new TfrmQbchuku; }, "frmQbchuku", "半成品出库查询", "bchukugoodsinfo", "Q_cchuku", "goin_chukufangshi", false},
        {[] { return new TfrmQchuku; }, "frmQchuku", "成品出库查询", "chukugoodsinfo", "Q_chuku", "", true},
    };
    // Category 3 is listed; the -1 goods and the line whose goods row is absent (GONE) must not
    // appear in any window.
    goods("G1", 3, "螺丝", "M6");
    goods("HIDDEN", -1, "隐藏", "");
    // Every table gets the same four lines, numbered 000001 to 000004, so each window's expected
    // list is the same apart from its order.
    for (const Case& c : cases) {
        // Newest document first, or (finished stock-out) latest date first.
        line(c.table, "000001", "G1", "一", QDate(2024, 3, 9));
        line(c.table, "000002", "G1", "二", QDate(2024, 3, 1));
        line(c.table, "000003", "HIDDEN", "类别-1", QDate(2024, 3, 5));
        line(c.table, "000004", "GONE", "没有商品", QDate(2024, 3, 5));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        std::unique_ptr<lc::StockLineQueryWindow> w(c.make());
        EXPECT_EQ(w->objectName(), c.instance);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->resultQuery()->objectName(), c.result);
        EXPECT_EQ(w->findChild<lc::DataSource*>("DS_cruku"), w->resultSource());
        // The empty manner name must not resolve to a column, so the finished stock-out window is
        // expected to show none.
        EXPECT_EQ(w->DBGrid1->columnIndex(c.mannerColumn) >= 0, *c.mannerColumn != 0);
        EXPECT_EQ(w->DBGrid1->columnIndex("goin_gonghuoshang") >= 0, QString(c.instance) == "frmQcruku");
        EXPECT_TRUE(memos(*w).isEmpty());   // nothing until the first query

        query(*w);
        // Most windows put the higher document number first (000002 "二" before 000001 "一"); the
        // finished stock-out sorts by date, 2024-03-09 "一" before 2024-03-01 "二".
        EXPECT_EQ(memos(*w), c.byDate ? QStringList({"一", "二"}) : QStringList({"二", "一"}));
        // The goods' columns come after the line's; colour and unit by lookup.
        lc::QueryDataset* q = w->resultQuery();
        EXPECT_EQ(q->fieldByName("goodsnamecn")->asString(), "螺丝");
        EXPECT_EQ(q->fieldByName("colorcn")->asString(), "银白");
        EXPECT_EQ(q->fieldByName("unitcn")->asString(), "个");
        EXPECT_NE(q->findField("id_1"), nullptr);
        // The window offers every dataset and field its report reads.
        lc::ReportWindow report(w->kind().reportName, w.get());
        EXPECT_TRUE(report.contractProblems().isEmpty()) << report.contractProblems().join(", ").toStdString();
        shot(*w, QString("stock_query_%1").arg(c.instance));
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(StockQueryWindowTest, TickedCriteriaOfTheMaterialsStockInQuery)
{
    goods("G1", 3, "螺丝", "M6");
    // G2's spec holds a literal %, and the memos below hold % and _, so a criterion that let them
    // act as SQL wildcards would list extra lines in the cases that follow.
    goods("G2", 3, "螺丝钉", "M6%");
    const QString in = "crukugoodsinfo";
    line(in, "000001", "G1", "首批 100%合格", QDate(2024, 3, 1), {{"goin_rukufangshi", "生产入库"}, {"goin_gonghuoshang", "甲厂"}});
    // The supplier's single quote checks that typed text cannot end the SQL string early.
    line(in, "000002", "G2", "次批", QDate(2024, 3, 31), {{"goin_rukufangshi", "采购入库"}, {"goin_gonghuoshang", "乙'厂"}});
    line(in, "000003", "G1", "100_合格", QDate(2024, 4, 1), {{"goin_rukufangshi", "采购入库"}, {"goin_gonghuoshang", "甲厂"}});

    struct Tick {
        const char* check;
        const char* input;
        const char* text;   // a date range: "from..to"
    };
    struct Case {
        const char* what;
        QList<Tick> ticks;
        QStringList memos;   // as listed, newest document first
    } cases[] = {
        {"nothing ticked, text typed", {{"", "ehuohao", "XX"}}, {"100_合格", "次批", "首批 100%合格"}},
        {"number exactly", {{"chuohao", "ehuohao", "G1"}}, {"100_合格", "首批 100%合格"}},
        {"number, other case", {{"chuohao", "ehuohao", "g1"}}, {}},
        {"name exactly, not a longer one", {{"cmingcheng", "emingcheng", "螺丝"}}, {"100_合格", "首批 100%合格"}},
        {"goodsspec with % as itself", {{"cguige", "eguige", "M6%"}}, {"次批"}},
        {"memo holds %", {{"cbeizhu", "ebeizhu", "100%"}}, {"首批 100%合格"}},
        {"memo holds _", {{"cbeizhu", "ebeizhu", "0_合"}}, {"100_合格"}},
        {"empty memo ticked", {{"cbeizhu", "ebeizhu", ""}}, {"100_合格", "次批", "首批 100%合格"}},
        {"supplier with a quote", {{"cgongyingshang", "DBEdit5", "乙'厂"}}, {"次批"}},
        {"both end days", {{"criqi", "qi", "2024-03-01..2024-03-31"}}, {"次批", "首批 100%合格"}},
        {"start after end", {{"criqi", "qi", "2024-03-31..2024-03-01"}}, {}},
        {"name and dates", {{"cmingcheng", "emingcheng", "螺丝"}, {"criqi", "qi", "2024-03-01..2024-03-31"}},
         {"首批 100%合格"}},
    };
    // The cases show matching rules: the number is case-sensitive ("g1" finds nothing), the name
    // is exact (螺丝 skips 螺丝钉), both end days are included, a start after the end lists nothing,
    // ticked criteria combine so both must hold, and a ticked empty memo filters nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case, so no tick or typed text carries over from the case before.
        TfrmQcruku w;
        for (const Tick& t : c.ticks) {
            // An empty check name leaves every box unticked while the text is still typed, which
            // shows untouched criteria are ignored.
            if (*t.check)
                w.checkBox(t.check)->setChecked(true);
            const QString text = QString::fromUtf8(t.text);
            // A date input is split at "..": the named edit takes the start and "zhi" the end, so
            // "2024-03-31..2024-03-01" sets a start after its end.
            if (QDateEdit* from = w.dateEdit(t.input)) {
                from->setDate(QDate::fromString(text.section("..", 0, 0), Qt::ISODate));
                w.dateEdit("zhi")->setDate(QDate::fromString(text.section("..", 1, 1), Qt::ISODate));
            } else {
                type(w.lineEdit(t.input), text);
            }
        }
        query(w);
        EXPECT_EQ(memos(w), c.memos);
    }

    // The manner chosen from the drop-down.
    TfrmQcruku w;
    lc::DbLookupComboBox* manner = w.comboBox("efangshi");
    // The entries are loaded before findText, which otherwise would have nothing to search.
    manner->loadEntries();
    const int index = manner->findText("采购入库");
    ASSERT_GE(index, 0);
    manner->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so the signal is sent as a user's pick would
    // send it.
    emit manner->activated(index);
    w.checkBox("cfangshi")->setChecked(true);
    query(w);
    EXPECT_EQ(memos(w), QStringList({"100_合格", "次批"}));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(StockQueryWindowTest, SupplierPopupFillsTheSupplierCriterion)
{
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('1', '甲厂'), ('2', '乙%厂'), ('3', '丙厂')");
    goods("G1", 3, "螺丝", "M6");
    line("crukugoodsinfo", "000001", "G1", "甲的", QDate(2024, 3, 1), {{"goin_gonghuoshang", "甲厂"}});
    line("crukugoodsinfo", "000002", "G1", "乙的", QDate(2024, 3, 1), {{"goin_gonghuoshang", "乙%厂"}});
    TfrmQcruku w;
    w.show();
    // All three suppliers are loaded as soon as the window shows, before anything is typed.
    EXPECT_EQ(w.Q_Supplier->recordCount(), 3);
    EXPECT_FALSE(w.DBGrid3->isVisible());

    QTest::mouseClick(w.DBEdit5, Qt::LeftButton);
    EXPECT_TRUE(w.DBGrid3->isVisible());
    QTest::keyClicks(w.DBEdit5, "%");   // narrows to the names holding a real %
    EXPECT_EQ(w.Q_Supplier->recordCount(), 1);
    // Picking a row copies the company into the edit and closes the popup, ready for the supplier
    // criterion.
    lctest::clickRowsByValue(*w.DBGrid3, "supp_company", {"乙%厂"});
    EXPECT_EQ(w.DBEdit5->text(), "乙%厂");
    EXPECT_FALSE(w.DBGrid3->isVisible());

    w.checkBox("cgongyingshang")->setChecked(true);
    query(w);
    EXPECT_EQ(memos(w), QStringList({"乙的"}));
    QTest::mouseClick(w.DBEdit5, Qt::LeftButton);
    QTest::mouseClick(w.DBEdit5, Qt::LeftButton);   // a second click hides the list
    EXPECT_FALSE(w.DBGrid3->isVisible());
    w.close();
    // Closing the window deactivates its result query.
    EXPECT_FALSE(w.resultQuery()->isActive());
}

TEST_P(StockQueryWindowTest, PreviewPrintsTheListedLinesWithTheirTotal)
{
    goods("G1", 3, "螺丝", "M6");
    line("chukugoodsinfo", "000001", "G1", "一", QDate(2024, 3, 9));
    line("chukugoodsinfo", "000002", "G1", "二", QDate(2024, 3, 1));
    // The February line lies outside the ticked March range and must be missing from both list and
    // print.
    line("chukugoodsinfo", "000003", "G1", "三", QDate(2024, 2, 1));
    TfrmQchuku w;
    w.checkBox("criqi")->setChecked(true);
    w.dateEdit("qi")->setDate(QDate(2024, 3, 1));
    w.dateEdit("zhi")->setDate(QDate(2024, 3, 31));
    query(w);
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "stock_query_print",
                                                            QSize(800, 900));
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList details = pages.pages[0].texts(lc::ReportBandType::Detail);
    EXPECT_TRUE(details.contains("一"));
    EXPECT_TRUE(details.contains("二"));
    EXPECT_FALSE(details.contains("三"));
    EXPECT_TRUE(pages.pages[0].texts(lc::ReportBandType::Summary).contains("3"));   // 1.5 + 1.5
    // The report caption is the window's caption followed by 报表.
    EXPECT_EQ(pages.caption, "成品出库查询报表");
}

TEST_P(StockQueryWindowTest, ListOfSeveralPagesShowsAndPrintsEachLineOnce)
{
    // Twelve lines to a document and fifty to a day, so the list's order
    // ties across its pages. While the list is read a page at a time,
    // another desk moves stock of the goods every line joins (its stock
    // figures change) and stores a line of its own; then it is printed.
    constexpr int kLines = 600;
    goods("G1", 3, "螺丝", "M6");
    lc::Transaction tx;
    for (int i = 0; i < kLines; ++i)
        line("chukugoodsinfo", QString("%1").arg(i / 12, 6, 10, QChar('0')), "G1", QString("备注%1").arg(i, 3, 10, QChar('0')),
             QDate(2024, 3, 1 + i / 50));
    tx.commit();
    TfrmQchuku w;
    query(w);
    // Fewer rows than lines means the first query fetched only part, so later fetches happen after
    // the other desk's changes.
    ASSERT_LT(w.DBGrid1->model()->rowCount(), kLines);
    auto other = lctest::openSecond(db());
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(700);   // the clerk reads the page for a while
        lc::Transaction moved(*other);
        // The other desk's line is numbered 999999 with memo 别的, which onceEach ignores, so only
        // the original 600 lines are counted.
        other->execute("INSERT INTO chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_memo, goin_riqi) "
                       "VALUES ('999999', 'G1', 1, '别的', ?)",
                       {QDate(2024, 3, 2)});
        other->execute("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) - 1, kygoodsnum = COALESCE(kygoodsnum, 0) - 1 "
                       "WHERE ourserial = 'G1'");
        moved.commit();
        // Only after the first round, so the grid reads one more page between changes and the rest
        // when printed or read by memos().
        if (i == 0)
            w.DBGrid1->model()->fetchMore({});   // scrolled on by a page
    }
    // Both the count and the distinct count must equal 600: a line shown twice and another missing
    // keeps the count but drops the distinct count.
    auto onceEach = [&](const QStringList& texts) {
        QStringList got;
        for (const QString& t : texts)
            if (t.startsWith("备注"))
                got << t;
        const QSet<QString> unique(got.cbegin(), got.cend());
        EXPECT_EQ(got.size(), kLines);
        EXPECT_EQ(unique.size(), kLines) << "a line shown twice, another never";
    };
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "stock_query_pages",
                                                            QSize(800, 900));
    ASSERT_GT(pages.pageCount(), 1);
    QStringList printed;
    for (const auto& page : pages.pages)
        printed << page.texts(lc::ReportBandType::Detail);
    onceEach(printed);
    onceEach(memos(w));
}

TEST_P(StockQueryWindowTest, EachDocumentsQueryButtonOpensItsQueryModally)
{
    const std::pair<std::function<lc::DocumentWindow*()>, const char*> kinds[] = {
        {[] { return new TfrmRuku; }, "frmQcruku"},    {[] { return new TfrmRukub; }, "frmQbruku"},
        {[] { return new Tfrmqtruku; }, "frmQruku"},   {[] { return new TfrmChuku; }, "frmQcchuku"},
        {[] { return new TfrmChukub; }, "frmQbchuku"}, {[] { return new TfrmOutStock; }, "frmQchuku"},
        {[] { return new Tfrmtchuku; }, ""},   // the return stock-out has no query
    };
    for (const auto& [make, instance] : kinds) {
        std::unique_ptr<lc::DocumentWindow> doc(make());
        QString shown;
        if (*instance) {
            // The handler records which window opened, checks it is a child of the document window
            // and cancels; the return stock-out registers none, so shown stays empty and matches
            // "".
            dialogs->answerModal([&](QWidget* w) {
                shown = w->objectName();
                EXPECT_EQ(w->parentWidget(), doc.get());
                return lc::ModalCancel;
            });
        }
        QTest::mouseClick(doc->s_chaxun, Qt::LeftButton);
        EXPECT_EQ(shown, instance) << doc->objectName().toStdString();
        EXPECT_TRUE(doc->findChildren<lc::QueryWindow*>().isEmpty());   // deleted when closed
        // Each document window is closed before the next kind is made.
        doc->FormClose();
    }
}

LC_BOTH_BACKENDS(StockQueryWindowTest);

} // namespace
