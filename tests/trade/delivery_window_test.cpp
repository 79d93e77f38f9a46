// The delivery-note window: the number form, the live amount and tax, the
// save that books the accepted quantity into stock, the delete rule, and the
// print on the short or long layout with the amount in capitals.
#include "common/money.h"
#include "trade/Formsale.h"
#include "trade_window_fixture.h"
#include "ui/edit_helpers.h"
#include "ui/page_control.h"

#include <QCheckBox>
#include <QDate>

namespace {

class DeliveryWindowTest : public TradeWindowTest {
protected:
    QString newNote(TfrmSale& w, const QStringList& goods)
    {
        click(w.s_xinjian);
        type(w.partnerEdit, "杭州东兴");
        click(w.SpeedButton6);
        pickGoods(goods);
        click(w.s_charuhang);
        return w.DBEdit1->text();
    }
    void saveShipped(TfrmSale& w, const QString& text)
    {
        type(w.shippedEdit, text);
        click(w.Button1);
    }
};

LC_BOTH_BACKENDS(DeliveryWindowTest);

TEST_P(DeliveryWindowTest, NumberAmountTaxAndStock)
{
    addGoods("G1", 10.0, 11.7);
    db().execute("UPDATE Serial SET Seri_Num = 7 WHERE seri_cata = 'XSHT'");
    TfrmSale w;
    EXPECT_EQ(w.objectName(), "frmSale");
    const QString number = newNote(w, {"G1"});
    EXPECT_EQ(number, QDate::currentDate().toString("yyyyMMdd") + "-00007");
    EXPECT_EQ(w.DBEdit1->objectName(), "DBEdit6");
    EXPECT_EQ(counter("XSHT"), 8);
    EXPECT_EQ(scalar("SELECT kdgd_kehuming FROM kaidangoodsdetail").toString(), "杭州东兴");

    // The customer search takes the typed text as it is (% matches itself),
    // in the name or the number; the header save renames every line.
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('K1', '东%兴'), ('K2', '东方兴业')");
    type(w.partnerEdit, "东%");
    EXPECT_EQ(w.Q_Partner->recordCount(), 1);
    type(w.partnerEdit, "K2");
    EXPECT_EQ(w.Q_Partner->recordCount(), 1);
    EXPECT_EQ(w.Q_Partner->fieldByName("cust_company")->asString(), "东方兴业");
    w.DBGrid3CellClick();
    click(w.SpeedButton6);
    EXPECT_EQ(scalar("SELECT kdgd_kehuming FROM kaidangoodsdetail").toString(), "东方兴业");

    // Amount and tax follow the typed quantity, price and rate.
    type(w.shippedEdit, "10");
    EXPECT_EQ(w.acceptedEdit->text(), "10");
    EXPECT_EQ(w.amountEdit->text(), "117.00");
    type(w.rateEdit, " 17 ");
    EXPECT_EQ(w.taxEdit->text(), "17.0000");
    type(w.rateEdit, "13");
    EXPECT_EQ(w.taxEdit->text(), "17.0000");   // no rule for 13: unchanged
    type(w.rateEdit, "17");
    lctest::shot(w, "frmSale", true);
    click(w.Button1);
    EXPECT_EQ(stockOf("G1"), 0.0);
    EXPECT_DOUBLE_EQ(scalar("SELECT kdgd_total FROM kaidangoodsdetail").toDouble(), 117.0);
    EXPECT_NEAR(scalar("SELECT kdgd_zhtotal FROM kaidangoodsdetail").toDouble(), 17.0, 1e-9);

    // 7 gives 3 back; 14 is refused and the line keeps its stored 7.
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    saveShipped(w, "7");
    EXPECT_EQ(stockOf("G1"), 3.0);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    saveShipped(w, "14");
    EXPECT_EQ(dialogs->lastMessage(), "请注意库存不足，不能开单");
    EXPECT_EQ(stockOf("G1"), 3.0);
    EXPECT_EQ(scalar("SELECT kdgd_ssgoodsnum FROM kaidangoodsdetail").toDouble(), 7.0);
    // Text that is no number is refused at save; nothing is written.
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    saveShipped(w, "7x");
    EXPECT_EQ(dialogs->lastMessage(), "产品数量填写错误,操作失败！)");
    EXPECT_EQ(stockOf("G1"), 3.0);
    w.Q_KaidanGoodsdetail->cancel();

    // A line goes only once saved as 0 (which returned its stock).
    click(w.s_shanchuhang);
    EXPECT_EQ(dialogs->lastMessage(), "要删除此记录，先要把订单量改为0，再保存，然后猜可以删除");
    saveShipped(w, "0");
    EXPECT_EQ(stockOf("G1"), 10.0);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidangoodsdetail"), 0);
    EXPECT_EQ(stockOf("G1"), 10.0);
    w.done(lc::ModalCancel);
    // The note that New made and that has no lines went at close, with its number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo"), 0);
    EXPECT_EQ(counter("XSHT"), 7);
}

// A save or a delete the database refuses shows the note's text for that
// step with the database's reason beneath it, in one box; the stock and
// the line stay as stored.
TEST_P(DeliveryWindowTest, RefusedWritesShowTheNotesTextWithTheCause)
{
    addGoods("G1", 10.0, 2.0);
    TfrmSale w;
    newNote(w, {"G1"});
    saveShipped(w, "0");
    ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();

    lctest::refuseWrites(db(), "kaidangoodsdetail", "UPDATE", "lines are locked");
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    saveShipped(w, "4");
    lctest::expectFailureShown(*dialogs, "产品数量填写错误,操作失败！)", "lines are locked");
    EXPECT_EQ(stockOf("G1"), 10.0);
    EXPECT_EQ(scalar("SELECT kdgd_ssgoodsnum FROM kaidangoodsdetail").toDouble(), 0.0);
    w.Q_KaidanGoodsdetail->cancel();

    lctest::refuseWrites(db(), "kaidangoodsdetail", "DELETE", "lines are locked");
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", "G1"));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    lctest::expectFailureShown(*dialogs, "删除失败，请和管理员联系", "lines are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidangoodsdetail"), 1);
    EXPECT_EQ(stockOf("G1"), 10.0);
}

// A note New made and left without lines goes, with its number, when the
// user leaves it: by New, by opening another note from the list, or at
// close. A customer typed and not saved is asked about before the page
// changes.
TEST_P(DeliveryWindowTest, EmptyNewNoteGoesWhenItIsLeft)
{
    db().execute("INSERT INTO kaidaninfo (kdin_no) VALUES ('20240101-00001')");
    db().execute("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial) VALUES ('20240101-00001', 'G1')");
    db().execute("UPDATE Serial SET Seri_Num = 7 WHERE seri_cata = 'XSHT'");
    const QString seventh = QDate::currentDate().toString("yyyyMMdd") + "-00007";
    TfrmSale w;
    click(w.s_xinjian);
    click(w.s_xinjian);
    EXPECT_EQ(w.DBEdit1->text(), seventh);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo"), 2);
    EXPECT_EQ(counter("XSHT"), 8);

    type(w.partnerEdit, "杭州东兴");
    dialogs->answerQuestion(false, lc::discardChangesText());
    EXPECT_FALSE(w.PageControl1->requestPage(0));
    dialogs->answerQuestion(true, lc::discardChangesText());
    EXPECT_TRUE(w.PageControl1->requestPage(0));
    EXPECT_FALSE(w.Q_KaidanInfo->isEditing());

    ASSERT_TRUE(w.Q_KaidanGoodsdetaillb->locate("kdgd_kdinno", "20240101-00001"));
    w.DBGrid1DblClick();
    EXPECT_EQ(w.DBEdit1->text(), "20240101-00001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo WHERE kdin_no = ?", {seventh}), 0);
    EXPECT_EQ(counter("XSHT"), 7);
    w.done(lc::ModalCancel);
    // The note on show at close is not the window's: it stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo"), 1);
    EXPECT_EQ(counter("XSHT"), 7);
}

// Two desks: a note is not given back once the other desk has taken the next
// number; it stays stored, and the other desk's note keeps its number.
TEST_P(DeliveryWindowTest, LeftNoteKeepsItsNumberOnceAnotherDeskTookOne)
{
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    TfrmSale a;
    TfrmSale b;
    click(a.s_xinjian);
    click(b.s_xinjian);
    EXPECT_EQ(b.DBEdit1->text(), day + "-00002");
    click(a.s_xinjian);
    EXPECT_EQ(a.DBEdit1->text(), day + "-00003");
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo"), 3);
    EXPECT_EQ(counter("XSHT"), 4);
    b.done(lc::ModalCancel);
    a.done(lc::ModalCancel);
    // Each close gives back what it can: a's note 3 goes; b's 2 cannot (the
    // counter no longer stands right after it), nor a's first.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kaidaninfo"), 2);
    EXPECT_EQ(counter("XSHT"), 3);
}

TEST_P(DeliveryWindowTest, PrintsOnTheShortOrLongLayoutWithTheAmountInCapitals)
{
    EXPECT_EQ(TfrmSale::layoutFor(13), "TfrmRxsmxd");
    EXPECT_EQ(TfrmSale::layoutFor(14), "TfrmRxsmxd1");

    QStringList goods;
    for (int i = 1; i <= 14; ++i) {
        goods << QString("G%1").arg(i, 2, 10, QChar('0'));
        addGoods(goods.last(), 100.0, 2.5);
    }
    TfrmSale w;
    newNote(w, goods.mid(0, 13));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_ourserial", goods[i]));
        saveShipped(w, "4");
    }
    lc::PageModel page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmSale_short", QSize(800, 900));
    EXPECT_EQ(page.layoutName, "TfrmRxsmxd");
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText(lc::MoneyToChineseCapitals(20.0))) << page.dump().toStdString();
    EXPECT_TRUE(page.pages[0].hasText("郜明澈"));
    EXPECT_TRUE(page.pages[0].hasText("2.5"));

    // Hiding prices switches price, amount and remark off.
    w.CheckBox1->setChecked(true);
    page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmSale_hidden", QSize(800, 900));
    EXPECT_FALSE(page.pages[0].hasText("2.5"));
    EXPECT_TRUE(page.pages[0].hasText(lc::MoneyToChineseCapitals(20.0)));
    w.CheckBox1->setChecked(false);

    pickGoods({goods[13]});
    click(w.s_charuhang);
    page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmSale_long", QSize(800, 900));
    EXPECT_EQ(page.layoutName, "TfrmRxsmxd1");
    EXPECT_TRUE(page.pages[0].hasText(lc::MoneyToChineseCapitals(20.0)));

    // The list shows the last line of every note, newest note first.
    newNote(w, {goods[0]});
    TfrmSale again;
    lc::QueryDataset* list = again.Q_KaidanGoodsdetaillb;
    ASSERT_TRUE(list->isActive());
    EXPECT_EQ(list->fieldByName("kdgd_kdinno")->asString(), QDate::currentDate().toString("yyyyMMdd") + "-00002");
    EXPECT_EQ(list->fieldByName("kdgd_ourserial")->asString(), goods[0]);
    list->next();
    EXPECT_EQ(list->fieldByName("kdgd_ourserial")->asString(), goods[13]);
    list->next();
    EXPECT_TRUE(list->eof());
}

} // namespace
