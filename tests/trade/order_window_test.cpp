// The customer-order window: the order's life cycle (New, header, lines,
// save with shortfall and available quantity, delete of the last line,
// close) and the number that is never handed out twice.
#include "production/FormShengchanJihualb.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formsalerecord.h"
#include "trade_window_fixture.h"
#include "ui/page_control.h"

#include <QDate>
#include <QDateEdit>
#include <functional>
#include <memory>

namespace {

class OrderWindowTest : public TradeWindowTest {
protected:
    QString newOrder(TfrmSaleRecord& w, const QString& customerOrder)
    {
        click(w.s_xinjian);
        type(w.partnerOrderEdit, customerOrder);
        click(w.SpeedButton6);
        return w.numberEdit()->text();
    }
    void saveQuantity(TfrmSaleRecord& w, const QString& text)
    {
        type(w.quantityEdit, text);
        click(w.Button1);
    }
};

LC_BOTH_BACKENDS(OrderWindowTest);

TEST_P(OrderWindowTest, LifeCycleGivesNoNumberTwice)
{
    addGoods("P1", 20.0, 8.5);
    addGoods("P2", 0.0);
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('C1', '宁波海丰')");
    {
        TfrmSaleRecord w;
        EXPECT_EQ(w.objectName(), "frmSaleRecord");
        EXPECT_EQ(w.numberEdit()->objectName(), "DBEdit2");
        click(w.s_xinjian);
        EXPECT_EQ(w.numberEdit()->text(), "000001");
        // Lines wait for the customer's order number.
        click(w.s_charuhang);
        EXPECT_EQ(dialogs->lastMessage(), "请先新建订单，然后再添加商品");
        type(w.partnerOrderEdit, "HF-01");
        click(w.s_charuhang);
        EXPECT_EQ(dialogs->lastMessage(), "请先按保存按钮（客户信息保存），然后在插入行");
        click(w.SpeedButton6);
        // A second New waits for a line save.
        click(w.s_xinjian);
        EXPECT_EQ(dialogs->lastMessage(), "先操作此笔，完成后退出再新建");

        pickGoods({"P1", "P2"});
        click(w.s_charuhang);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail WHERE scod_secono = '000001' AND scod_state = '未完成' "
                        "AND scod_kdanhao = 'HF-01' AND scod_addr = '送货上门'"),
                  2);
        EXPECT_EQ(scalar("SELECT scod_price FROM sellcontractdetail WHERE scod_ourserial = 'P1'").toDouble(), 8.5);

        lctest::shot(w, "frmSaleRecord", true);
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        saveQuantity(w, "12");
        EXPECT_EQ(scalar("SELECT scod_goodsnum FROM sellcontractdetail WHERE scod_ourserial = 'P1'").toDouble(), -12.0);
        EXPECT_EQ(scalar("SELECT kygoodsnum FROM goodsdetail WHERE ourserial = 'P1'").toDouble(), 8.0);
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        saveQuantity(w, "10");
        EXPECT_EQ(scalar("SELECT scod_goodsnum FROM sellcontractdetail WHERE scod_ourserial = 'P1'").toDouble(), -10.0);
        EXPECT_EQ(scalar("SELECT kygoodsnum FROM goodsdetail WHERE ourserial = 'P1'").toDouble(), 10.0);

        // An empty delivery date takes that of the line current before.
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        w.DateTimePicker1->setDate(QDate(2024, 5, 6));
        click(w.Button1);
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P2"));
        type(w.quantityEdit, "3");
        w.DBEdit4Exit();
        click(w.Button1);
        EXPECT_EQ(scalar("SELECT scod_deadline FROM sellcontractdetail WHERE scod_ourserial = 'P2'").toDate(),
                  QDate(2024, 5, 6));

        // The header save writes customer and order numbers into every line.
        type(w.partnerEdit, "宁波海丰");
        type(w.planEdit, "JH-7");
        click(w.SpeedButton6);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail WHERE scod_kehuming = '宁波海丰' AND scod_jihuadan = 'JH-7'"),
                  2);

        // Lines go only after their quantity was saved as 0.
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        click(w.s_shanchuhang);
        EXPECT_EQ(dialogs->lastMessage(), "要删除此记录，先要把订单量改为0，再保存，然后猜可以删除");
        saveQuantity(w, "0");
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
        dialogs->answerQuestion(true, "您确定要删除吗？");
        click(w.s_shanchuhang);
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P2"));
        saveQuantity(w, "0");
        ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P2"));
        dialogs->answerQuestion(true, "您确定要删除吗？");
        click(w.s_shanchuhang);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail"), 0);
        EXPECT_EQ(counter("KHDD"), 2);
        w.done(lc::ModalCancel);
    }
    // The empty order went at close, with its number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract"), 0);
    EXPECT_EQ(counter("KHDD"), 1);

    TfrmSaleRecord w;
    const QString number = newOrder(w, "HF-02");
    EXPECT_EQ(number, "000001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract WHERE seco_no = '000001'"), 1);
    EXPECT_EQ(counter("KHDD"), 2);
}

// Picked goods the database refuses to store as lines show the order's text
// with the database's reason beneath it, in one box; no line is left
// behind. Customer and purchase orders alike.
TEST_P(OrderWindowTest, RefusedLineInsertShowsTheOrdersTextWithTheCause)
{
    addGoods("P1", 0.0);
    const auto check = [&](lc::OrderDocumentWindow& w, const QString& lineTable) {
        SCOPED_TRACE(lineTable.toStdString());
        click(w.s_xinjian);
        type(w.partnerOrderEdit, "HF-01");
        click(w.SpeedButton6);
        dialogs->clearShown();
        lctest::refuseWrites(db(), lineTable, "INSERT", "lines are locked");
        pickGoods({"P1"});
        click(w.s_charuhang);
        lctest::expectFailureShown(*dialogs, "请先保存客户订单基本信息", "lines are locked");
        EXPECT_FALSE(w.lines()->isEditing());
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + lineTable), 0);
    };
    {
        TfrmSaleRecord w;
        check(w, "sellcontractdetail");
        // The whole-machine insert stores all of its lines or none.
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('M1', 'P1', 2)");
        click(w.bt_zhengji);
        w.t_zjbianhao->setText("M1");
        w.t_zjnum->setText("5");
        w.DateTimePicker2->setDate(QDate(2024, 4, 1));
        click(w.SpeedButton2);
        lctest::expectFailureShown(*dialogs, "请先保存客户订单基本信息", "lines are locked");
        EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail"), 0);
    }
    TfrmCaigouRecord w;
    check(w, "caigoudetail");
    // The batch input from a plan likewise.
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('SC1', 'M1', 3)");
    click(w.bt_zhengji);
    w.DateTimePicker2->setDate(QDate(2024, 5, 1));
    w.Q_Shengchan->close();
    w.Q_Shengchan->open();
    ASSERT_TRUE(w.Q_Shengchan->locate("scgi_no", "SC1"));
    click(w.SpeedButton2);
    lctest::expectFailureShown(*dialogs, "请先保存客户订单基本信息", "lines are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM caigoudetail"), 0);
}

TEST_P(OrderWindowTest, OlderOrderKeepsItsHeaderAndTheCounter)
{
    addGoods("P1", 0.0);
    TfrmSaleRecord w;
    newOrder(w, "A");
    pickGoods({"P1"});
    click(w.s_charuhang);
    saveQuantity(w, "0");
    newOrder(w, "B");   // 000002: the first order is no longer the newest
    pickGoods({"P1"});
    click(w.s_charuhang);   // with a line, so that leaving it keeps it
    w.openOrder("000001");
    ASSERT_TRUE(w.T_SaleDetail->locate("scod_ourserial", "P1"));
    dialogs->answerQuestion(true, "您确定要删除吗？");
    click(w.s_shanchuhang);
    w.done(lc::ModalCancel);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract WHERE seco_no = '000001'"), 1);
    // Neither header on show at close is the window's: nothing is given back.
    EXPECT_EQ(counter("KHDD"), 3);
}

// The plan button opens the plan of the order on show, made from its lines.
TEST_P(OrderWindowTest, PlanButtonPlansTheOrderOnShow)
{
    addGoods("P1", 0.0);
    TfrmSaleRecord w;
    const QString order = newOrder(w, "A");
    pickGoods({"P1"});
    click(w.s_charuhang);
    saveQuantity(w, "8");
    dialogs->answerModal([&](QWidget* win) -> int {
        auto* f = qobject_cast<TfrmShengchanJihualb*>(win);
        EXPECT_NE(f, nullptr);
        if (!f)
            return lc::ModalCancel;
        EXPECT_EQ(f->Edit1->text(), order);
        EXPECT_EQ(f->Q_SaleDetaillb->recordCount(), 1);
        EXPECT_EQ(f->DBEdit1->text(), "8");
        click(f->Button1);
        return lc::ModalCancel;
    });
    click(w.SpeedButton3);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo WHERE scgi_dingdanhao = ? AND scgi_goodsnum = 8",
                    {order}),
              1);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(OrderWindowTest, WholeMachineInsertOfATwoComponentProduct)
{
    addGoods("M1", 0.0, 999.0);
    addGoods("C1", 0.0, 1.5);
    addGoods("C2", 0.0, 4.0);
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('M1', 'C1', 2)");
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('M1', 'C2', 3)");
    TfrmSaleRecord w;
    click(w.s_xinjian);
    click(w.bt_zhengji);
    ASSERT_FALSE(w.Panel2->isHidden());
    w.t_zjbianhao->setText("M1");
    w.t_zjnum->setText("5");
    w.DateTimePicker2->setDate(QDate(2024, 4, 1));
    EXPECT_EQ(w.t_jhriqi->text(), "2024-04-01");
    // The refusals of Insert lines: the header must be stored with the
    // customer's order number.
    type(w.partnerOrderEdit, "HF-9");
    click(w.SpeedButton2);
    EXPECT_EQ(dialogs->lastMessage(), "请先按保存按钮（客户信息保存），然后在插入行");
    click(w.SpeedButton6);
    // A number of machines too large to keep exactly: refused, nothing stored.
    for (const char* tooLarge : {"1e308", "110101199003071234"}) {
        w.t_zjnum->setText(tooLarge);
        click(w.SpeedButton2);
        EXPECT_EQ(dialogs->lastMessage(), "数量或金额太大，超出可以保存的范围");
        EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail"), 0);
    }
    w.t_zjnum->setText("5");
    click(w.SpeedButton2);
    EXPECT_TRUE(w.Panel2->isHidden());
    struct Line { const char* goods; double qty, price; } expected[] = {{"C1", 10, 1.5}, {"C2", 15, 4.0}};
    for (const Line& e : expected) {
        EXPECT_EQ(scalar("SELECT scod_dingdannum FROM sellcontractdetail WHERE scod_ourserial = ?", {e.goods}).toDouble(), e.qty);
        EXPECT_EQ(scalar("SELECT scod_goodsnum FROM sellcontractdetail WHERE scod_ourserial = ?", {e.goods}).toDouble(), -e.qty);
        EXPECT_EQ(scalar("SELECT scod_price FROM sellcontractdetail WHERE scod_ourserial = ?", {e.goods}).toDouble(), e.price);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail WHERE scod_secono = '000001' AND scod_kdanhao = 'HF-9' "
                    "AND scod_state = '未完成'"),
              2);
    EXPECT_EQ(scalar("SELECT scod_deadline FROM sellcontractdetail WHERE scod_ourserial = 'C1'").toDate(), QDate(2024, 4, 1));
    const lc::PageModel page = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "frmSaleRecord", QSize(900, 700));
    EXPECT_EQ(page.layoutName, "TfrmRSalerecord");
    EXPECT_TRUE(page.pages.value(0).hasText("C2")) << page.dump().toStdString();
    EXPECT_TRUE(page.pages.value(0).hasText("HF-9"));
    // The order has lines: its number stays taken at close.
    w.done(lc::ModalCancel);
    EXPECT_EQ(counter("KHDD"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract"), 1);
}

TEST_P(OrderWindowTest, LeavingAnEmptyNewOrderAsksAndGivesItsNumberBack)
{
    TfrmSaleRecord w;
    newOrder(w, "A");
    EXPECT_EQ(counter("KHDD"), 2);
    dialogs->answerQuestion(false, "您做的修改或添加还未保存，要放弃吗？  ");
    EXPECT_FALSE(w.PageControl1->requestPage(0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract"), 1);
    dialogs->answerQuestion(true, "您做的修改或添加还未保存，要放弃吗？  ");
    EXPECT_TRUE(w.PageControl1->requestPage(0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract"), 0);
    EXPECT_EQ(counter("KHDD"), 1);
    // Lines wait for a new order now.
    click(w.s_charuhang);
    EXPECT_EQ(dialogs->lastMessage(), "请先新建订单，然后再添加商品");
}

// Both order windows open on no order: the tools that act on an order are
// hidden and do nothing until one is opened or made by New; the newest order
// stays as it is. The purchase order offers 批量输入 from the start: its
// panel shows, and its confirm refuses with the batch's own failure text.
TEST_P(OrderWindowTest, NothingActsOnAnOrderBeforeOneIsOpened)
{
    addGoods("P1", 0.0);
    addGoods("M1", 0.0);
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('M1', 'P1', 2)");
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('SC1', 'M1', 1)");
    struct Kind {
        const char* header;
        const char* lines;
        std::function<lc::OrderDocumentWindow*()> make;
        bool panelOffered;          // bt_zhengji shown, and its panel, before an order is open
        const char* confirmRefusal; // what the panel's confirm says without an order
    } kinds[] = {{"sellcontract", "sellcontractdetail", [] { return new TfrmSaleRecord; }, false,
                  "请先新建订单，然后再添加商品"},
                 {"caigou", "caigoudetail", [] { return new TfrmCaigouRecord; }, true, "请先保存客户订单基本信息"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.header);
        db().execute(QString("INSERT INTO %1 (seco_no, seco_duifangdingdan) VALUES ('000001', 'A')").arg(k.header));
        db().execute(QString("INSERT INTO %1 (scod_secono, scod_ourserial, scod_state, scod_dingdannum, scod_goodsnum) "
                             "VALUES ('000001', 'P1', '未完成', 5, -5)")
                         .arg(k.lines));
        const QString lineSql = QString("SELECT COUNT(*) FROM %1 WHERE scod_state = '未完成'").arg(k.lines);
        std::unique_ptr<lc::OrderDocumentWindow> w(k.make());
        QList<QToolButton*> tools;
        for (const char* name : {"s_wancheng", "s_weiwancheng", "s_chengpintianjia", "bt_zhengji"})
            tools << w->findChild<QToolButton*>(name);
        ASSERT_EQ(tools.count(nullptr), 0);
        for (QToolButton* b : tools)
            EXPECT_EQ(b->isHidden(), b != w->bt_zhengji || !k.panelOffered) << b->objectName().toStdString();
        EXPECT_EQ(w->numberOnShow(), "");
        EXPECT_EQ(w->lines()->recordCount(), 0);
        lctest::shot(*w, QString("%1_no_order").arg(k.header), true);

        w->s_wanchengClick();
        if (k.panelOffered)
            click(w->bt_zhengji);
        else
            w->bt_zhengjiClick();
        EXPECT_EQ(w->Panel2->isHidden(), !k.panelOffered);
        w->t_zjbianhao->setText("M1");
        w->t_zjnum->setText("1");
        w->DateTimePicker2->setDate(QDate(2024, 4, 1));
        dialogs->clearShown();
        w->SpeedButton2Click();
        EXPECT_EQ(dialogs->messages(), QStringList{k.confirmRefusal});
        if (auto* sale = qobject_cast<TfrmSaleRecord*>(w.get())) {
            click(sale->SpeedButton3);   // the plan of no order
            EXPECT_EQ(dialogs->lastMessage(), "请先输入订单量，才能开生产计划单");
        }
        EXPECT_EQ(count(lineSql), 1);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1").arg(k.lines)), 1);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1").arg(k.header)), 1);

        // Opened, the order's tools are there and act on it.
        w->openOrder("000001");
        for (QToolButton* b : tools)
            EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
        w->s_wanchengClick();
        EXPECT_EQ(count(lineSql), 0);
        // New hides them until its order is stored, then shows them.
        db().execute("UPDATE Serial SET Seri_Num = 2 WHERE seri_cata IN ('KHDD', 'CGDD')");
        w->counter()->reread();
        click(w->s_xinjian);
        EXPECT_EQ(w->numberOnShow(), "000002");
        EXPECT_FALSE(w->s_wancheng->isHidden());
        w->done(lc::ModalCancel);
    }
}

// "修正编号" right after New: the empty order still goes at close, and both
// numbers come back.
TEST_P(OrderWindowTest, CloseAfterCorrectionGivesBothNumbersBack)
{
    TfrmSaleRecord w;
    newOrder(w, "A");
    click(w.SpeedButton1);
    EXPECT_EQ(counter("KHDD"), 3);
    w.done(lc::ModalCancel);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontract"), 0);
    EXPECT_EQ(counter("KHDD"), 1);
}

TEST_P(OrderWindowTest, OddOrderNumbersAreTintedWhateverTheText)
{
    TfrmSaleRecord w;
    const auto hook = [&](const QString& number) {
        db().execute("DELETE FROM sellcontractdetail");
        db().execute("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial) VALUES (?, 'P1')", {number});
        w.Q_SaleDetaillb->refresh();
        return w.DBGrid1->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(hook("000003"), QColor(177, 185, 248));
    EXPECT_FALSE(hook("000004").isValid());
    EXPECT_FALSE(hook("A-17").isValid());
    EXPECT_FALSE(hook("").isValid());
}

} // namespace
