// The stock-in windows: numbering and give-back, lines from the picker,
// saving with the stock change, deleting only after a saved 0, the supplier
// popup, the date picker, the guards against leaving an unsaved line.
#include "stock/Formqtruku.h"
#include "stock/Formruku.h"
#include "stock/Formrukub.h"
#include "stock/Formqtrukubf.h"
#include "stock_window_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>

namespace {

class StockInWindowTest : public StockWindowTest {
protected:
    QVariant lineQty(const QString& goods, const QString& table = "crukugoodsinfo")
    {
        return scalar(QString("SELECT goin_goodsnum FROM %1 WHERE goin_ourserial = ?").arg(table), {goods});
    }
    int headers(const QString& table = "crukugoods") { return count(QString("SELECT COUNT(*) FROM %1").arg(table)); }
};

LC_BOTH_BACKENDS(StockInWindowTest);

TEST_P(StockInWindowTest, ReceivingGoodsRaisesStockByTheDifferenceSaved)
{
    addGoods("M1", QVariant());   // empty stock counts as 0
    addGoods("M2", 5.0);
    TfrmRuku w;
    EXPECT_EQ(w.objectName(), "frmRuku");
    EXPECT_EQ(w.windowTitle(), "材料入库");
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_FALSE(w.s_charuhang->isEnabled());

    const QString number = newDocumentWithLines(w, {"M1", "M2"});
    EXPECT_EQ(number, "000001");
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods WHERE rkgo_no = '000001'"), 1);
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);

    // Picked lines: number, goods, default manner, today; no quantity, no stock change.
    ASSERT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo WHERE goin_no = '000001'"), 2);
    EXPECT_EQ(scalar("SELECT goin_rukufangshi FROM crukugoodsinfo WHERE goin_ourserial = 'M1'").toString(), "生产入库");
    EXPECT_EQ(scalar("SELECT goin_riqi FROM crukugoodsinfo WHERE goin_ourserial = 'M1'").toDate(), QDate::currentDate());
    EXPECT_TRUE(lineQty("M1").isNull());
    EXPECT_TRUE(stockOf("M1").isNull());
    EXPECT_EQ(stockOf("M2").toDouble(), 5.0);

    // 10, then 4, then 4 again on one line: +10, -6, 0.
    gotoLine(w, "M1");
    EXPECT_FALSE(w.quantityEdit()->isHidden());
    typeQuantity(w, "10");
    EXPECT_TRUE(w.s_baocun->isEnabled());
    EXPECT_TRUE(w.Button1->isEnabled());
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(stockOf("M1").toDouble(), 10.0);
    EXPECT_EQ(lineQty("M1").toDouble(), 10.0);
    EXPECT_FALSE(w.s_baocun->isEnabled());

    gotoLine(w, "M1");
    EXPECT_EQ(w.Edit1->text(), "10");
    saveQuantity(w, "4");
    EXPECT_EQ(stockOf("M1").toDouble(), 4.0);
    gotoLine(w, "M1");
    saveQuantity(w, "4");
    EXPECT_EQ(stockOf("M1").toDouble(), 4.0);
    EXPECT_EQ(lineQty("M1").toDouble(), 4.0);

    // A negative quantity is fine while the stock stays at or above 0.
    gotoLine(w, "M2");
    saveQuantity(w, "-5");
    EXPECT_EQ(stockOf("M2").toDouble(), 0.0);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
    shot(w, "stock_in_detail");
}

TEST_P(StockInWindowTest, SaveRefusals)
{
    addGoods("M1", 0.0);
    addGoods("GONE", 0.0);
    TfrmRuku w;
    newDocumentWithLines(w, {"M1", "GONE"});
    gotoLine(w, "M1");
    saveQuantity(w, "10");
    db().execute("UPDATE goodsdetail SET GoodsNum = 3 WHERE ourserial = 'M1'");   // others took goods out

    // Lowering 10 to 5 would leave 5 + 3 - 10 < 0: refused, nothing written,
    // the line stays in edit to be corrected.
    gotoLine(w, "M1");
    saveQuantity(w, "5");
    EXPECT_EQ(dialogs->lastMessage(), "库存为负数，或者检查以前操作是否有错，看看这个货物是否已经开单");
    EXPECT_EQ(stockOf("M1").toDouble(), 3.0);
    EXPECT_EQ(lineQty("M1").toDouble(), 10.0);
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());
    w.DBGrid2Enter();   // leaving through the grid cancels it
    EXPECT_EQ(dialogs->lastMessage(), "修改不成功，数据没有保存不能移动，请重新修改你要修改的数据保存后才能移动");
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());

    struct Case {
        const char* goods;
        const char* typed;
        const char* message;
        bool staysInEdit;
    } cases[] = {
        {"M1", "", "！数量不能为空", false},
        {"M1", "abc", "输入有误(没有此生产货号和在产品数量填写错误)\n“abc”不是有效的数字", true},
        {"GONE", "2", "数据库中没有此产品号", true},
    };
    db().execute("DELETE FROM goodsdetail WHERE ourserial = 'GONE'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clearShown();
        gotoLine(w, c.goods);
        typeQuantity(w, c.typed);
        w.s_baocunClick();
        EXPECT_EQ(dialogs->lastMessage(), c.message);
        EXPECT_EQ(w.Q_GoodsInfo->isEditing(), c.staysInEdit);
        EXPECT_EQ(stockOf("M1").toDouble(), 3.0);
        EXPECT_EQ(lineQty("M1").toDouble(), 10.0);
        if (w.Q_GoodsInfo->isEditing())
            w.Q_GoodsInfo->cancel();
    }
    EXPECT_TRUE(lineQty("GONE").isNull());
}

TEST_P(StockInWindowTest, QuantityReachesTheDatabaseOnlyThroughSave)
{
    addGoods("M1", 0.0);
    addGoods("M2", 0.0);
    TfrmRuku w;
    newDocumentWithLines(w, {"M1", "M2"});
    gotoLine(w, "M1");
    typeQuantity(w, "7");
    // Any other way of posting the typed quantity (a move of the cursor) is
    // refused: the stock and the line stay as they were.
    EXPECT_THROW(w.Q_GoodsInfo->next(), lc::DataError);
    EXPECT_TRUE(lineQty("M1").isNull());
    EXPECT_EQ(stockOf("M1").toDouble(), 0.0);
    // New and insert are refused while the line is unsaved.
    w.s_xinjianClick();
    EXPECT_EQ(dialogs->lastMessage(), "先按保存按钮，进行保存后在新建");
    w.s_charuhangClick();
    EXPECT_EQ(dialogs->lastMessage(), "请先保存商品信息，然后在添加");
    EXPECT_EQ(counter("CRK"), 2);
    w.Q_GoodsInfo->cancel();
}

TEST_P(StockInWindowTest, LineIsDeletedOnlyAfterItsQuantityWasSavedAsZero)
{
    addGoods("M1", 0.0);
    TfrmRuku w;
    newDocumentWithLines(w, {"M1"});
    const QString refusal = "要删除此记录，先要把订单量改为0，再保存，然后猜可以删除";

    w.s_shanchuhangClick();   // picked, never saved
    EXPECT_EQ(dialogs->lastMessage(), refusal);
    saveQuantity(w, "6");
    gotoLine(w, "M1");
    w.s_shanchuhangClick();
    EXPECT_EQ(dialogs->lastMessage(), refusal);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 1);

    gotoLine(w, "M1");
    saveQuantity(w, "0");
    EXPECT_EQ(stockOf("M1").toDouble(), 0.0);
    gotoLine(w, "M1");
    dialogs->answerQuestion(false, "您确定要删除吗？");
    w.s_shanchuhangClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 1);
    dialogs->answerQuestion(true, "您确定要删除吗？");
    w.s_shanchuhangClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 0);
    EXPECT_EQ(stockOf("M1").toDouble(), 0.0);
    EXPECT_EQ(dialogs->shown().last().caption, "警告");
}

// A refused line insert or delete shows the window's text with the
// database's reason beneath it, once; nothing changes.
TEST_P(StockInWindowTest, RefusedInsertAndDeleteShowTheWindowsTextWithTheCause)
{
    addGoods("M1", 0.0);
    TfrmRuku w;
    newDocumentWithLines(w, {"M1"});
    saveQuantity(w, "0");
    dialogs->clearShown();

    refuseWrites("crukugoodsinfo", "DELETE", "lines are locked");
    gotoLine(w, "M1");
    dialogs->answerQuestion(true, "您确定要删除吗？");
    w.s_shanchuhangClick();
    lctest::expectFailureShown(*dialogs, "删除失败，请和管理员联系", "lines are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 1);

    refuseWrites("crukugoodsinfo", "INSERT", "lines are locked");
    pickGoods({"M1"});
    QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
    lctest::expectFailureShown(*dialogs, "请先保存入库基本信息", "lines are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 1);
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
}

TEST_P(StockInWindowTest, SupplierIsChosenFromThePopupAndCutToTheColumn)
{
    addGoods("M1", 0.0);
    const QString longName = QString(20, QChar(0x4E2D));   // 20 Chinese characters
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('1', ?)", {longName});
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('2', '100%纯棉')");
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('3', '1000件')");
    TfrmRuku w;
    newDocumentWithLines(w, {"M1"});
    lc::DbEdit* supplier = w.supplierEdit();
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->objectName(), "DBEdit5");

    // The search treats % as itself.
    supplier->setFocus();
    QTest::keyClicks(supplier, "0%");
    EXPECT_EQ(w.Q_Supplier->recordCount(), 1);
    EXPECT_EQ(w.Q_Supplier->fieldByName("supp_company")->asString(), "100%纯棉");
    w.Q_GoodsInfo->cancel();

    w.Q_Supplier->close();
    w.Q_Supplier->setSql("select * from supplier where supp_no = '1'");
    w.Q_Supplier->open();
    w.DBEdit5Click();
    EXPECT_FALSE(w.DBGrid3->isHidden());
    w.DBGrid3CellClick();
    EXPECT_TRUE(w.DBGrid3->isHidden());
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());
    saveQuantity(w, "1");
    EXPECT_EQ(scalar("SELECT goin_gonghuoshang FROM crukugoodsinfo").toString(), QString(15, QChar(0x4E2D)));
}

TEST_P(StockInWindowTest, PickedDateIsStoredAsTheLineDate)
{
    addGoods("M1", 0.0);
    TfrmRukub w;
    newDocumentWithLines(w, {"M1"});
    ASSERT_NE(w.DateTimePicker1, nullptr);
    w.DateTimePicker1->setDate(QDate(2024, 1, 2));   // another day first, its edit given up
    w.Q_GoodsInfo->cancel();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(w.DateTimePicker1, &in);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate::currentDate());
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());   // entering the picker changes nothing
    w.DateTimePicker1->setDate(QDate(2024, 2, 29));
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());
    EXPECT_EQ(w.dateEdit()->text(), "2024-02-29");
    saveQuantity(w, "3");
    EXPECT_EQ(scalar("SELECT goin_riqi FROM brukugoodsinfo").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(stockOf("M1").toDouble(), 3.0);
}

TEST_P(StockInWindowTest, NumbersAreGivenBackOnlyForTheWindowsOwnEmptyDocument)
{
    {
        // New twice, then close: only the second number comes back.
        TfrmRuku w;
        w.s_xinjianClick();
        w.s_xinjianClick();
        EXPECT_EQ(w.DBEdit1->text(), "000002");
        EXPECT_EQ(counter("CRK"), 3);
        w.s_tuichuClick();
        EXPECT_EQ(counter("CRK"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods WHERE rkgo_no = '000001'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods WHERE rkgo_no = '000002'"), 0);
    }
    {
        // The same number is handed out again.
        TfrmRuku w;
        w.s_xinjianClick();
        EXPECT_EQ(w.DBEdit1->text(), "000002");
        w.s_tuichuClick();
    }
    // A header loaded from the list is never deleted at close, even without lines.
    addGoods("M1", 0.0);
    db().execute("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial) VALUES ('000001', 'M1')");
    {
        TfrmRuku w;
        w.Q_GoodsInfolb->first();
        w.DBGrid1DblClick();
        EXPECT_EQ(w.DBEdit1->text(), "000001");
        db().execute("DELETE FROM crukugoodsinfo");
        w.s_tuichuClick();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods WHERE rkgo_no = '000001'"), 1);
    EXPECT_EQ(counter("CRK"), 2);
}

// Another user stores the next header and raises the counter after this
// window read it: the window's New makes the one after, with no box. Only a
// header stored under the number the counter stands at (written without the
// counter) refuses New, with the window's text alone, storing nothing.
TEST_P(StockInWindowTest, NewAfterAnotherUsersNewTakesTheNextNumber)
{
    TfrmRuku w;
    Tfrmqtruku other;   // another category is not affected
    std::unique_ptr<lc::Database> user2 = lctest::openSecond();
    user2->execute("INSERT INTO crukugoods (rkgo_no) VALUES ('000001')");
    user2->execute("UPDATE Serial SET Seri_Num = 2 WHERE seri_cata = 'CRK'");

    w.s_xinjianClick();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    EXPECT_EQ(w.DBEdit1->text(), "000002");
    EXPECT_EQ(counter("CRK"), 3);
    EXPECT_TRUE(w.s_charuhang->isEnabled());
    w.s_tuichuClick();   // the window's own empty document goes, its number back
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 1);   // the other user's stays

    other.s_xinjianClick();
    EXPECT_EQ(other.DBEdit1->text(), "000001");
    EXPECT_EQ(counter("QTRK"), 2);
    other.s_tuichuClick();
    EXPECT_EQ(counter("QTRK"), 1);

    user2->execute("INSERT INTO crukugoods (rkgo_no) VALUES ('000002')");
    TfrmRuku again;
    again.s_xinjianClick();
    EXPECT_EQ(dialogs->messages(), QStringList{"编号重复或者入库方式不正确"});
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 2);
    EXPECT_FALSE(again.s_charuhang->isEnabled());
    EXPECT_FALSE(again.s_shanchuhang->isEnabled());
    EXPECT_FALSE(again.T_InStock->isEditing());
    EXPECT_TRUE(again.DBEdit1->isHidden());   // the refused number is not on show
}

// New hides the editors; once the new header is stored its number shows
// with its caption, before any line is inserted.
TEST_P(StockInWindowTest, NewShowsTheStoredNumber)
{
    const std::function<lc::StockDocumentWindow*()> windows[] = {
        [] { return new TfrmRuku; }, [] { return new TfrmRukub; }, [] { return new Tfrmqtruku; },
        [] { return new Tfrmqtrukubf; }};
    for (const auto& make : windows) {
        std::unique_ptr<lc::StockDocumentWindow> w(make());
        SCOPED_TRACE(w->objectName().toStdString());
        QLabel* caption = nullptr;
        for (QLabel* l : w->TabSheet2->findChildren<QLabel*>())
            if (l->text() == "编  号")
                caption = l;
        ASSERT_NE(caption, nullptr);
        w->s_xinjianClick();
        EXPECT_EQ(w->DBEdit1->text(), "000001");
        EXPECT_FALSE(w->DBEdit1->isHidden());
        EXPECT_FALSE(caption->isHidden());
        EXPECT_TRUE(w->quantityEdit()->isHidden());   // the editors wait for lines
    }
}

TEST_P(StockInWindowTest, CounterBeyondSixDigitsRefusesNewBeforeStoringAnything)
{
    setCounter("CRK", 1000000);
    TfrmRuku w;
    w.s_xinjianClick();
    EXPECT_FALSE(dialogs->lastMessage().isEmpty());
    EXPECT_NE(dialogs->lastMessage(), "编号重复或者入库方式不正确");
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 0);
    EXPECT_EQ(counter("CRK"), 1000000);
    EXPECT_FALSE(w.s_charuhang->isEnabled());
    w.s_tuichuClick();
}

TEST_P(StockInWindowTest, CounterCorrectionPanel)
{
    TfrmRuku w;
    ASSERT_NE(w.SpeedButton1, nullptr);
    EXPECT_EQ(w.SpeedButton1->text(), "修正编号");
    w.SpeedButton1Click();
    EXPECT_FALSE(w.Panel1->isHidden());
    w.DBEdit9->selectAll();
    QTest::keyClicks(w.DBEdit9, "50");
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_TRUE(w.Panel1->isHidden());
    EXPECT_EQ(counter("CRK"), 50);
    w.s_xinjianClick();
    EXPECT_EQ(w.DBEdit1->text(), "000050");

    // A counter moved by another window meanwhile: the correction is refused
    // and the panel shows the current value again.
    w.SpeedButton1Click();
    w.DBEdit9->selectAll();
    QTest::keyClicks(w.DBEdit9, "70");
    lctest::openSecond()->execute("UPDATE Serial SET Seri_Num = 60 WHERE seri_cata = 'CRK'");
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(dialogs->lastMessage(), lc::ConflictError().message());
    EXPECT_EQ(counter("CRK"), 60);
    EXPECT_FALSE(w.Panel1->isHidden());
    EXPECT_EQ(w.DBEdit9->text(), "60");
    EXPECT_FALSE(w.T_Serial->isEditing());
    w.s_tuichuClick();

    TfrmRukub b;
    EXPECT_EQ(b.SpeedButton1, nullptr);
    EXPECT_EQ(b.findChild<QWidget*>("SpeedButton1"), nullptr);
    b.s_tuichuClick();
}

TEST_P(StockInWindowTest, ListShowsEveryLineAndOpensItsDocument)
{
    addGoods("M1", 0.0, "螺丝");
    db().execute("INSERT INTO color (Color_Cn) VALUES ('银白')");
    db().execute("INSERT INTO unit (unit_cn) VALUES ('个')");
    db().execute("UPDATE goodsdetail SET goodsspec = 'M6x20', goodscolor = 1, uniten = 1");
    db().execute("INSERT INTO rukugoodsqt (rkgo_no) VALUES ('000001')");
    db().execute("INSERT INTO rukugoodsqt (rkgo_no) VALUES ('000002')");
    const char* insert = "INSERT INTO rukugoodsinfoqt (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, "
                         "goin_gonghuoshang, goin_rukufangshi, goin_memo) VALUES (?, 'M1', ?, ?, ?, '生产入库', ?)";
    db().execute(insert, {"000001", 1, QDate(2024, 3, 1), "东方五金", ""});
    db().execute(insert, {"000002", 2, QDate(2024, 3, 2), "东方五金", "加急"});
    db().execute(insert, {"000002", 3, QDate(2024, 3, 2), "南方紧固件厂", ""});
    Tfrmqtruku w;
    EXPECT_EQ(w.windowTitle(), "内销成品入库");
    EXPECT_EQ(w.Q_GoodsInfolb->recordCount(), 3);
    EXPECT_EQ(w.Q_GoodsInfolb->fieldByName("goin_no")->asString(), "000002");   // newest document first
    EXPECT_EQ(w.Q_GoodsInfolb->fieldByName("goodsnamecn")->asString(), "螺丝");
    EXPECT_EQ(w.Q_GoodsInfolb->fieldByName("colorcn")->asString(), "银白");
    EXPECT_EQ(w.Q_GoodsInfolb->fieldByName("unitcn")->asString(), "个");
    EXPECT_EQ(w.Q_GoodsInfolb->fieldByName("goin_riqi")->asString(), "2024-03-02");
    // The detail page starts on the newest header, its editors hidden.
    EXPECT_EQ(w.DBEdit1->text(), "000002");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 2);
    EXPECT_TRUE(w.quantityEdit()->isHidden());
    shot(w, "stock_in_list");

    w.Q_GoodsInfolb->last();
    w.DBGrid1DblClick();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
    EXPECT_FALSE(w.quantityEdit()->isHidden());
    EXPECT_TRUE(w.s_charuhang->isEnabled());
    EXPECT_TRUE(w.s_shanchuhang->isEnabled());

    // Entering the list grid with an unsaved line cancels it (not in TfrmRuku).
    typeQuantity(w, "9");
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());
    w.DBGrid1->setFocus();
    QApplication::processEvents();
    w.DBGrid2Enter();
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
    EXPECT_EQ(stockOf("M1").toDouble(), 0.0);

    // Unsaved header edits ask before the page changes.
    w.T_InStock->edit();
    dialogs->answerQuestion(false, "您做的修改或添加还未保存，要放弃吗？  ");
    EXPECT_FALSE(w.PageControl1Changing());
    EXPECT_TRUE(w.T_InStock->isEditing());
    dialogs->answerQuestion(true);
    EXPECT_TRUE(w.PageControl1Changing());
    EXPECT_FALSE(w.T_InStock->isEditing());
    w.s_tuichuClick();
}

// A document whose number holds a control character (stored before such
// characters were dropped) opens from the list with its header and lines:
// the number taken from the row is looked for as it is stored.
TEST_P(StockInWindowTest, DocumentWhoseStoredNumberHoldsAControlCharacterOpensFromTheList)
{
    addGoods("M1", 0.0);
    const QString number = QStringLiteral("0000") + QChar(0x01) + QStringLiteral("7");
    db().execute("INSERT INTO rukugoodsqt (rkgo_no, rkgo_memo) VALUES (?, '旧单')", {number});
    db().execute("INSERT INTO rukugoodsinfoqt (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, 'M1', 4)", {number});
    Tfrmqtruku w;
    ASSERT_TRUE(w.Q_GoodsInfolb->locate("goin_no", number));
    w.DBGrid1DblClick();
    EXPECT_EQ(w.T_InStock->fieldByName("rkgo_no")->asString(), number);
    EXPECT_EQ(w.T_InStock->fieldByName("rkgo_memo")->asString(), "旧单");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
    w.s_tuichuClick();
}

TEST_P(StockInWindowTest, PickerCancelledAddsNothingAndOkWithNoRowPickedTakesTheMarkedRow)
{
    addGoods("M0", 0.0);
    addGoods("M1", 0.0);
    TfrmRuku w;
    w.s_charuhangClick();   // no document yet
    EXPECT_EQ(dialogs->lastMessage(), "请先新建订单，然后再添加商品");
    w.s_xinjianClick();
    cancelPicker();
    w.s_charuhangClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 0);
    // 确定 with no row picked: the row the grid marks (the cursor moved to
    // M1, nothing selected) is taken, without a message.
    dialogs->answerModal([](QWidget* win) -> int {
        auto* f = qobject_cast<TfrmSearchGoods*>(win);
        EXPECT_NE(f, nullptr);
        if (!f)
            return lc::ModalCancel;
        EXPECT_TRUE(f->Q_SearchGoods->locate("ourserial", "M1"));
        f->BitBtn2Click();
        return lc::ScriptedDialogs::UseWindowResult;
    });
    dialogs->clearShown();
    w.s_charuhangClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(scalar("SELECT goin_ourserial FROM crukugoodsinfo").toString(), "M1");
    // A goods picked again gives another line, each moving stock by its own
    // quantity.
    pickGoods({"M1"});
    w.s_charuhangClick();
    ASSERT_EQ(w.Q_GoodsInfo->recordCount(), 2);
    w.Q_GoodsInfo->first();
    saveQuantity(w, "2");
    w.Q_GoodsInfo->last();
    saveQuantity(w, "3");
    EXPECT_EQ(stockOf("M1").toDouble(), 5.0);
}

} // namespace
