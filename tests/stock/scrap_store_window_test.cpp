// The scrap-store documents: their lines move the stock of goodsdetailbf and
// never that of goodsdetail; goods without a scrap-store row are refused when
// lines are inserted; the stock-out's find over the document headers and its
// printed form.
#include "masterdata/Formminisearch.h"
#include "reports/page_model.h"
#include "stock/Formoutstockbf.h"
#include "stock/Formqtrukubf.h"
#include "stock_window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace {

class ScrapStoreTest : public StockWindowTest {
protected:
    // A finished goods of the main table with `stock`, and its scrap-store row with `scrap`.
    void addScrapGoods(const QString& goods, double stock, double scrap)
    {
        addGoods(goods, stock, goods + QStringLiteral("名称"));
        db().execute("INSERT INTO goodsdetailbf (ourserial, catavalue, GoodsNum) VALUES (?, 1, ?)", {goods, scrap});
    }
    double scrapOf(const QString& goods)
    {
        return scalar("SELECT GoodsNum FROM goodsdetailbf WHERE ourserial = ?", {goods}).toDouble();
    }
    // Answers the find dialog with choice `which` and `text`.
    void find(TfrmOutStockbf& w, int which, const QString& text)
    {
        dialogs->answerModal([=](QWidget* f) {
            auto* m = qobject_cast<TfrmMiniSearch*>(f);
            EXPECT_NE(m, nullptr);
            if (!m)
                return int(lc::ModalCancel);
            EXPECT_EQ(m->cbBox->itemText(2), QStringLiteral("经 手 人"));
            EXPECT_FALSE(m->Label3->isHidden());
            m->cbBox->setCurrentIndex(which);
            m->Edit1->setText(text);
            return int(lc::ModalOk);
        });
        QTest::mouseClick(w.s_chaxun, Qt::LeftButton);
    }
};

LC_BOTH_BACKENDS(ScrapStoreTest);

TEST_P(ScrapStoreTest, StockInRaisesTheScrapStoreOnly)
{
    addScrapGoods("P1", 10.0, 2.0);
    Tfrmqtrukubf w;
    EXPECT_EQ(w.objectName(), "frmqtrukubf");
    EXPECT_EQ(w.s_dayin, nullptr);
    EXPECT_EQ(newDocumentWithLines(w, {"P1"}), "000001");
    EXPECT_EQ(counter("RKBF"), 2);
    EXPECT_EQ(w.Q_GoodsInfo->fieldByName("goodsnamecn")->asString(), "P1名称");
    saveQuantity(w, "5");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
    EXPECT_EQ(scrapOf("P1"), 7.0);
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
    EXPECT_EQ(scalar("SELECT goin_riqi FROM rukugoodsinfobf").toDate(), QDate::currentDate());
}

// A finished goods that the scrap store does not keep would give a line that
// can be neither saved nor deleted: it is refused at insert, no line is made
// for it, and the goods picked with it that the scrap store keeps get theirs.
TEST_P(ScrapStoreTest, GoodsOutsideTheScrapStoreAreRefusedAtInsert)
{
    addScrapGoods("P1", 10.0, 2.0);
    addGoods("P2", 10.0);
    addScrapGoods("P3", 10.0, 2.0);
    const std::function<lc::StockDocumentWindow*()> windows[] = {[] { return new Tfrmqtrukubf; },
                                                                 [] { return new TfrmOutStockbf; }};
    for (const auto& make : windows) {
        std::unique_ptr<lc::StockDocumentWindow> w(make());
        SCOPED_TRACE(w->objectName().toStdString());
        dialogs->clearShown();
        newDocumentWithLines(*w, {"P1", "P2", "P3"});
        EXPECT_EQ(dialogs->messages(), QStringList{"报废库中没有此产品号：P2，请先在报废库中添加此产品"});
        QStringList lines;
        for (w->Q_GoodsInfo->first(); !w->Q_GoodsInfo->eof(); w->Q_GoodsInfo->next())
            lines << w->Q_GoodsInfo->fieldByName("goin_ourserial")->asString();
        EXPECT_EQ(lines, QStringList({"P1", "P3"}));
    }
    for (const char* table : {"rukugoodsinfobf", "chukugoodsinfobf"})
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE goin_ourserial = 'P2'").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT COUNT(*) FROM rukugoodsinfobf") + count("SELECT COUNT(*) FROM chukugoodsinfobf"), 4);
}

TEST_P(ScrapStoreTest, StockOutKeepsTheScrapStockAtZeroOrAboveAndDeleteGivesItBack)
{
    addScrapGoods("P1", 10.0, 5.0);
    TfrmOutStockbf w;
    EXPECT_EQ(w.windowTitle(), "出库");
    EXPECT_EQ(w.memoEdit(), nullptr);
    EXPECT_EQ(newDocumentWithLines(w, {"P1"}), "000001");
    EXPECT_EQ(counter("CKBF"), 2);

    saveQuantity(w, "6");
    EXPECT_EQ(dialogs->messages(), QStringList{"库存已经不足"});
    EXPECT_EQ(scrapOf("P1"), 5.0);
    gotoLine(w, "P1");
    saveQuantity(w, "5");
    EXPECT_EQ(scrapOf("P1"), 0.0);
    shot(w, "scrap_stock_out_detail");
    EXPECT_EQ(scalar("SELECT goin_goodsnum FROM chukugoodsinfobf").toDouble(), 5.0);

    gotoLine(w, "P1");
    dialogs->answerQuestion(true);
    QTest::mouseClick(w.s_shanchuhang, Qt::LeftButton);
    EXPECT_EQ(scrapOf("P1"), 5.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfobf"), 0);
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
}

TEST_P(ScrapStoreTest, FindShowsTheMatchingHeaderOnlyAndNewShowsItsOwn)
{
    addScrapGoods("P1", 0.0, 9.0);
    db().execute("INSERT INTO chukugoodsbf (ckgo_no, ckgo_linkman, ckgo_date) VALUES ('000001', '张三', ?)",
                 {QDate(2024, 5, 8)});
    db().execute("INSERT INTO chukugoodsbf (ckgo_no, ckgo_linkman, ckgo_date) VALUES ('000002', '李四', ?)",
                 {QDate(2024, 5, 9)});
    db().execute("INSERT INTO chukugoodsinfobf (goin_no, goin_ourserial, goin_goodsnum) VALUES ('000001', 'P1', 1)");
    db().execute("INSERT INTO chukugoodsinfobf (goin_no, goin_ourserial, goin_goodsnum) VALUES ('000002', 'P1', 2)");
    setCounter("CKBF", 3);
    TfrmOutStockbf w;
    ASSERT_EQ(w.DBEdit1->text(), "000002");

    // Blanks change nothing.
    find(w, 2, "   ");
    EXPECT_EQ(w.DBEdit1->text(), "000002");
    EXPECT_FALSE(w.T_OutStock->isFiltered());

    find(w, 2, QStringLiteral("张三"));
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
    EXPECT_EQ(w.Q_GoodsInfo->fieldByName("goin_goodsnum")->asFloat(), 1.0);
    find(w, 3, "2024-05-09");
    EXPECT_EQ(w.DBEdit1->text(), "000002");

    // A name nobody has: no document, no lines; a quote is just a character.
    for (const char* nobody : {"王五", "' or '1'='1"}) {
        find(w, 2, QString::fromUtf8(nobody));
        EXPECT_EQ(w.DBEdit1->text(), "");
        EXPECT_TRUE(w.Q_GoodsInfo->isEmpty());
    }

    // Opening a document from the list shows it, whatever the last find.
    ASSERT_TRUE(w.Q_GoodsInfolb->locate("goin_no", "000001"));
    w.DBGrid1DblClick();
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
    find(w, 2, QStringLiteral("王五"));
    EXPECT_EQ(w.DBEdit1->text(), "");

    // New clears the find: the new document is the one on show and takes the lines.
    const QString number = newDocumentWithLines(w, {"P1"});
    EXPECT_EQ(number, "000003");
    EXPECT_EQ(w.DBEdit1->text(), "000003");
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfobf WHERE goin_no = '000003'"), 1);
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
}

TEST_P(ScrapStoreTest, StockOutPrintsTheDocumentOnShow)
{
    addScrapGoods("P1", 0.0, 9.0);
    TfrmOutStockbf w;
    const QString number = newDocumentWithLines(w, {"P1"});
    saveQuantity(w, "4");
    const lc::PageModel m = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "scrap_stock_out", QSize(1000, 560));
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.layoutName, "TfrmRDOutstock");
    EXPECT_TRUE(m.pages[0].hasText(number));
    EXPECT_EQ(m.pages[0].texts(lc::ReportBandType::Detail),
              (QStringList{QDate::currentDate().toString("yyyy-MM-dd"), "P1名称", "4", QString()}));
}

} // namespace
