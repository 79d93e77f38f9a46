// The stock document windows end to end on both drivers: numbering with its
// give-back, lines from the picker, saves and deletes with their stock
// change, the supplier search.
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "stock/Formtchuku.h"
#include "stock_window_fixture.h"

namespace {

class StockWindowBackendsTest : public StockWindowFixture<lctest::DbTest> {};

TEST_P(StockWindowBackendsTest, ReceiveThenIssue)
{
    addGoods("G1", QVariant());
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('1', 'Acme_工厂')");
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('2', 'AcmeX工厂')");
    {
        TfrmRuku in;
        EXPECT_EQ(newDocumentWithLines(in, {"G1"}), "000001");
        // Case-insensitive substring, _ matching itself.
        QTest::keyClicks(in.supplierEdit(), "acme_");
        EXPECT_EQ(in.Q_Supplier->recordCount(), 1);
        in.DBGrid3CellClick();
        saveQuantity(in, "10");
        EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
        EXPECT_EQ(scalar("SELECT goin_gonghuoshang FROM crukugoodsinfo").toString(), "Acme_工厂");
        in.s_xinjianClick();   // a second, empty document: given back at close
        EXPECT_EQ(counter("CRK"), 3);
        in.s_tuichuClick();
    }
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 1);

    {
        TfrmOutStock out;
        newDocumentWithLines(out, {"G1"});
        saveQuantity(out, "4");
        EXPECT_EQ(stockOf("G1").toDouble(), 6.0);
        gotoLine(out, "G1");
        saveQuantity(out, "11");
        EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");
        EXPECT_EQ(stockOf("G1").toDouble(), 6.0);
        dialogs->answerQuestion(true, "您确定要删除吗？");
        out.s_shanchuhangClick();
        EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
        out.s_tuichuClick();   // no lines left: the document and its number go back
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 0);
    EXPECT_EQ(counter("CK"), 1);

    {
        Tfrmtchuku ret;
        newDocumentWithLines(ret, {"G1"});
        saveQuantity(ret, "10");
        ret.s_tuichuClick();
    }
    EXPECT_EQ(stockOf("G1").toDouble(), 0.0);
    EXPECT_EQ(scalar("SELECT ckgo_date FROM tchukugoods").toDate(), QDate::currentDate());
}

LC_BOTH_BACKENDS(StockWindowBackendsTest);

} // namespace
