// Production plans: the plan made from a customer order's lines, the plans
// window (marking lines, their material list, inserting products, the
// detail page only through a plan), the plan query's criteria and the
// production statistics through their windows.
#include "masterdata/Formsearchgoods.h"
#include "production/FormQShenchan.h"
#include "production/FormShengchanJihua.h"
#include "production/FormShengchanJihualb.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/edit_helpers.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for the plan tests. Its helpers write goods, order lines and plan lines straight through
// db(), so each test builds its data without a window and then opens only the window it checks.
class PlansWindowTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    // Passes the SQL and its positional parameters to db().scalar. count converts the result with
    // toInt, so a NULL or non-numeric result reads as 0.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    // Goods rows always start with GoodsNum 0. The colour defaults to an empty QVariant, which Qt
    // binds as NULL, so goods have no colour unless one is given.
    void addGoods(const QString& goods, const QString& name, int category = 1, const QVariant& colour = {})
    {
        db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum, goodscolor) "
                     "VALUES (?, ?, ?, 0, ?)",
                     {goods, name, category, colour});
    }
    qint64 addOrderLine(const QString& order, const QString& goods, double qty, const QString& state = "未完成",
                        const QVariant& deadline = QDate(2024, 5, 1), const QString& customer = "远航")
    {
        // The order line stores scod_goodsnum as minus the ordered quantity, and derives its
        // customer order number and shipping mark from `order`. For example,
        // addOrderLine("000005", "P1", 10) writes dingdannum 10, goodsnum -10, kdanhao "PO-000005"
        // and matou "唛头000005". Later checks on prints and grids look for those texts. The id
        // comes back through RETURNING id on both drivers.
        return scalar("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                      "scod_goodsnum, memon, scod_deadline, scod_kehuming, scod_kdanhao, scod_matou) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                      {order, goods, state, qty, -qty, "纸箱", deadline, customer, "PO-" + order, "唛头" + order})
            .toLongLong();
    }
    void addPlanLine(const QString& number, qint64 orderLine, const QString& goods, double qty,
                     const QString& mark = {})
    {
        // An orderLine of zero or less writes a NULL scgi_dingdanid. The tests pass -1 for plan
        // lines that belong to no order line.
        db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_dingdanid, scgi_ourserial, scgi_goodsnum, "
                     "scgi_xuanze) VALUES (?, ?, ?, ?, ?)",
                     {number, orderLine > 0 ? QVariant(orderLine) : QVariant(), goods, qty, mark});
    }
    static void type(QLineEdit* e, const QString& text)
    {
        // Focus and select-all make the typed text replace the box's whole content.
        e->setFocus();
        e->selectAll();
        // keyClicks with an empty text sends no key, so clearing the box takes a Backspace on the
        // selection.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static QStringList column(lc::Dataset* d, const QString& field)
    {
        QStringList out;
        // fetchAll comes first, so rows beyond the first fetched page are included.
        d->fetchAll();
        const int f = d->fieldByName(field)->index();
        // Reads each row's display text by field index, so a number such as 50 compares as "50".
        for (int r = 0; r < d->rowCount(); ++r)
            out << d->textAt(r, f);
        return out;
    }
};

// Each TEST_P below runs once for every backend this macro instantiates.
LC_BOTH_BACKENDS(PlansWindowTest);

// Three lines of one order become one plan; the quantity box shows what was
// saved, browsing writes nothing, a re-save updates the plan line.
TEST_P(PlansWindowTest, OrderOfThreeLinesBecomesOnePlanAndKeepsItsQuantities)
{
    // The SCJH counter is set to 41 so the plan number can be traced. The saved plan must be
    // "000041" and the counter must end at 42, which means one number is taken for the whole
    // order, not one per line.
    db().execute("UPDATE Serial SET Seri_Num = 41 WHERE seri_cata = 'SCJH'");
    addGoods("P1", "桌");
    addGoods("P2", "椅");
    const qint64 a = addOrderLine("000005", "P1", 10);
    const qint64 b = addOrderLine("000005", "P2", 20);
    const qint64 c = addOrderLine("000005", "P1", 30);
    // Order 000006 must not be listed. Only the three lines of 000005 are expected.
    addOrderLine("000006", "P2", 99);

    TfrmShengchanJihualb w;
    // The order number is set before show, and the assertion right after show expects that order's
    // three lines in the dataset.
    w.Edit1->setText("000005");
    w.show();
    shot(w, "plan_from_order");
    ASSERT_EQ(w.Q_SaleDetaillb->recordCount(), 3);
    EXPECT_EQ(w.DBEdit1->text(), "10");
    type(w.DBEdit1, "12");
    // Line a is saved with 12 and the window moves on to line b.
    click(w.Button1);                  // saves line a, moves to b
    EXPECT_EQ(w.DBEdit1->text(), "20");
    // next() passes over b without Button1, so b gets no plan line. Its scod_xscnum stays NULL, as
    // checked below.
    w.Q_SaleDetaillb->next();          // browse over b to c: nothing written
    EXPECT_EQ(w.DBEdit1->text(), "30");
    click(w.Button1);                  // saves c as ordered
    w.Q_SaleDetaillb->first();
    // Back on line a, the box shows the plan line's 12, not the ordered 10.
    EXPECT_EQ(w.DBEdit1->text(), "12");    // the saved quantity, not the ordered one
    type(w.DBEdit1, "14");
    // Saving a again with 14 must update its plan line, not add a second one. Below, there is one
    // distinct plan number, a's plan quantity is 14 and a's scod_xscnum is 14.
    click(w.Button1);

    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT scgi_no) FROM shengchangoodsinfo").toInt(), 1);
    EXPECT_EQ(scalar("SELECT MIN(scgi_no) FROM shengchangoodsinfo").toString(), "000041");
    EXPECT_EQ(count("SELECT Seri_Num FROM Serial WHERE seri_cata = 'SCJH'"), 42);
    EXPECT_EQ(scalar("SELECT scgi_goodsnum FROM shengchangoodsinfo WHERE scgi_dingdanid = ?", {a}).toDouble(), 14.0);
    EXPECT_EQ(scalar("SELECT scgi_goodsnum FROM shengchangoodsinfo WHERE scgi_dingdanid = ?", {c}).toDouble(), 30.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo WHERE scgi_dingdanid = ?", {b}), 0);
    EXPECT_TRUE(scalar("SELECT scod_xscnum FROM sellcontractdetail WHERE id = ?", {b}).isNull());
    EXPECT_EQ(scalar("SELECT scod_xscnum FROM sellcontractdetail WHERE id = ?", {a}).toDouble(), 14.0);
    EXPECT_EQ(scalar("SELECT scgi_ourserial FROM shengchangoodsinfo WHERE scgi_dingdanid = ?", {c}).toString(), "P1");

    // The preview prints the order's plan lines with the first line's memos.
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.Button2, &w, "jihualb", QSize(900, 700));
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.pages[0].hasText("000041")) << pages.dump().toStdString();
    EXPECT_TRUE(pages.pages[0].hasText("14"));
    EXPECT_TRUE(pages.pages[0].hasText("唛头000005"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(PlansWindowTest, FinishedLineAndNonNumberAreRefusedAndWriteNothing)
{
    addGoods("P1", "桌");
    // The first line is already 完成, so the first Button1 click must be refused.
    addOrderLine("000005", "P1", 10, "完成");
    addOrderLine("000005", "P1", 20);
    TfrmShengchanJihualb w;
    w.Edit1->setText("000005");
    w.show();
    click(w.Button1);
    w.Q_SaleDetaillb->next();
    // "1,5" has a comma and counts as a non-number, and so does the empty box at 638. Each refusal
    // shows its own message.
    type(w.DBEdit1, "1,5");
    click(w.Button1);
    type(w.DBEdit1, "");
    click(w.Button1);
    EXPECT_EQ(dialogs->messages(), QStringList({"此记录已经处于完成状态不能开生产计划单", "生产数量必须是数字",
                                                "生产数量必须是数字"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sellcontractdetail WHERE scod_xscnum IS NOT NULL"), 0);
    // The counter stays at its starting value 1, so no refused save took a plan number.
    EXPECT_EQ(count("SELECT Seri_Num FROM Serial WHERE seri_cata = 'SCJH'"), 1);
}

// Marked lines of a plan give the material list through the requirement
// run; products are inserted without quantity or mark.
TEST_P(PlansWindowTest, MaterialListOfTheMarkedLinesAndInsertedProducts)
{
    addGoods("P1", "桌");
    addGoods("P2", "椅");
    addGoods("P3", "柜");
    addGoods("C", "螺丝", 3);
    addGoods("D", "板", 3);
    // Bill of materials: one P1 needs 4 C and 1 D, one P2 needs 2 C, and one P3 needs 9 D.
    for (const auto& [p, comp, ratio] : {std::tuple{"P1", "C", 4.0}, std::tuple{"P1", "D", 1.0},
                                         std::tuple{"P2", "C", 2.0}, std::tuple{"P3", "D", 9.0}})
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES (?, ?, ?)",
                     {p, comp, ratio});
    const qint64 a = addOrderLine("000005", "P1", 10);
    addPlanLine("000003", a, "P1", 10);
    // Plan 000003 has three lines, and only the P1 line links to order line a. Plan 000002 has one
    // unlinked line.
    addPlanLine("000003", -1, "P2", 5);
    addPlanLine("000003", -1, "P3", 7);
    addPlanLine("000002", -1, "P3", 1);

    TfrmShengchanJihua w;
    // The list shows the order line's columns beside the plan line's.
    EXPECT_EQ(column(w.Q_Shengchanlb, "dingdanhao"), QStringList({"PO-000005", "", "", ""}));
    EXPECT_EQ(column(w.Q_Shengchanlb, "goodsnamecn"), QStringList({"桌", "椅", "柜", "柜"}));
    ASSERT_TRUE(w.Q_Shengchanlb->locate("scgi_no", "000003"));
    w.DBGrid1DblClick();
    shot(w, "plan_detail");
    // The double click opens the detail page at index 1 and enables inserting.
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(w.s_charuhang->isEnabled());
    ASSERT_EQ(w.Q_Shengchan->recordCount(), 3);
    click(w.SpeedButton5);            // P1 chosen
    w.Q_Shengchan->next();
    click(w.SpeedButton5);            // P2 chosen
    w.Q_Shengchan->next();
    // Only P1 and P2 carry the mark.
    click(w.SpeedButton4);            // P3 not
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "plan_wuliao",
                                                            QSize(800, 1000));
    // Only marked lines count. C = 4×10 + 2×5 = 50 and D = 1×10 = 10. P3's 7×9 D is left out, and
    // after the run the detail lists only P1 and P2.
    EXPECT_EQ(column(w.Q_wuliao, "ourserial"), QStringList({"C", "D"}));
    EXPECT_EQ(column(w.Q_wuliao, "goodsnum"), QStringList({"50", "10"}));
    EXPECT_EQ(column(w.Q_Shengchan, "scgi_ourserial"), QStringList({"P1", "P2"}));
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.pages[0].hasText("螺丝")) << pages.dump().toStdString();

    // Two products inserted into the plan: no quantity, order link or mark.
    dialogs->answerModal([](QWidget* picker) -> int {
        auto* f = qobject_cast<TfrmSearchGoods*>(picker);
        EXPECT_NE(f, nullptr);
        if (!f)
            return lc::ModalCancel;
        lctest::clickRowsByValue(*f->DBGrid1, "ourserial", {"P2", "D"});
        return lc::ModalOk;
    });
    click(w.s_charuhang);
    // Inserted products are appended after the existing lines.
    EXPECT_EQ(column(w.Q_Shengchan, "scgi_ourserial"), QStringList({"P1", "P2", "P3", "P2", "D"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo WHERE scgi_no = '000003' AND scgi_goodsnum IS NULL "
                    "AND scgi_dingdanid IS NULL AND (scgi_xuanze IS NULL OR scgi_xuanze = '') AND scgi_riqi IS NOT NULL"),
              2);

    // The plan's own print carries the first line's shipping mark.
    w.Q_Shengchan->first();
    const lc::PageModel plan = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "plan", QSize(1000, 700));
    // The first line is P1, linked to order line a, so the plan print shows 唛头000005.
    EXPECT_TRUE(plan.pages.value(0).hasText("唛头000005")) << plan.dump().toStdString();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// A failure of inserting products or of the material list shows the
// window's text with the database's reason beneath it, once.
TEST_P(PlansWindowTest, FailuresShowTheWindowsTextWithTheCause)
{
    addGoods("P1", "桌");
    addGoods("C", "螺丝", 3);
    db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES ('P1', 'C', 2)");
    // The plan line is marked 选中, so the material list at 735 has a line to work on.
    addPlanLine("000003", -1, "P1", 10, "选中");
    TfrmShengchanJihua w;
    w.DBGrid1DblClick();

    // Inserts into the plan lines are refused. Inserting P1 must fail, show the window's text with
    // the reason, add no row and leave the dataset out of editing.
    lctest::refuseWrites(db(), "shengchangoodsinfo", "INSERT", "plans are locked");
    dialogs->answerModal([](QWidget* picker) -> int {
        auto* f = qobject_cast<TfrmSearchGoods*>(picker);
        if (f)
            lctest::clickRowsByValue(*f->DBGrid1, "ourserial", {"P1"});
        return f ? lc::ModalOk : lc::ModalCancel;
    });
    click(w.s_charuhang);
    lctest::expectFailureShown(*dialogs, "请先保存客户订单基本信息", "plans are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM shengchangoodsinfo"), 1);
    EXPECT_FALSE(w.Q_Shengchan->isEditing());

    // The material list fails while writing its work table temp_wuliao.
    lctest::refuseWrites(db(), "temp_wuliao", "INSERT", "work table is locked");
    click(w.SpeedButton2);   // no report follows the failure
    lctest::expectFailureShown(*dialogs, "系统出现异常，请联系管理员", "work table is locked");
}

// A line's quantity, grade and delivery date edited on the detail page.
TEST_P(PlansWindowTest, EditsAPlanLine)
{
    addGoods("P1", "桌");
    addPlanLine("000003", -1, "P1", 10);
    addPlanLine("000003", -1, "P1", 20);
    TfrmShengchanJihua w;
    w.show();
    w.DBGrid1DblClick();
    // "abc" is refused with one message before a valid quantity is typed.
    type(w.DBEdit1, "abc");
    click(w.SpeedButton1);
    EXPECT_EQ(dialogs->messages(), QStringList({"计划量必须是数字"}));
    type(w.DBEdit1, "25");
    const int urgent = w.DBComboBox1->findText("加急");
    w.DBComboBox1->setCurrentIndex(urgent);
    // setCurrentIndex from code does not emit activated in Qt, so the signal is emitted by hand as
    // a user's choice would.
    emit w.DBComboBox1->activated(urgent);
    w.DateTimePicker1->setDate(QDate(2024, 6, 30));
    // The focus back from the calendar keeps the day chosen there.
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(w.DateTimePicker1, &back);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 6, 30));
    click(w.SpeedButton1);
    EXPECT_FALSE(w.Q_Shengchan->isEditing());
    QSqlQuery q = db().exec("SELECT scgi_goodsnum, scgi_dengji, scgi_deadline FROM shengchangoodsinfo ORDER BY id");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 25.0);
    EXPECT_EQ(q.value(1).toString(), "加急");
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 6, 30));
    // recNo 2 after the save shows that the save moved on to the second line.
    EXPECT_EQ(w.Q_Shengchan->recNo(), 2);   // the save moved on to the next line
}

// The query picks a plan: it opens without the selection buttons.
TEST_P(PlansWindowTest, PlanPickedThroughTheQuery)
{
    addGoods("P1", "桌");
    const qint64 a = addOrderLine("000005", "P1", 10);
    const qint64 b = addOrderLine("000006", "P1", 10);
    addPlanLine("000003", a, "P1", 10);
    addPlanLine("000004", b, "P1", 10);
    TfrmShengchanJihua w;
    // Inside the modal query, SpeedButton1 runs the search, 000003 is located and SpeedButton6
    // picks it. UseWindowResult hands back the query window's own result.
    dialogs->answerModal([](QWidget* win) -> int {
        auto* q = qobject_cast<TfrmQShenchan*>(win);
        EXPECT_NE(q, nullptr);
        if (!q)
            return lc::ModalCancel;
        click(q->SpeedButton1);
        EXPECT_TRUE(q->Q_Shengchan->locate("scgi_no", "000003"));
        click(q->SpeedButton6);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    click(w.s_chaxun);
    EXPECT_EQ(w.planOnShow(), "000003");
    // Only plan 000003's line, linked to order line a, is loaded. The picked plan opens on the
    // detail page with printing on, inserting off and the selection button hidden.
    EXPECT_EQ(column(w.Q_Shengchan, "scgi_dingdanid"), QStringList({QString::number(a)}));
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(w.s_dayin->isEnabled());
    EXPECT_FALSE(w.s_charuhang->isEnabled());
    EXPECT_TRUE(w.SpeedButton5->isHidden());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(PlansWindowTest, DetailPageOnlyThroughAPlanAndOddPlansBanded)
{
    addGoods("P1", "桌");
    addPlanLine("000003", -1, "P1", 1);
    addPlanLine("000002", -1, "P1", 1);
    // The non-numeric plan number "abc" is there to check banding.
    addPlanLine("abc", -1, "P1", 1);
    TfrmShengchanJihua w;
    w.show();
    shot(w, "plan_list");
    // A click on the detail tab without a double click is refused with one message, and the detail
    // stays hidden.
    QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {},
                      w.PageControl1->tabBar()->tabRect(1).center());
    EXPECT_EQ(dialogs->messages(), QStringList({"请双击进入编辑页面"}));
    EXPECT_FALSE(w.detailBox->isVisible());
    EXPECT_FALSE(w.s_charuhang->isEnabled());

    // Rows of odd plans are banded; even and non-numeric ones are not.
    QStringList banded;
    for (int r = 0; r < w.Q_Shengchanlb->rowCount(); ++r) {
        // Column 1 holds the plan number. A valid BackgroundRole marks a banded row. Odd 000003 is
        // banded, while even 000002 and non-numeric abc are not.
        const QVariant bg = w.DBGrid1->model()->index(r, 1).data(Qt::BackgroundRole);
        if (bg.isValid())
            banded << w.DBGrid1->model()->index(r, 1).data().toString();
    }
    EXPECT_EQ(banded, QStringList({"000003"}));
}

// The plan query: each criterion alone against a small set of lines.
// A customer name longer than the order line's column (50 bytes) was stored
// cut to it: chosen from the list, it finds its own lines.
TEST_P(PlansWindowTest, PlanQueryFindsALongCustomerName)
{
    const QString name = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分公司");   // 54 bytes
    // The stored name is the long name with its last two characters cut. Choosing the full name
    // from the list must still find plan 000011 and not the line of customer 乙.
    const QString stored = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分");     // 50 bytes
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('1', ?), ('2', '乙')", {name});
    // Refreshing T_Customer makes the lookup box load the customers inserted above.
    dm->T_Customer->refresh();
    addGoods("P1", "桌");
    addPlanLine("000011", addOrderLine("000001", "P1", 10, "未完成", QDate(2024, 5, 1), stored), "P1", 1);
    addPlanLine("000012", addOrderLine("000002", "P1", 10, "未完成", QDate(2024, 5, 2), "乙"), "P1", 1);

    TfrmQShenchan w;
    w.findChild<QCheckBox*>("ckehu")->setChecked(true);
    lc::DbLookupComboBox* box = w.comboBox("ekehu");
    box->loadEntries();
    const int index = box->findText(name);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
    click(w.SpeedButton1);
    EXPECT_EQ(column(w.Q_Shengchan, "scgi_no"), QStringList({"000011"}));
}

TEST_P(PlansWindowTest, PlanQueryCriteriaAndPick)
{
    db().execute("INSERT INTO color (Color_Cn) VALUES ('红')");
    const QVariant red = scalar("SELECT id FROM color WHERE Color_Cn = '红'");
    dm->T_Color->refresh();
    addGoods("P1", "桌", 1, red);
    addGoods("P2", "椅");
    const QDate today = QDate::currentDate();
    // Order a is due in three days, b in four, c is finished today and d has no date.
    const qint64 a = addOrderLine("000001", "P1", 10, "未完成", today.addDays(3), "甲");
    const qint64 b = addOrderLine("000002", "P2", 10, "未完成", today.addDays(4), "乙");
    const qint64 c = addOrderLine("000003", "P1", 10, "完成", today, "甲");
    const qint64 d = addOrderLine("000004", "P2", 10, "未完成", QVariant(), "甲");
    addPlanLine("000011", a, "P1", 1);
    addPlanLine("000012", b, "P2", 1);
    addPlanLine("000013", c, "P1", 1);
    addPlanLine("000014", d, "P2", 1);
    // This plan line has no order line, and no case lists it.
    addPlanLine("000015", -1, "P2", 1);   // no order line: never listed

    TfrmQShenchan w;
    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList plans;
    };
    auto tick = [&](const char* box, bool on = true) { w.findChild<QCheckBox*>(box)->setChecked(on); };
    // Each case starts from the reset in the loop: only czhuangtai ticked, state 未完成 and riqi1 on.
    // The default order is by delivery date with undated lines last: 11 (+3), 12 (+4), 14 (none).
    // With the state box off, the finished 13 (today) comes first. Both date boxes give +3..+4
    // inclusive and drop undated d. One date box alone gives the same list as the start. An order
    // number containing a quote finds nothing and shows no message.
    const QList<Case> cases = {
        {"state ticked at start: open lines by delivery date, undated last", [] {}, {"000011", "000012", "000014"}},
        {"no box ticked", [&] { tick("czhuangtai", false); }, {"000013", "000011", "000012", "000014"}},
        {"finished", [&] { w.itemsBox("ezhuangtai")->setCurrentText("完成"); }, {"000013"}},
        {"goods number", [&] { tick("chuohao"); w.lineEdit("ehuohao")->setText("P1"); }, {"000011"}},
        {"colour chosen",
         [&] {
             tick("cyanse");
             lc::DbLookupComboBox* box = w.comboBox("eyanse");
             box->loadEntries();
             const int index = box->findText("红");
             box->setCurrentIndex(index);
             emit box->activated(index);
         },
         {"000011"}},
        {"one date box only", [&] { tick("criqi"); w.qi->setDate(today.addDays(4)); }, {"000011", "000012", "000014"}},
        {"both date boxes, both ends included",
         [&] { tick("criqi"); tick("criqi1"); w.qi->setDate(today.addDays(3)); w.zhi->setDate(today.addDays(4)); },
         {"000011", "000012"}},
        {"order number with a quote", [&] { tick("cdingdan"); w.lineEdit("edingdan")->setText("PO-'1"); }, {}},
        {"plan number descending", [&] { w.xuhao->setChecked(true); }, {"000014", "000012", "000011"}},
    };
    for (const Case& k : cases) {
        // Resets every checkbox so that only the state box is ticked.
        for (QCheckBox* box : w.findChildren<QCheckBox*>())
            box->setChecked(box->objectName() == "czhuangtai");
        w.itemsBox("ezhuangtai")->setCurrentText("未完成");
        w.riqi1->setChecked(true);
        k.set();
        click(w.SpeedButton1);
        EXPECT_EQ(column(w.Q_Shengchan, "scgi_no"), k.plans) << k.what;
    }

    // Due within three days and open: red; four days, finished or no date: not.
    w.checkBox("czhuangtai")->setChecked(false);
    w.riqi1->setChecked(true);
    click(w.SpeedButton5);
    shot(w, "plan_query");
    // The result grid is found by its name DBGrid2.
    auto* grid = w.findChild<lc::DbGrid*>("DBGrid2");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, w.DBGrid2);
    // No grid named DBGrid1 may exist in the query window.
    EXPECT_EQ(w.findChild<lc::DbGrid*>("DBGrid1"), nullptr);
    QStringList red3;
    for (int r = 0; r < w.Q_Shengchan->rowCount(); ++r)
        if (grid->model()->index(r, 0).data(Qt::BackgroundRole).isValid())
            red3 << grid->model()->index(r, 1).data().toString();
    EXPECT_EQ(red3, QStringList({"000011"}));

    // The goods picker fills the goods number and name (the boxes stay as they are).
    dialogs->answerModal([](QWidget* picker) -> int {
        auto* f = qobject_cast<TfrmSearchGoods*>(picker);
        EXPECT_NE(f, nullptr);
        if (!f)
            return lc::ModalCancel;
        lctest::clickRowsByValue(*f->DBGrid1, "ourserial", {"P2"});
        return lc::ModalOk;
    });
    click(w.SpeedButton3);
    EXPECT_EQ(w.lineEdit("ehuohao")->text(), "P2");
    EXPECT_EQ(w.lineEdit("emingcheng")->text(), "椅");
    // The picker fills both boxes but leaves the goods checkbox unticked.
    EXPECT_FALSE(w.checkBox("chuohao")->isChecked());

    ASSERT_TRUE(w.Q_Shengchan->locate("scgi_no", "000013"));
    click(w.SpeedButton6);
    // Picking 000013 closes the window with ModalOk and puts the plan number in Edit1.
    EXPECT_EQ(w.result(), lc::ModalOk);
    EXPECT_EQ(w.Edit1->text(), "000013");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// In its default order the query reads its first page by keys: the first
// page and the rows after it are those of the plain statement, in its order,
// ties of date and plan number included (by plan line), with criteria.
TEST_P(PlansWindowTest, PlanQueryFirstPageIsThePlainStatementsFirstRows)
{
    addGoods("P1", "桌");
    addGoods("P2", "椅");
    const QList<QVariant> dates{QDate(2024, 5, 2), QDate(2024, 5, 1), QVariant()};
    struct Order {
        qint64 id;
        QVariant deadline;
        bool listed;
    };
    QList<Order> orders;
    for (int i = 0; i < 30; ++i) {
        // i%7 == 6 finishes orders 6, 13, 20 and 27. i%10 == 9 gives orders 9, 19 and 29 the goods
        // PX, which has no goods row. Only orders that are open and have a real goods row are
        // listed.
        const bool finished = i % 7 == 6;
        const QString goods = i % 10 == 9 ? "PX" : (i % 2 ? "P2" : "P1");   // PX: no goods row
        orders.append({addOrderLine(QString::number(i), goods, 1, finished ? "完成" : "未完成", dates[i % 3]),
                       dates[i % 3], !finished && goods != "PX"});
    }
    struct Row {
        qint64 id;
        int nullLast;
        QString deadline, number;
    };
    QList<Row> expected;
    for (int i = 0; i < 150; ++i) {
        // 7 and 30 share no factor, so (i*7)%30 goes through every order, and each order gets
        // exactly 5 of the 150 plan lines.
        const Order& o = orders[(i * 7) % 30];
        // Plan numbers run from 000000 to 000003. For example, i = 1 gives order 7, deadline
        // dates[1] = 2024-05-01 and plan "000001".
        const QString number = QString("%1").arg(i % 4, 6, 10, QChar('0'));   // plan numbers shared by many lines
        const QString goods = i == 5 ? "yztj" : "P1";
        const qint64 id = scalar("INSERT INTO shengchangoodsinfo (scgi_no, scgi_dingdanid, scgi_ourserial, scgi_goodsnum) "
                                 "VALUES (?, ?, ?, 1) RETURNING id",
                                 {number, o.id, goods})
                              .toLongLong();
        // The line with goods yztj (i = 5) is expected to be left out.
        if (o.listed && goods != "yztj")
            expected.append({id, o.deadline.isNull() ? 1 : 0, o.deadline.toDate().toString(Qt::ISODate), number});
    }
    // Expected order: dated lines first by ISO date (text order is date order), then plan number,
    // then plan line id. Undated lines come last.
    std::sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
        return std::tie(a.nullLast, a.deadline, a.number, a.id) < std::tie(b.nullLast, b.deadline, b.number, b.id);
    });
    QStringList expectedIds;
    for (const Row& r : expected)
        expectedIds << QString::number(r.id);
    ASSERT_GT(expectedIds.size(), 60);

    TfrmQShenchan w;
    auto ids = [&](int rows) {
        QStringList out;
        const int f = w.Q_Shengchan->fieldByName("id")->index();
        for (int r = 0; r < rows; ++r)
            out << w.Q_Shengchan->textAt(r, f);
        return out;
    };
    auto plain = [&] {
        QStringList out;
        // Runs the dataset's own SQL and parameters unpaged. This is the plain statement that the
        // paged reads must match.
        QSqlQuery q = db().exec(w.Q_Shengchan->sql(), w.Q_Shengchan->params());
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    click(w.SpeedButton1);
    // Only the first page of 40 rows is read before fetchAll.
    ASSERT_EQ(w.Q_Shengchan->rowCount(), 40) << "the first page alone";
    EXPECT_EQ(ids(40), expectedIds.mid(0, 40));
    w.Q_Shengchan->fetchAll();
    EXPECT_EQ(ids(w.Q_Shengchan->rowCount()), expectedIds);
    EXPECT_EQ(plain(), expectedIds);

    // A criterion on the goods: only the chair's order lines.
    w.checkBox("cmingcheng")->setChecked(true);
    w.lineEdit("emingcheng")->setText("椅");
    click(w.SpeedButton1);
    const QStringList chairs = plain();
    // Every plan line here names P1 or yztj, so the more than 40 rows found for 椅 must match the
    // goods through their order lines.
    ASSERT_GT(chairs.size(), 40);
    EXPECT_EQ(ids(40), chairs.mid(0, 40));
    w.Q_Shengchan->fetchAll();
    EXPECT_EQ(ids(w.Q_Shengchan->rowCount()), chairs);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// Statistics of the ticked lines (the state box applies), the grade typed
// per row, and a row another desk's run replaced is refused.
TEST_P(PlansWindowTest, StatisticsThroughTheQueryWindow)
{
    addGoods("P1", "桌");
    addGoods("P2", "椅");
    const qint64 a = addOrderLine("000001", "P1", 10);
    const qint64 b = addOrderLine("000002", "P1", 5);
    const qint64 c = addOrderLine("000003", "P2", 7, "完成");
    // Lines a (12) and b (4.5) are open P1 lines. Line c's order is finished, so the state box
    // ticked at start keeps it out.
    addPlanLine("000011", a, "P1", 12);
    addPlanLine("000012", b, "P1", 4.5);
    addPlanLine("000013", c, "P2", 7);

    TfrmQShenchan w;
    dialogs->answerModal([&](QWidget* win) -> int {
        auto* t = qobject_cast<TfrmQShengchanTongji*>(win);
        EXPECT_NE(t, nullptr);
        if (!t)
            return lc::ModalCancel;
        EXPECT_EQ(column(t->Q_tempshenchan, "t_ourserial"), QStringList({"P1"}));
        // 12 + 4.5 = 16.5 planned against 10 + 5 = 15 ordered. t_duanque shows -15, the same as
        // the two order lines' stored -10 and -5 together.
        EXPECT_EQ(column(t->Q_tempshenchan, "t_goodsnum"), QStringList({"16.5"}));
        EXPECT_EQ(column(t->Q_tempshenchan, "t_dingdan"), QStringList({"15"}));
        EXPECT_EQ(column(t->Q_tempshenchan, "t_duanque"), QStringList({"-15"}));
        EXPECT_EQ(column(t->Q_tempshenchan, "goodsnamecn"), QStringList({"桌"}));
        t->Q_tempshenchan->first();
        t->Q_tempshenchan->edit();
        t->Q_tempshenchan->fieldByName("t_memo")->setAsString("急");
        click(t->SpeedButton1);
        EXPECT_EQ(scalar("SELECT t_memo FROM temp_shenchan").toString(), "急");
        // Another desk runs the statistics: this window's row is gone.
        lctest::openSecond(db())->execute("DELETE FROM temp_shenchan");
        t->Q_tempshenchan->first();
        t->Q_tempshenchan->edit();
        t->Q_tempshenchan->fieldByName("t_memo")->setAsString("加急");
        click(t->SpeedButton1);
        EXPECT_EQ(dialogs->messages().size(), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM temp_shenchan"), 0);
        // Cancel drops the failed edit before the preview is printed.
        t->Q_tempshenchan->cancel();
        const lc::PageModel pages = lctest::printThroughPreview(*dialogs, t->SpeedButton2, t, "tongji",
                                                                QSize(800, 1000));
        EXPECT_TRUE(pages.pages.value(0).hasText("产品生产统计")) << pages.dump().toStdString();
        return lc::ModalCancel;
    });
    click(w.SpeedButton4);
    // allAnswered confirms that the scripted statistics window was opened and answered.
    EXPECT_TRUE(dialogs->allAnswered());
}

} // namespace
