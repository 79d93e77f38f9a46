// The stock document windows end to end on both drivers: numbering with its
// give-back, lines from the picker, saves and deletes with their stock
// change, the supplier search.
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "stock/Formtchuku.h"
#include "data/errors.h"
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

const QString kSaveFailure = QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)");

// The server ends the desk's sessions (as a restart does) between two saves
// of lines: the next save fails with one message and keeps what was typed,
// the one after it goes on on a new connection and stores the line once.
TEST_P(StockWindowBackendsTest, SavingGoesOnAfterTheServerEndsTheSession)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    addGoods("G1", QVariant());
    addGoods("G2", QVariant());
    auto other = lctest::openSecond(db());
    TfrmRuku in;
    newDocumentWithLines(in, {"G1", "G2"});
    gotoLine(in, "G1");
    saveQuantity(in, "10");
    const int shown = dialogs->messages().size();

    lctest::endOtherSessions(*other);
    gotoLine(in, "G2");
    saveQuantity(in, "5");
    ASSERT_EQ(dialogs->messages().size(), shown + 1);
    // The window's own text for a failed save, the cause beneath it.
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), kSaveFailure);
    EXPECT_EQ(dialogs->lastMessage().section('\n', 1, 1), lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost));
    EXPECT_EQ(in.quantityEdit()->text(), "5");
    QTest::mouseClick(in.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);

    for (const char* goods : {"G1", "G2"}) {
        EXPECT_EQ(stockOf(goods).toDouble(),
                  scalar("SELECT SUM(goin_goodsnum) FROM crukugoodsinfo WHERE goin_ourserial = ?", {goods}).toDouble())
            << goods;
    }
    EXPECT_EQ(stockOf("G2").toDouble(), 5.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 2);
    // The window's lists go on: saving the first line again changes its stock.
    gotoLine(in, "G1");
    saveQuantity(in, "7");
    EXPECT_EQ(stockOf("G1").toDouble(), 7.0);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);
}

// A database that refuses every write: the save shows one box, the window's
// text with the Chinese wording and the engine's text beneath it, and keeps the typed quantity;
// once writes are allowed again, saving stores the line once.
TEST_P(StockWindowBackendsTest, ReadOnlyDatabaseIsSaidInChineseAndNothingIsLost)
{
    addGoods("G1", QVariant());
    TfrmRuku in;
    newDocumentWithLines(in, {"G1"});
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    db().exec(sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on");
    const int shown = dialogs->messages().size();
    saveQuantity(in, "10");
    ASSERT_EQ(dialogs->messages().size(), shown + 1);
    const QStringList lines = dialogs->lastMessage().split('\n');
    EXPECT_EQ(lines.value(0), kSaveFailure);
    EXPECT_EQ(lines.value(1), "数据库是只读的，不能保存。");
    EXPECT_TRUE(lines.value(2).contains(sqlite ? "readonly database" : "read-only transaction")) << lines.value(2).toStdString();
    EXPECT_EQ(in.quantityEdit()->text(), "10");
    EXPECT_EQ(stockOf("G1").toDouble(), 0.0);

    db().exec(sqlite ? "PRAGMA query_only = 0" : "SET default_transaction_read_only = off");
    QTest::mouseClick(in.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);
    EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
    EXPECT_EQ(scalar("SELECT SUM(goin_goodsnum) FROM crukugoodsinfo").toDouble(), 10.0);
}

LC_BOTH_BACKENDS(StockWindowBackendsTest);

} // namespace
