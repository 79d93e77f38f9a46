// The purchase windows: receipts booked through the order-line picker (stock,
// shortfall, state, the delete rule, print and its line limit), and purchase
// orders by hand and from a plan.
#include "common/money.h"
#include "data/errors.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formsearchgoods2.h"
#include "trade_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>

namespace {

class PurchaseWindowTest : public TradeWindowTest {
protected:
    qint64 addOrderLine(const QString& goods, double qty, const QString& supplier = "余姚精工", double price = 3.0)
    {
        return scalar("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                      "scod_goodsnum, scod_kehuming, scod_kdanhao, scod_price) "
                      "VALUES ('000009', ?, '未完成', ?, ?, ?, 'CG-01', ?) RETURNING id",
                      {goods, qty, -qty, supplier, price})
            .toLongLong();
    }
    double shortfall(qint64 id) { return scalar("SELECT scod_goodsnum FROM caigoudetail WHERE id = ?", {id}).toDouble(); }
    QString state(qint64 id) { return scalar("SELECT scod_state FROM caigoudetail WHERE id = ?", {id}).toString(); }
    // Picks the order lines `ids` in the order-line picker.
    void pickOrderLines(const QList<qint64>& ids)
    {
        QStringList values;
        for (qint64 id : ids)
            values << QString::number(id);
        dialogs->answerModal([values](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods2*>(w);
            EXPECT_NE(f, nullptr) << "the order-line picker was not shown";
            if (!f)
                return lc::ModalCancel;
            // Only the wanted lines, so that all of them are on the grid's page.
            f->Q_SearchGoods->close();
            f->Q_SearchGoods->setSql("select * from caigoudetail where ',' || ? || ',' like '%,' || "
                                     "cast(id as varchar(20)) || ',%' order by id",
                                     {values.join(',')});
            f->Q_SearchGoods->open();
            EXPECT_EQ(lctest::clickRowsByValue(*f->DBGrid1, QStringLiteral("id"), values), values.size());
            return lc::ModalOk;
        });
    }
    void receive(TfrmCaigou& w, qint64 orderLine, const QString& text)
    {
        ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(orderLine)));
        type(w.shippedEdit, text);
        click(w.Button1);
    }
};

LC_BOTH_BACKENDS(PurchaseWindowTest);

TEST_P(PurchaseWindowTest, ReceiptRaisesStockClosesTheOrderLineAndPrints)
{
    addGoods("M1", 0.0);
    const qint64 line = addOrderLine("M1", 10);
    TfrmCaigou w;
    EXPECT_EQ(w.objectName(), "frmCaigou");
    click(w.s_xinjian);
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(counter("CGRK"), 2);

    pickOrderLines({line});
    click(w.s_charuhang);
    EXPECT_EQ(scalar("SELECT kdgd_price FROM caigourukugoodsinfo").toDouble(), 3.0);
    EXPECT_EQ(scalar("SELECT kdgd_operator FROM caigourukugoodsinfo").toString(), "郦蕙");
    EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("ourserial")->asString(), "M1");
    EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("kehuming")->asString(), "余姚精工");

    receive(w, line, "4");
    EXPECT_EQ(stockOf("M1"), 4.0);
    EXPECT_EQ(shortfall(line), -6.0);
    EXPECT_EQ(state(line), "未完成");
    EXPECT_EQ(scalar("SELECT kdgd_ssgoodsnum FROM caigourukugoodsinfo").toDouble(), 4.0);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(line)));
    EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("duanqueliang")->asFloat(), -6.0);
    EXPECT_EQ(w.Label15->text(), "4");

    // The same order line again: 6 more closes it.
    pickOrderLines({line});
    click(w.s_charuhang);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_goodsnum", QVariant()));
    type(w.shippedEdit, "6");
    click(w.Button1);
    EXPECT_EQ(stockOf("M1"), 10.0);
    EXPECT_EQ(shortfall(line), 0.0);
    EXPECT_EQ(state(line), "完成");

    lc::PageModel page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmCaigou", QSize(800, 900));
    EXPECT_EQ(page.layoutName, "TfrmRCaigou");
    EXPECT_TRUE(page.pages.value(0).hasText(lc::MoneyToChineseCapitals(30.0))) << page.dump().toStdString();
    EXPECT_TRUE(page.pages.value(0).hasText("余姚精工"));

    // A line goes only once saved as 0, which took its stock back out and
    // opened the order line again.
    click(w.s_shanchuhang);
    EXPECT_EQ(dialogs->lastMessage(), "要删除此记录，先要把订单量改为0，再保存，然后猜可以删除");
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_goodsnum", 6.0));
    type(w.shippedEdit, "0");
    click(w.Button1);
    EXPECT_EQ(stockOf("M1"), 4.0);
    EXPECT_EQ(state(line), "未完成");
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_goodsnum", 0.0));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo"), 1);
    w.done(lc::ModalCancel);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigouruku"), 1);
}

// The server ends the desk's sessions (as a restart does) between two
// receipt lines: the second save fails with one message and keeps the typed
// quantity, saving again books it once (stock, the order line's shortfall).
// A receipt's insert, save or delete the database refuses shows the
// receipt's text for that step with the database's reason beneath it, in
// one box; stock, order line and receipt line stay as stored.
TEST_P(PurchaseWindowTest, RefusedWritesShowTheReceiptsTextWithTheCause)
{
    addGoods("M1", 0.0);
    const qint64 line = addOrderLine("M1", 10);
    TfrmCaigou w;
    click(w.s_xinjian);

    // A stored line, saved as 0 so that it may be deleted.
    pickOrderLines({line});
    click(w.s_charuhang);
    receive(w, line, "0");
    dialogs->clearShown();

    lctest::refuseWrites(db(), "caigourukugoodsinfo", "UPDATE", "lines are locked");
    receive(w, line, "4");
    lctest::expectFailureShown(*dialogs, "产品数量填写错误,操作失败！)", "lines are locked");
    EXPECT_EQ(stockOf("M1"), 0.0);
    EXPECT_EQ(shortfall(line), -10.0);
    w.Q_KaidanGoodsdetail->cancel();

    lctest::refuseWrites(db(), "caigourukugoodsinfo", "DELETE", "lines are locked");
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(line)));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    lctest::expectFailureShown(*dialogs, "删除失败，请和管理员联系", "lines are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo"), 1);

    lctest::refuseWrites(db(), "caigourukugoodsinfo", "INSERT", "lines are locked");
    pickOrderLines({line});
    click(w.s_charuhang);
    lctest::expectFailureShown(*dialogs, "请先保存开单基本信息", "lines are locked");
    EXPECT_FALSE(w.Q_KaidanGoodsdetail->isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo"), 1);
}

TEST_P(PurchaseWindowTest, ReceiptGoesOnAfterTheServerEndsTheSession)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    addGoods("M1", 0.0);
    addGoods("M2", 0.0);
    const qint64 first = addOrderLine("M1", 10);
    const qint64 second = addOrderLine("M2", 10);
    auto other = lctest::openSecond(db());
    TfrmCaigou w;
    click(w.s_xinjian);
    pickOrderLines({first, second});
    click(w.s_charuhang);
    receive(w, first, "4");
    const int shown = dialogs->messages().size();

    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(second)));
    // Lost in the middle of the save.
    lctest::loseConnectionOn(*other, "goodsdetail", "UPDATE");
    type(w.shippedEdit, "3");
    click(w.Button1);
    lctest::loseConnectionOn(*other, "goodsdetail", "UPDATE", false);
    ASSERT_EQ(dialogs->messages().size(), shown + 1);
    // The lost connection said alone, not the window's text about the input.
    EXPECT_EQ(dialogs->lastMessage(), lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost));
    EXPECT_EQ(w.shippedEdit->text(), "3");
    EXPECT_EQ(stockOf("M2"), 0.0);
    click(w.Button1);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);
    EXPECT_EQ(stockOf("M2"), 3.0);

    // Ended while the desk was idle: the next save goes on unnoticed.
    lctest::endOtherSessions(*other);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(first)));
    type(w.shippedEdit, "5");
    click(w.Button1);
    EXPECT_EQ(dialogs->messages().size(), shown + 1) << dialogs->lastMessage().toStdString();

    EXPECT_EQ(stockOf("M1"), 5.0);
    EXPECT_EQ(stockOf("M2"), 3.0);
    EXPECT_EQ(shortfall(first), -5.0);
    EXPECT_EQ(shortfall(second), -7.0);
    EXPECT_EQ(scalar("SELECT SUM(kdgd_ssgoodsnum) FROM caigourukugoodsinfo").toDouble(), 8.0);
}

// The receipt date of a line is chosen through its picker: entering the
// picker shows today without touching the line (the focus coming back from
// its calendar is no entry), a change edits the line, and
// the save stores the date with the quantity. A later insert takes the date
// of the line on show.
TEST_P(PurchaseWindowTest, ReceiptDateIsChosenThroughItsPicker)
{
    addGoods("M1", 0.0);
    const qint64 first = addOrderLine("M1", 10);
    const qint64 second = addOrderLine("M1", 10);
    TfrmCaigou w;
    w.DateTimePicker3->setDate(QDate(2024, 1, 2));   // nothing on show: no line to change
    EXPECT_FALSE(w.lineUnsaved());
    click(w.s_xinjian);
    pickOrderLines({first});
    click(w.s_charuhang);
    EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("kdgd_riqi")->asDate(), QDate::currentDate());
    EXPECT_TRUE(w.DBEdit13->isVisible() || !w.isVisible());
    EXPECT_TRUE(w.DBEdit13->isReadOnly());

    w.DateTimePicker3->setDate(QDate(2024, 1, 2));
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(w.DateTimePicker3, &in);
    EXPECT_EQ(w.DateTimePicker3->date(), QDate::currentDate());
    EXPECT_FALSE(w.lineUnsaved());

    w.DateTimePicker3->setDate(QDate(2024, 5, 3));
    EXPECT_TRUE(w.lineUnsaved());
    // The focus back from the calendar (or another window) keeps the day.
    for (Qt::FocusReason back : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent again(QEvent::FocusIn, back);
        QCoreApplication::sendEvent(w.DateTimePicker3, &again);
        EXPECT_EQ(w.DateTimePicker3->date(), QDate(2024, 5, 3));
    }
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_EQ(w.DBEdit13->text(), w.Q_KaidanGoodsdetail->fieldByName("kdgd_riqi")->asString());
    type(w.shippedEdit, "4");
    click(w.Button1);
    EXPECT_FALSE(w.lineUnsaved()) << dialogs->messages().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT kdgd_riqi FROM caigourukugoodsinfo WHERE kdgd_dingdanid = ?", {QString::number(first)})
                  .toDateTime()
                  .date(),
              QDate(2024, 5, 3));
    EXPECT_EQ(stockOf("M1"), 4.0);
    lctest::shot(w, "frmCaigou_date", true);

    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_dingdanid", QString::number(first)));
    pickOrderLines({second});
    click(w.s_charuhang);
    // The new line is the one on show, not the saved one.
    EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("kdgd_dingdanid")->asString(), QString::number(second));
    EXPECT_EQ(scalar("SELECT kdgd_riqi FROM caigourukugoodsinfo WHERE kdgd_dingdanid = ?", {QString::number(second)})
                  .toDateTime()
                  .date(),
              QDate(2024, 5, 3));
}

// The receipt New stores carries the moment it was made; a second New
// waits until a line has been saved.
TEST_P(PurchaseWindowTest, SecondNewWaitsForASavedLine)
{
    addGoods("M1", 0.0);
    const qint64 line = addOrderLine("M1", 10);
    const auto now = [] {
        const QDateTime t = QDateTime::currentDateTime();
        return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
    };
    TfrmCaigou w;
    const QDateTime before = now();
    click(w.s_xinjian);
    const QDateTime after = now();
    const QDateTime made = scalar("SELECT kdin_date FROM caigouruku").toDateTime();
    EXPECT_TRUE(before <= made && made <= after) << made.toString(Qt::ISODate).toStdString();

    for (bool inserted : {false, true}) {
        if (inserted) {
            pickOrderLines({line});
            click(w.s_charuhang);   // a line, not yet saved
        }
        click(w.s_xinjian);
        EXPECT_EQ(dialogs->lastMessage(), "先操作此笔，完成后退出再新建");
        EXPECT_EQ(count("SELECT COUNT(*) FROM caigouruku"), 1);
        EXPECT_EQ(counter("CGRK"), 2);
    }
    receive(w, line, "4");
    click(w.s_xinjian);
    EXPECT_EQ(w.DBEdit1->text(), "000002");
    EXPECT_EQ(counter("CGRK"), 3);
}

TEST_P(PurchaseWindowTest, PickerOffersOpenLinesAndItsSearchLeavesInternalOnesOut)
{
    addGoods("M1", 0.0);
    addOrderLine("M1", 5);
    addOrderLine("M1", 5, "内部");
    const qint64 closed = addOrderLine("M1", 5);
    db().execute("UPDATE caigoudetail SET scod_state = '完成' WHERE id = ?", {closed});
    db().execute("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_kdanhao) "
                 "VALUES ('000010', 'M1', '未完成', 'C%1')");
    TfrmSearchGoods2 f;
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 3);
    f.chkHuoHao->setChecked(false);
    f.chkDingdanhao->setChecked(false);
    f.chkkehu->setChecked(false);
    f.BitBtn1Click();
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 1);   // no supplier: "<> 内部" leaves it out too
    f.Button1Click();
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 1);
    f.Button2Click();
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 1);
    // Typed text is matched as it is; a ticked empty box matches any value.
    f.chkDingdanhao->setChecked(true);
    f.txtdingdanhao->setText("%");
    f.BitBtn1Click();
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 0);
    f.txtdingdanhao->setText("CG-");
    f.chkkehu->setChecked(true);
    f.DBLookupComboBox1->setEditText("精工");
    f.BitBtn1Click();
    EXPECT_EQ(f.Q_SearchGoods->recordCount(), 1);
}

TEST_P(PurchaseWindowTest, ReceiptOfTwentyFourLinesIsNotPrinted)
{
    addGoods("M1", 0.0);
    QList<qint64> lines;
    for (int i = 0; i < 24; ++i)
        lines << addOrderLine("M1", 1);
    TfrmCaigou w;
    click(w.s_xinjian);
    for (int i = 0; i < 22; ++i)
        db().execute("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid) VALUES (?, ?)",
                     {w.DBEdit1->text(), QString::number(lines[i])});
    pickOrderLines({lines[22]});
    click(w.s_charuhang);
    ASSERT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo"), 23) << dialogs->messages().join("|").toStdString();
    lc::PageModel page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmCaigou23", QSize(800, 900));
    EXPECT_EQ(page.layoutName, "TfrmRCaigou");
    pickOrderLines({lines[23]});
    click(w.s_charuhang);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigourukugoodsinfo"), 24) << dialogs->messages().join("|").toStdString();
    dialogs->clearShown();
    click(w.s_dayin);
    EXPECT_EQ(dialogs->lastMessage(), "此单据有24行，超过23行不能打印");
}

TEST_P(PurchaseWindowTest, PurchaseOrderByHandAndFromAPlan)
{
    addGoods("M1", 5.0, 1.5);
    addGoods("M2", 0.0, 2.5);
    addGoods("P1", 0.0);
    db().execute("INSERT INTO supplier (supp_company) VALUES ('余姚精工')");
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES "
                 "('P1', 'M1', 1), ('P1', 'M2', 2)");
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('SC1', 'P1', 3)");
    TfrmCaigouRecord w;
    EXPECT_EQ(w.objectName(), "frmCaigouRecord");
    EXPECT_EQ(w.bt_zhengji->text(), "批量输入");
    click(w.s_xinjian);
    const QString number = w.numberEdit()->text();
    EXPECT_EQ(number, "000001");
    // Lines need a purchase order number.
    click(w.SpeedButton6);
    click(w.s_charuhang);
    EXPECT_EQ(dialogs->lastMessage(), "请先新建订单，然后再添加商品");
    type(w.partnerOrderEdit, "CG-01");
    type(w.partnerEdit, "精工");
    w.DBGrid3CellClick();
    click(w.SpeedButton6);
    EXPECT_EQ(scalar("SELECT seco_custcompany FROM caigou").toString(), "余姚精工");

    pickGoods({"M1"});
    click(w.s_charuhang);
    type(w.quantityEdit, "10");
    click(w.Button1);
    EXPECT_EQ(scalar("SELECT scod_goodsnum FROM caigoudetail").toDouble(), -10.0);
    EXPECT_EQ(scalar("SELECT scod_kehuming FROM caigoudetail").toString(), "余姚精工");
    // The line may name a supplier of its own, from its popup.
    db().execute("INSERT INTO supplier (supp_company) VALUES ('慈溪华达')");
    type(w.DBEdit14, "华达");
    EXPECT_EQ(w.Q_Customer1->recordCount(), 1);
    w.DBGrid5CellClick();
    click(w.Button1);
    EXPECT_EQ(scalar("SELECT scod_kehuming FROM caigoudetail").toString(), "慈溪华达");
    // Stock 5 against 10 owed: nothing available.
    EXPECT_EQ(scalar("SELECT kygoodsnum FROM goodsdetail WHERE ourserial = 'M1'").toDouble(), 0.0);

    // From the plan: M1 3 more, M2 6 new; the plan list stays whole.
    click(w.bt_zhengji);
    click(w.SpeedButton2);
    EXPECT_EQ(dialogs->lastMessage(), "请输入交货日期");
    w.DateTimePicker2->setDate(QDate(2024, 5, 1));
    ASSERT_TRUE(w.Q_Shengchan->locate("scgi_no", "SC1"));
    click(w.SpeedButton2);
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM caigoudetail WHERE scod_ourserial = 'M1'").toDouble(), 13.0);
    EXPECT_EQ(scalar("SELECT scod_dingdannum FROM caigoudetail WHERE scod_ourserial = 'M2'").toDouble(), 6.0);
    EXPECT_EQ(w.T_SaleDetail->recordCount(), 2);
    EXPECT_EQ(w.Q_Shengchan->recordCount(), 1);

    // A line that a receipt points to is not deleted.
    const qint64 m1 = scalar("SELECT id FROM caigoudetail WHERE scod_ourserial = 'M1'").toLongLong();
    db().execute("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid) VALUES ('000001', ?)",
                 {QString::number(m1)});
    ASSERT_TRUE(w.T_SaleDetail->locate("id", m1));
    type(w.quantityEdit, "0");
    click(w.Button1);
    ASSERT_TRUE(w.T_SaleDetail->locate("id", m1));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    EXPECT_EQ(dialogs->lastMessage(), "送货单中有该订单，所以不能删除");
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigoudetail"), 2);

    lc::PageModel page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmCaigouRecord", QSize(800, 900));
    EXPECT_EQ(page.layoutName, "TfrmRCaigouRecord");
    EXPECT_TRUE(page.pages.value(0).hasText("余姚精工")) << page.dump().toStdString();
}

} // namespace
