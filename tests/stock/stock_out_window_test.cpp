// The stock-out windows and the return stock-out: the no-negative rule on
// save, the saved quantity going back on delete, the refusals while a line
// is unsaved, and each window's own tables, counter and inputs.
#include "stock/Formchuku.h"
#include "stock/Formchukub.h"
#include "stock/Formoutstock.h"
#include "stock/Formqtruku.h"
#include "stock/Formruku.h"
#include "stock/Formrukub.h"
#include "stock/Formtchuku.h"
#include "stock_window_fixture.h"

#include <functional>

namespace {

// Adds `lineQty` to the shared stock-window fixture so the tests can read the quantity stored on a
// single document line.
class StockOutWindowTest : public StockWindowTest {
protected:
    // Returns `goin_goodsnum` of the line whose `goin_ourserial` matches `goods`; `table` defaults
    // to the lines table of `TfrmOutStock`, and the other windows pass their own. The tests read a
    // null result as a line whose quantity was never written.
    QVariant lineQty(const QString& goods, const QString& table = "chukugoodsinfo")
    {
        // The table name is spliced in with `arg` because a placeholder cannot bind an identifier;
        // the goods serial is bound as a parameter instead.
        return scalar(QString("SELECT goin_goodsnum FROM %1 WHERE goin_ourserial = ?").arg(table), {goods});
    }
};

LC_BOTH_BACKENDS(StockOutWindowTest);

TEST_P(StockOutWindowTest, IssuingNeverTakesStockBelowZero)
{
    addGoods("P1", 10.0);
    TfrmOutStock w;
    EXPECT_EQ(w.objectName(), "frmOutStock");
    EXPECT_EQ(w.T_OutStock->objectName(), "T_OutStock");
    const QString number = newDocumentWithLines(w, {"P1"});
    EXPECT_EQ(number, "000001");
    // After the first document takes 000001, the CK counter is expected to have moved from 1 to 2.
    EXPECT_EQ(counter("CK"), 2);
    EXPECT_EQ(scalar("SELECT ckgo_date FROM chukugoods WHERE ckgo_no = '000001'").toDate(), QDate::currentDate());
    EXPECT_TRUE(w.s_dayin->isEnabled());
    // In this window the quantity editor is the widget named `DBEdit2`, not a plainly named edit.
    EXPECT_EQ(w.quantityEdit()->objectName(), "DBEdit2");

    // 4 gives 6; the same line 7 gives 3; 14 is refused with the stock still 3.
    saveQuantity(w, "4");
    EXPECT_EQ(stockOf("P1").toDouble(), 6.0);
    EXPECT_EQ(lineQty("P1").toDouble(), 4.0);
    // The quantity edit shows the weight column; both hold the saved value.
    EXPECT_EQ(scalar("SELECT goin_goodsweight FROM chukugoodsinfo").toDouble(), 4.0);
    gotoLine(w, "P1");
    // Resaving the same line moves the stock only by the difference: 6 − (7 − 4) = 3, not 6 − 7.
    saveQuantity(w, "7");
    EXPECT_EQ(stockOf("P1").toDouble(), 3.0);
    gotoLine(w, "P1");
    // Going from 7 to 14 would need 7 more units while only 3 are left, so the save is refused.
    saveQuantity(w, "14");
    EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");
    EXPECT_EQ(stockOf("P1").toDouble(), 3.0);
    EXPECT_EQ(lineQty("P1").toDouble(), 7.0);
    // The refused edit is cancelled: the line shows its saved 7 again.
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
    EXPECT_EQ(w.quantityEdit()->text(), "7");
    // `Edit1` mirrors the quantity editor, so both must show the restored 7.
    EXPECT_EQ(w.Edit1->text(), "7");

    // Printing waits for an unsaved line.
    typeQuantity(w, "1");
    // Typing 1 reopened the line for editing, which is what blocks the print.
    w.s_dayinClick();
    EXPECT_EQ(dialogs->lastMessage(), "请先保存商品信息，然后在打印");
    shot(w, "stock_out_detail");
    // Dropping the typed 1 before closing leaves the saved 7 as the line's stored value.
    w.Q_GoodsInfo->cancel();
    w.s_tuichuClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 1);   // has lines: kept
    EXPECT_EQ(counter("CK"), 2);
}

TEST_P(StockOutWindowTest, ZeroStockAndZeroQuantityIsAccepted)
{
    addGoods("P1", 0.0);
    TfrmChuku w;
    newDocumentWithLines(w, {"P1"});
    // Zero requested against zero in stock passes the no-negative check, since 0 − 0 is not below
    // zero.
    saveQuantity(w, "0");
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(lineQty("P1", "cchukugoodsinfo").toDouble(), 0.0);
    // Non-null proves that 0 was actually written, not left as the never-saved empty value.
    EXPECT_FALSE(lineQty("P1", "cchukugoodsinfo").isNull());
    EXPECT_EQ(stockOf("P1").toDouble(), 0.0);
}

TEST_P(StockOutWindowTest, SaveRefusalsWriteNothing)
{
    addGoods("P1", 5.0);
    addGoods("GONE", 5.0);
    TfrmOutStock w;
    newDocumentWithLines(w, {"P1", "GONE"});
    // Removing the goods row after the lines exist leaves the GONE line pointing at a product that
    // `goodsdetail` no longer has.
    db().execute("DELETE FROM goodsdetail WHERE ourserial = 'GONE'");

    gotoLine(w, "P1");
    typeQuantity(w, "");
    w.s_baocunClick();
    EXPECT_EQ(dialogs->lastMessage(), "！数量不能为空");
    // An empty quantity drops the edit, unlike the missing-product refusal below, which keeps it
    // open.
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());

    gotoLine(w, "GONE");
    saveQuantity(w, "1");
    EXPECT_EQ(dialogs->lastMessage(), "数据库中没有此产品号");
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());   // stays, to be cancelled
    // Entering the line grid abandons the pending edit.
    w.DBGrid2Enter();
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());

    // Neither refusal wrote a quantity, and P1's stock of 5 is untouched.
    EXPECT_TRUE(lineQty("P1").isNull());
    EXPECT_TRUE(lineQty("GONE").isNull());
    EXPECT_EQ(stockOf("P1").toDouble(), 5.0);
}

TEST_P(StockOutWindowTest, TypingIntoADocumentWithoutLinesStoresNoLine)
{
    TfrmOutStock w;
    w.s_xinjianClick();
    // The new document starts with no lines, so typing below creates a record with no goods
    // serial.
    ASSERT_EQ(w.Q_GoodsInfo->recordCount(), 0);
    typeQuantity(w, "3");   // starts a line without goods
    QTest::keyClicks(w.memoEdit(), "note");
    w.s_baocunClick();
    EXPECT_EQ(dialogs->lastMessage(), "数据库中没有此产品号");
    // A direct post also fails, with `lc::DataError`, so the goods-less line is rejected below the
    // window's own check as well.
    EXPECT_THROW(w.Q_GoodsInfo->post(), lc::DataError);
    w.DBGrid2Enter();
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 0);
    w.s_tuichuClick();
    // Closing a header with no lines deletes it and returns its number, taking CK back from 2 to
    // 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 0);   // still empty: given back
    EXPECT_EQ(counter("CK"), 1);
}

TEST_P(StockOutWindowTest, DeletePutsTheSavedQuantityBack)
{
    addGoods("P1", 10.0);
    addGoods("P2", 10.0);
    TfrmOutStock w;
    newDocumentWithLines(w, {"P1", "P2"});
    gotoLine(w, "P1");
    saveQuantity(w, "7");
    // 10 − 7 = 3 once P1's line is saved.
    EXPECT_EQ(stockOf("P1").toDouble(), 3.0);

    // An unsaved line blocks the delete.
    gotoLine(w, "P2");
    typeQuantity(w, "1");
    w.s_shanchuhangClick();
    EXPECT_EQ(dialogs->lastMessage(), "请先保存商品信息，然后在删除");
    w.Q_GoodsInfo->cancel();

    // A line never saved: gone, stock unchanged.
    gotoLine(w, "P2");
    // The yes answer to the confirmation is queued before the click that asks it.
    dialogs->answerQuestion(true, "您确定要删除吗？");
    w.s_shanchuhangClick();
    // P2's line never had a saved quantity, so deleting it returns nothing and P2 stays at 10.
    EXPECT_EQ(stockOf("P2").toDouble(), 10.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo WHERE goin_ourserial = 'P2'"), 0);

    // The saved 7 comes back, read from the database: another window
    // having changed the line to 8 meanwhile puts back 8.
    db().execute("UPDATE chukugoodsinfo SET goin_goodsnum = 8 WHERE goin_ourserial = 'P1'");
    db().execute("UPDATE goodsdetail SET GoodsNum = 2 WHERE ourserial = 'P1'");
    gotoLine(w, "P1");
    dialogs->answerQuestion(true, "您确定要删除吗？");
    w.s_shanchuhangClick();
    // The quantity put back is the stored 8, not the window's 7: 2 + 8 = 10, where 2 + 7 would
    // give 9.
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 0);
    // The window's own line set is emptied too, not only the table.
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 0);
}

TEST_P(StockOutWindowTest, LineOfVanishedGoodsIsDeletedOnlyWithoutQuantity)
{
    addGoods("P1", 10.0);
    addGoods("P2", 10.0);
    // `TfrmChukub` keeps its lines in `bchukugoodsinfo`.
    TfrmChukub w;
    newDocumentWithLines(w, {"P1", "P2"});
    gotoLine(w, "P1");
    saveQuantity(w, "4");
    // Every goods row goes, so neither line's product exists any more.
    db().execute("DELETE FROM goodsdetail");

    gotoLine(w, "P1");
    dialogs->answerQuestion(true);
    w.s_shanchuhangClick();
    EXPECT_EQ(dialogs->lastMessage(), "数据库中没有此产品号");
    // P1 holds a saved 4 that has no goods row to return to, so its delete is refused and the line
    // stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bchukugoodsinfo WHERE goin_ourserial = 'P1'"), 1);

    gotoLine(w, "P2");
    dialogs->answerQuestion(true);
    w.s_shanchuhangClick();
    // P2 has no saved quantity and nothing to put back, so it is deleted despite the missing
    // product.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bchukugoodsinfo WHERE goin_ourserial = 'P2'"), 0);
}

TEST_P(StockOutWindowTest, NewWithAnUnsavedLineIsRefusedWithTheWindowsText)
{
    addGoods("P1", 10.0);
    // Pairs a window factory with the refusal text that window shows for New; the four windows use
    // two wordings.
    struct Case {
        std::function<lc::StockDocumentWindow*()> make;
        const char* text;
    } cases[] = {
        {[] { return new TfrmOutStock; }, "先按商品信息的保存按钮，进行保存后在新建"},
        {[] { return new Tfrmtchuku; }, "先按商品信息的保存按钮，进行保存后在新建"},
        {[] { return new TfrmChuku; }, "先按保存按钮，进行保存后在新建"},
        {[] { return new TfrmChukub; }, "先按保存按钮，进行保存后在新建"},
    };
    for (const Case& c : cases) {
        // The `unique_ptr` destroys each window at the end of its iteration, before the next
        // window is built.
        std::unique_ptr<lc::StockDocumentWindow> w(c.make());
        SCOPED_TRACE(w->objectName().toStdString());
        // The category comes from the window's descriptor, so the counter check below fits every
        // window.
        const QString category = w->descriptor().counter.category;
        newDocumentWithLines(*w, {"P1"});
        typeQuantity(*w, "1");
        w->s_xinjianClick();
        EXPECT_EQ(dialogs->lastMessage(), c.text);
        // A refused New takes no number, so the counter stays at 2.
        EXPECT_EQ(counter(category), 2);
        // Insert is refused on the same unsaved line, with the shared wording.
        w->s_charuhangClick();
        EXPECT_EQ(dialogs->lastMessage(), "请先保存商品信息，然后在添加");
        w->Q_GoodsInfo->cancel();
        w->s_tuichuClick();
    }
    // No case saved its typed 1, so the stock never moved from 10.
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
}

TEST_P(StockOutWindowTest, EnterKeyLeadsFromQuantityToSave)
{
    addGoods("P1", 10.0);
    TfrmOutStock out;
    // The window must be shown and active for focus and key events to reach its widgets.
    out.show();
    QApplication::setActiveWindow(&out);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&out));
    newDocumentWithLines(out, {"P1"});
    out.quantityEdit()->setFocus();
    QTest::keyClicks(out.quantityEdit(), "2");
    QTest::keyClick(out.quantityEdit(), Qt::Key_Return);
    // In `TfrmOutStock`, Enter on the quantity moves on to the remark.
    EXPECT_TRUE(out.memoEdit()->hasFocus());
    QTest::keyClick(out.memoEdit(), Qt::Key_Return);
    EXPECT_TRUE(out.Button1->hasFocus());
    // Space on the focused save button presses it, so the save takes 10 − 2 = 8.
    QTest::keyClick(out.Button1, Qt::Key_Space);   // and the save button saves
    EXPECT_EQ(stockOf("P1").toDouble(), 8.0);
    out.s_tuichuClick();

    TfrmChukub semi;
    semi.show();
    QApplication::setActiveWindow(&semi);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&semi));
    newDocumentWithLines(semi, {"P1"});
    semi.quantityEdit()->setFocus();
    QTest::keyClicks(semi.quantityEdit(), "2");
    QTest::keyClick(semi.quantityEdit(), Qt::Key_Return);
    // `TfrmChukub` skips the remark step, and Enter leads straight from the quantity to the save
    // button.
    EXPECT_TRUE(semi.Button1->hasFocus());
    // The unsaved 2 is dropped, so only the first window changed stock.
    semi.Q_GoodsInfo->cancel();
    semi.s_tuichuClick();
}

// After a second line is inserted, the quantity typed at once belongs to
// the new line: the cursor is on it and the quantity edit offers its whole
// text for replacing. The saved line keeps its quantity.
TEST_P(StockOutWindowTest, QuantityTypedAfterInsertGoesToTheNewLine)
{
    addGoods("P1", 1000.0);
    addGoods("P2", 1000.0);
    TfrmChuku w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The `ASSERT`s here return from the lambda only, not from the test, when the focus is
    // elsewhere.
    auto typeAndSave = [&](const char* text) {
        ASSERT_EQ(QApplication::focusWidget(), w.quantityEdit());
        QTest::keyClicks(QApplication::focusWidget(), text);
        // Each Return moves the focus one step along the window's Enter chain.
        for (int i = 0; i < 2; ++i)   // to the remark, to the save button
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.Button1);
        QTest::keyClick(w.Button1, Qt::Key_Space);
    };
    newDocumentWithLines(w, {"P1"});
    typeAndSave("30");
    EXPECT_EQ(lineQty("P1", "cchukugoodsinfo").toDouble(), 30.0);

    // The goods chosen here are what the insert click adds as the new line.
    pickGoods({"P2"});
    QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
    EXPECT_EQ(w.Q_GoodsInfo->fieldByName("goin_ourserial")->asString(), "P2");
    typeAndSave("500");
    EXPECT_EQ(lineQty("P1", "cchukugoodsinfo").toDouble(), 30.0);
    EXPECT_EQ(lineQty("P2", "cchukugoodsinfo").toDouble(), 500.0);
    // P1 is 1000 − 30, and P2 below is 1000 − 500.
    EXPECT_EQ(stockOf("P1").toDouble(), 970.0);
    EXPECT_EQ(stockOf("P2").toDouble(), 500.0);

    // Back on the saved line through the grid, focus given to the quantity
    // offers its text for replacing.
    w.DBGrid2->setFocus();
    gotoLine(w, "P1");
    w.quantityEdit()->setFocus();
    typeAndSave("20");
    EXPECT_EQ(lineQty("P1", "cchukugoodsinfo").toDouble(), 20.0);
    // Changing 30 to 20 gives 10 back: 970 + 10 = 980.
    EXPECT_EQ(stockOf("P1").toDouble(), 980.0);
    // An empty message list confirms that none of the three saves was refused.
    EXPECT_TRUE(dialogs->messages().isEmpty());
    w.s_tuichuClick();
}

TEST_P(StockOutWindowTest, ReturnStockOutLowersStockLikeTheOthers)
{
    addGoods("P1", 5.0);
    Tfrmtchuku w;
    EXPECT_EQ(w.windowTitle(), "退货出库");
    // The return stock-out window has no print button, manner combo or date picker, and their
    // members stay null.
    EXPECT_EQ(w.s_dayin, nullptr);
    EXPECT_EQ(w.DBLookupComboBox1, nullptr);
    EXPECT_EQ(w.DateTimePicker1, nullptr);
    newDocumentWithLines(w, {"P1"});
    EXPECT_EQ(counter("TCK"), 2);
    // 6 against a stock of 5 would go below zero.
    saveQuantity(w, "6");
    EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");
    gotoLine(w, "P1");
    // 5 against 5 leaves exactly 0, which is accepted.
    saveQuantity(w, "5");
    EXPECT_EQ(stockOf("P1").toDouble(), 0.0);
    EXPECT_EQ(lineQty("P1", "tchukugoodsinfo").toDouble(), 5.0);
    // The query button on this window must not throw or open any message.
    w.s_chaxunClick();   // no effect
    w.s_tuichuClick();
}

// The stock-in and stock-out windows together keep GoodsNum equal to the
// saved lines.
TEST_P(StockOutWindowTest, StockEqualsTheSumOfTheSavedLines)
{
    // The goods start with a null stock; the final check expects it to count as 0.
    addGoods("G", QVariant());
    // Takes ownership of the freshly made window and deletes it when the run ends.
    auto run = [&](lc::StockDocumentWindow* raw, const QString& qty) {
        std::unique_ptr<lc::StockDocumentWindow> w(raw);
        newDocumentWithLines(*w, {"G"});
        saveQuantity(*w, qty);
        w->s_tuichuClick();
    };
    run(new TfrmRuku, "10");
    run(new TfrmRukub, "2.5");
    run(new Tfrmqtruku, "1");
    run(new TfrmOutStock, "4");
    run(new TfrmChuku, "1.5");
    run(new TfrmChukub, "2");
    run(new Tfrmtchuku, "1");
    // In − out so far is 13.5 − 8.5 = 5, so 9 is refused and that line keeps no quantity.
    run(new TfrmChuku, "9");   // refused: only 5 left
    EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");

    double in = 0, out = 0;
    for (const char* t : {"crukugoodsinfo", "brukugoodsinfo", "rukugoodsinfoqt"})
        in += scalar(QString("SELECT COALESCE(SUM(goin_goodsnum), 0) FROM %1").arg(t)).toDouble();
    for (const char* t : {"chukugoodsinfo", "cchukugoodsinfo", "bchukugoodsinfo", "tchukugoodsinfo"})
        out += scalar(QString("SELECT COALESCE(SUM(goin_goodsnum), 0) FROM %1").arg(t)).toDouble();
    EXPECT_DOUBLE_EQ(in, 13.5);
    EXPECT_DOUBLE_EQ(out, 8.5);
    // 13.5 − 8.5 = 5, so the null starting stock added nothing.
    EXPECT_DOUBLE_EQ(stockOf("G").toDouble(), in - out);
}

// Each window on its own tables, counter and inputs.
TEST_P(StockOutWindowTest, EachWindowWorksOnItsOwnTablesAndCounter)
{
    // For each window this holds its header table, number column, lines table and counter
    // category, plus flags for whether the manner combo, supplier edit and `Panel1` exist.
    struct Case {
        std::function<lc::StockDocumentWindow*()> make;
        const char* name;
        const char* title;
        const char* header;
        const char* number;
        const char* lines;
        const char* category;
        bool manner;
        bool supplier;
        bool panel;
    } cases[] = {
        {[] { return new TfrmRuku; }, "frmRuku", "材料入库", "crukugoods", "rkgo_no", "crukugoodsinfo", "CRK", true, true, true},
        {[] { return new TfrmRukub; }, "frmRukub", "半成品入库", "brukugoods", "rkgo_no", "brukugoodsinfo", "BRK", true, true, false},
        {[] { return new Tfrmqtruku; }, "frmqtruku", "内销成品入库", "rukugoodsqt", "rkgo_no", "rukugoodsinfoqt", "QTRK", true, true, true},
        {[] { return new TfrmOutStock; }, "frmOutStock", "成品出库", "chukugoods", "ckgo_no", "chukugoodsinfo", "CK", true, false, false},
        {[] { return new TfrmChuku; }, "frmChuku", "材料出库", "cchukugoods", "ckgo_no", "cchukugoodsinfo", "CCK", true, false, true},
        {[] { return new TfrmChukub; }, "frmChukub", "半成品出库", "bchukugoods", "ckgo_no", "bchukugoodsinfo", "BCK", true, false, false},
        {[] { return new Tfrmtchuku; }, "frmtchuku", "退货出库", "tchukugoods", "ckgo_no", "tchukugoodsinfo", "TCK", false, false, false},
    };
    addGoods("G", 100.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<lc::StockDocumentWindow> w(c.make());
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.title);
        // The serial row the window opened is the one for its own category.
        EXPECT_EQ(w->T_Serial->fieldByName("seri_cata")->asString(), c.category);
        EXPECT_EQ(w->DBLookupComboBox1 != nullptr, c.manner);
        EXPECT_EQ(w->supplierEdit() != nullptr, c.supplier);
        EXPECT_EQ(w->Panel1 != nullptr, c.panel);
        // Every window must carry these named children.
        for (const char* name : {"Q_GoodsInfo", "Q_GoodsInfolb", "T_Serial", "DS_GoodsInfo", "PageControl1",
                                 "DBGrid1", "DBGrid2", "DBEdit1", "Button1", "Edit1", "s_xinjian", "s_charuhang",
                                 "s_shanchuhang", "s_baocun", "s_chaxun", "s_tuichu"})
            EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;

        newDocumentWithLines(*w, {"G"});
        // Each category has its own counter starting at 1, so every window's first document is
        // 000001 in its own header table.
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE %2 = '000001'").arg(c.header, c.number)), 1);
        EXPECT_EQ(counter(c.category), 2);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE goin_no = '000001'").arg(c.lines)), 1);
        // Only the stock-in windows with a manner combo are checked for the default manner text.
        if (c.manner && QString(c.number) == "rkgo_no") {
            EXPECT_EQ(w->DBLookupComboBox1->text(), "生产入库");
        }
        w->s_tuichuClick();   // has a line: kept, number not given back
        EXPECT_EQ(counter(c.category), 2);
    }
}

TEST_P(StockOutWindowTest, DocumentWithoutLinesIsGivenBackAtClose)
{
    {
        TfrmChuku w;
        w.s_xinjianClick();
        EXPECT_EQ(counter("CCK"), 2);
        w.s_tuichuClick();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoods"), 0);
    EXPECT_EQ(counter("CCK"), 1);

    // Another window took a number meanwhile: nothing comes back, no error.
    TfrmChuku a;
    a.s_xinjianClick();
    // Moving the counter to 5 stands for another window taking numbers after this one took 000001.
    setCounter("CCK", 5);
    a.s_tuichuClick();
    EXPECT_EQ(counter("CCK"), 5);
    // The empty header stays because its number could not be returned.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoods"), 1);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_P(StockOutWindowTest, ListOpensADocumentAndShowsEveryLine)
{
    addGoods("P1", 10.0, "成品甲");
    // The headers and lines are inserted straight into the tables, so the stock of 10 is not
    // lowered by them.
    db().execute("INSERT INTO chukugoods (ckgo_no, ckgo_date) VALUES ('000001', '2024-03-01')");
    db().execute("INSERT INTO chukugoods (ckgo_no, ckgo_date) VALUES ('000002', '2024-03-02')");
    db().execute("INSERT INTO chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, goin_chukufangshi) "
                 "VALUES ('000001', 'P1', 1, '2024-03-01', '销售出库')");
    // The second line has no `goin_chukufangshi`.
    db().execute("INSERT INTO chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) "
                 "VALUES ('000002', 'P1', 2, '2024-03-02')");
    TfrmOutStock w;
    EXPECT_EQ(w.DBEdit1->text(), "000002");   // highest number on show
    EXPECT_EQ(w.Q_GoodsInfolb->recordCount(), 2);
    // Insert and print stay disabled until a document is opened from the list.
    EXPECT_FALSE(w.s_charuhang->isEnabled());
    EXPECT_FALSE(w.s_dayin->isEnabled());
    shot(w, "stock_out_list");

    // The list shows 000002's line first, so its last row belongs to 000001.
    w.Q_GoodsInfolb->last();
    w.DBGrid1DblClick();
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);
    // The manner combo shows the opened line's stored `goin_chukufangshi`.
    EXPECT_EQ(w.DBLookupComboBox1->text(), "销售出库");
    EXPECT_TRUE(w.s_charuhang->isEnabled());
    EXPECT_TRUE(w.s_dayin->isEnabled());
    // Saving a line of a listed document moves the stock by the difference.
    saveQuantity(w, "3");
    // The line held 1, so saving 3 lowers stock by 2: 10 − 2 = 8.
    EXPECT_EQ(stockOf("P1").toDouble(), 8.0);
    w.s_tuichuClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 2);
}

// A failure that is none of the window's named refusals (here the database
// refusing the write) shows the window's failure text for the step with the
// database's reason beneath it, in one box, and stores nothing.
TEST_P(StockOutWindowTest, OtherFailuresShowTheWindowsTextWithTheCause)
{
    addGoods("P1", 10.0);
    TfrmOutStock w;
    newDocumentWithLines(w, {"P1"});
    // Checks that a single box appeared, with the step's text and the database reason beneath it.
    auto expectOneFailure = [&](const QString& text) {
        lctest::expectFailureShown(*dialogs, text, "lines are locked");
    };

    refuseWrites("chukugoodsinfo", "UPDATE", "lines are locked");
    // Clearing first means only this save's messages are counted.
    dialogs->clearShown();
    saveQuantity(w, "4");
    expectOneFailure("输入有误(没有此生产货号和在产品数量填写错误)");
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
    EXPECT_TRUE(lineQty("P1").isNull());
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());   // kept, to be saved again or given up
    // Entering the grid abandons the failed edit before the delete is tried.
    w.DBGrid2Enter();
    dialogs->clearShown();

    refuseWrites("chukugoodsinfo", "DELETE", "lines are locked");
    dialogs->answerQuestion(true, "您确定要删除吗？");
    QTest::mouseClick(w.s_shanchuhang, Qt::LeftButton);
    expectOneFailure("删除失败，请和管理员联系");
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoodsinfo"), 1);
    // The refused delete neither removed the line nor put any quantity back.
    EXPECT_EQ(stockOf("P1").toDouble(), 10.0);

    refuseWrites("chukugoodsinfo", "INSERT", "lines are locked");
    pickGoods({"P1"});
    QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
    expectOneFailure("请先保存出库基本信息");
    EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
    // The refused insert leaves no new edit open and the single existing line unchanged.
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 1);

    // New refused for another reason than a taken number.
    refuseWrites("chukugoods", "INSERT", "headers are locked");
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
    lctest::expectFailureShown(*dialogs, "编号重复或者无此客户请确认客户填写是否正确", "headers are locked");
    // The refused New takes no number, so CK stays at 2 and no second header appears.
    EXPECT_EQ(counter("CK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 1);
    EXPECT_FALSE(w.s_charuhang->isEnabled());
}

// A quantity that is no number is refused once, in the window's words with
// the field's reason beneath them, whether the focus went straight to Save
// or Enter led there first; nothing is written.
TEST_P(StockOutWindowTest, QuantityThatIsNoNumberIsRefusedOnce)
{
    addGoods("P1", 10.0);
    TfrmOutStock w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    newDocumentWithLines(w, {"P1"});
    for (const bool enterFirst : {false, true}) {
        // These cover text, a value beyond the range of a double, infinity, not-a-number and a
        // comma decimal separator.
        for (const QString typed : {"abc", "1e400", "inf", "nan", "1,5"}) {
            SCOPED_TRACE((typed + (enterFirst ? " Enter" : "")).toStdString());
            dialogs->clearShown();
            w.quantityEdit()->setFocus();
            typeQuantity(w, typed);
            if (enterFirst) {
                QTest::keyClick(w.quantityEdit(), Qt::Key_Return);
                QTest::keyClick(w.memoEdit(), Qt::Key_Return);
                // Leaving the quantity by Enter must not report anything yet; the refusal belongs
                // to the save alone.
                EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
            }
            QTest::mouseClick(w.Button1, Qt::LeftButton);
            // The short wait lets queued events run, so a second, late message would be caught.
            QTest::qWait(10);
            EXPECT_EQ(dialogs->messages(),
                      QStringList{QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)\n“%1”不是有效的数字").arg(typed)});
            EXPECT_EQ(w.quantityEdit()->text(), typed);   // kept, to be corrected
            EXPECT_EQ(stockOf("P1").toDouble(), 10.0);
            EXPECT_TRUE(lineQty("P1").isNull());
        }
    }
    // The invalid text is still pending, so it is cancelled before closing.
    w.Q_GoodsInfo->cancel();
    w.s_tuichuClick();
}

} // namespace
