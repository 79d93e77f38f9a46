// The customer-order and delivery-note queries through real queries on both
// drivers: every criterion as a table of cases (user text that SQL would
// take for its own included), the order choices, the overdue colouring, the
// order statistics' totals and their run against another user's, the order
// handed back to the customer-order window, and the printed lists.
#include "reports/report_window.h"
#include "services/order_statistics.h"
#include "test_db.h"
#include "trade/Formqdingdan.h"
#include "trade/Formqkaidan.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "trade_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>

namespace {

// Preview size handed to every printThroughPreview call in this file; the one-page assertions
// below are made at this size.
const QSize kPreview(1000, 600);

// One criterion a case sets: apply ticks the checkbox named by check, then fills the widget named
// by input with text, picking how to fill it from the widget's kind.
struct Tick {
    const char* check;   // "" = only the input is filled
    const char* input;
    const char* text;    // a date range: "from..to"; a drop-down: the entry shown
};

// Seeds two colours, one unit, two customers and three goods. Its helpers write order lines and
// delivery lines straight into their tables, drive a query window's criteria, and read the results
// back from the grid or from temp_dingdan.
class TradeQueryTest : public TradeWindowTest {
protected:
    void seed() override
    {
        // Goods refer to colours by number (P1 to 1, P2 to 2), so the "colour by its id" case
        // relies on 蓝 being the second row inserted here.
        db().execute("INSERT INTO color (Color_Cn) VALUES ('红'), ('蓝')");
        db().execute("INSERT INTO unit (unit_cn) VALUES ('台')");
        // The quote in O'Brien is doubled only in this SQL literal; the cases type it as is. The
        // address and phone of this customer are read back from the delivery query.
        db().execute("INSERT INTO customer (cust_no, cust_company, cust_addr, cust_phone) "
                     "VALUES ('1', '海丰', '宁波', '0574-1'), ('2', 'O''Brien', '上海', '021-2')");
        goods("P1", 1, "电钻", "220V", 1);
        // The spec 5% holds a LIKE wildcard, so matching it exactly checks that the % in user text
        // is taken literally.
        goods("P2", 1, "充电器", "5%", 2);
        // Category -1: the order and statistics tests expect lines of this goods never listed or
        // counted.
        goods("HIDDEN", -1, "隐藏", "", 1);
    }
    // Every goods gets unit 1, the only unit seeded, so unitcn reads 台 in both queries.
    void goods(const QString& no, int category, const QString& name, const QString& spec, int color)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten) "
                     "VALUES (?, ?, ?, ?, ?, 1)",
                     {no, category, name, spec, color});
    }
    // The due date and the shortfall are QVariant so that a test can store NULL for either (no due
    // date, no shortfall recorded).
    void orderLine(const QString& order, const QString& goods, const QString& customer, const QString& theirs,
                   const QDate& entered, const QVariant& due, const QString& state, double ordered,
                   const QVariant& shortfall, const QString& memo)
    {
        db().execute("INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_kehuming, scod_kdanhao, "
                     "scod_kaidanriqi, scod_deadline, scod_state, scod_dingdannum, scod_goodsnum, memon) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {order, goods, customer, theirs, entered, due, state, ordered, shortfall, memo});
    }
    // Five lines: three listed in full, one of goods without a category and
    // one whose goods is missing.
    void orders()
    {
        // Entered dates 3-1, 3-5 and 3-9 fix the order of 一, 二 and 三 under the date orders. 000002
        // is the only line marked done and the only one with a null due date.
        orderLine("000001", "P1", "海丰", "HF-1", QDate(2024, 3, 1), QDate(2024, 3, 10), "未完成", 10, -4, "一");
        orderLine("000002", "P2", "O'Brien", "50%", QDate(2024, 3, 5), QVariant(), "完成", 5, 0, "二");
        orderLine("000003", "P1", "海丰", "HF-3", QDate(2024, 3, 9), QDate(2024, 4, 1), "未完成", 7, QVariant(), "三");
        orderLine("000004", "HIDDEN", "海丰", "HF-4", QDate(2024, 3, 2), QDate(2024, 4, 1), "未完成", 1, -1, "隐");
        orderLine("000005", "GONE", "海丰", "HF-5", QDate(2024, 3, 2), QDate(2024, 4, 1), "未完成", 1, -1, "无");
    }
    // The price is fixed at 2; only the total varies, and the delivery print sums the totals (20 +
    // 30 = 50 for O'Brien).
    void deliveryLine(const QString& note, const QString& goods, const QString& customer, const QDate& day,
                      double total, const QString& memo)
    {
        db().execute("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial, kdgd_kehuming, kdgd_riqi, "
                     "kdgd_price, kdgd_total, kdgd_memo) VALUES (?, ?, ?, ?, 2, ?, ?)",
                     {note, goods, customer, day, total, memo});
    }

    // A tick with an empty check and empty input does nothing, which the "state unticked" case
    // uses as a case with no criterion. Inputs are tried as date edit, lookup combo, item combo,
    // then line edit, so one name can only be filled one way.
    static void apply(lc::QueryWindow& w, const QList<Tick>& ticks)
    {
        for (const Tick& t : ticks) {
            if (*t.check)
                w.findChild<QCheckBox*>(t.check)->setChecked(true);
            const QString text = QString::fromUtf8(t.text);
            if (QDateEdit* from = w.dateEdit(t.input)) {
                // The text is split at ".." into from and to. The to half always goes to the "zhi"
                // edit, whether or not criqi1 is ticked, so only the checkboxes decide whether the
                // range applies.
                from->setDate(QDate::fromString(text.section("..", 0, 0), Qt::ISODate));
                w.dateEdit("zhi")->setDate(QDate::fromString(text.section("..", 1, 1), Qt::ISODate));
            } else if (lc::DbLookupComboBox* box = w.comboBox(t.input)) {
                // The entries are loaded first so that findText can see them; without that the
                // lookup may still be empty.
                box->loadEntries();
                const int index = box->findText(text);
                // In this void helper a failed ASSERT returns only from apply, so the remaining
                // ticks are skipped and the case's later expectation fails as well.
                ASSERT_GE(index, 0) << t.text;
                box->setCurrentIndex(index);
                // setCurrentIndex alone does not emit activated, which Qt emits only on user
                // choice. It is emitted by hand so the window reacts as it would to a pick.
                emit box->activated(index);
            } else if (QComboBox* items = w.itemsBox(t.input)) {
                items->setCurrentText(text);
            } else if (*t.input) {
                w.findChild<QLineEdit*>(t.input)->setText(text);
            }
        }
    }
    // A column of the grid's rows, top to bottom, read through the grid.
    static QStringList column(lc::QueryWindow& w, const QString& field)
    {
        QAbstractItemModel* m = w.DBGrid1->model();
        const int col = w.DBGrid1->columnIndex(field);
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, col)).toString();
        return out;
    }
    // SpeedButton1 is the button every test here presses to run a window's query.
    static void query(lc::QueryWindow& w) { click(w.SpeedButton1); }
    // Reads the statistics table back sorted by goods number. QString::number turns 17.0 into "17"
    // and 2.5 into "2.5", which the expected rows are written in.
    QList<QStringList> statistics()
    {
        QList<QStringList> rows;
        QSqlQuery q = db().exec("SELECT t_ourserial, t_dingdannum, t_goodsnum FROM temp_dingdan ORDER BY t_ourserial");
        while (q.next())
            rows << QStringList{q.value(0).toString(), QString::number(q.value(1).toDouble()),
                                QString::number(q.value(2).toDouble())};
        return rows;
    }
};

// Each TEST_P below runs once per backend, and GetParam names the one in use.
LC_BOTH_BACKENDS(TradeQueryTest);

TEST_P(TradeQueryTest, OrderQueryCriteriaAndOrders)
{
    orders();
    struct Case {
        const char* what;
        QList<Tick> ticks;
        QStringList memos;
    } cases[] = {
        {"as opened: open lines, order number ascending", {}, {"一", "三"}},
        {"state unticked: every state", {{"", "", ""}}, {"一", "二", "三"}},
        {"state done", {{"", "ezhuangtai", "完成"}}, {"二"}},
        {"goods number", {{"chuohao", "ehuohao", "P1"}}, {"一", "三"}},
        {"goods number, % as itself", {{"chuohao", "ehuohao", "P%"}}, {}},
        {"name exactly", {{"cmingcheng", "emingcheng", "充电器"}}, {"二"}},
        {"goodsspec with %", {{"cguige", "eguige", "5%"}}, {"二"}},
        {"colour by its id", {{"cyanse", "eyanse", "蓝"}}, {"二"}},
        {"customer with a quote", {{"ckehu", "ekehu", "O'Brien"}}, {"二"}},
        {"customer's order number with %", {{"cdingdan", "edingdan", "50%"}}, {"二"}},
        {"customer's order number, _ as itself", {{"cdingdan", "edingdan", "5_%"}}, {}},
        {"only the from box: no date filter", {{"criqi", "qi", "2024-03-05..2024-03-09"}}, {"一", "二", "三"}},
        {"both date boxes: both end days", {{"criqi", "qi", "2024-03-05..2024-03-09"}, {"criqi1", "", ""}}, {"二", "三"}},
        {"start after end", {{"criqi", "qi", "2024-03-09..2024-03-05"}, {"criqi1", "", ""}}, {}},
    };
    // Each case gets a fresh window, so no criterion carries over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmQDingdan w;
        // The window opens with the state ticked. That is why "as opened" lists only the open
        // lines 一 and 三: 000002 is done, and 000004 and 000005 are never listed.
        EXPECT_TRUE(w.checkBox("czhuangtai")->isChecked());
        // Every other case unticks the state so that its own criterion is the only filter. "state
        // done" keeps the box ticked and only changes the state text to 完成.
        const bool keepState = QString(c.what).startsWith("as opened") || QString(c.what).startsWith("state done");
        w.checkBox("czhuangtai")->setChecked(keepState);
        apply(w, c.ticks);
        query(w);
        EXPECT_EQ(column(w, "memon"), c.memos);
    }

    // The three order buttons are tried on one window with all states shown: riqi is newest
    // entered first (3-9, 3-5, 3-1), riqi1 oldest first, and xuhao is order number descending.
    TfrmQDingdan w;
    w.checkBox("czhuangtai")->setChecked(false);
    const struct {
        const char* button;
        QStringList memos;
    } orders[] = {{"riqi", {"三", "二", "一"}}, {"riqi1", {"一", "二", "三"}}, {"xuhao", {"三", "二", "一"}}};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.button);
        w.orderButton(o.button)->setChecked(true);
        query(w);
        EXPECT_EQ(column(w, "memon"), o.memos);
    }
    // The result carries the goods' fields and the remark for the list print.
    EXPECT_EQ(w.Q_DingdanDetail->fieldByName("colorcn")->asString(), "红");
    EXPECT_EQ(w.Q_DingdanDetail->fieldByName("unitcn")->asString(), "台");
    // SpeedButton2 previews the list print. The expectation of no messages checks that printing
    // raised no dialog.
    const lc::PageModel page = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "TfrmRDingdanTongji", kPreview);
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText("三"));
    EXPECT_TRUE(page.pages[0].hasText("电钻"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// The goods-number cell turns red for open lines due today or earlier, and for open lines with no
// due date. The done line due yesterday and the open line due tomorrow stay uncoloured. Dates are
// relative to the current day, so the boundary is today itself.
TEST_P(TradeQueryTest, OpenLinesDueTodayOrEarlierAreRed)
{
    const QDate today = QDate::currentDate();
    orderLine("000001", "P1", "海丰", "a", today, today, "未完成", 1, -1, "today open");
    orderLine("000002", "P1", "海丰", "b", today, today.addDays(-1), "完成", 1, 0, "yesterday done");
    orderLine("000003", "P1", "海丰", "c", today, today.addDays(1), "未完成", 1, -1, "tomorrow open");
    orderLine("000004", "P1", "海丰", "d", today, QVariant(), "未完成", 1, -1, "no date open");
    TfrmQDingdan w;
    w.checkBox("czhuangtai")->setChecked(false);
    query(w);
    // Asserted first so that the red[] flags below line up with the rows: with the state unticked
    // the rows come in order number order.
    ASSERT_EQ(column(w, "memon"), QStringList({"today open", "yesterday done", "tomorrow open", "no date open"}));
    QAbstractItemModel* m = w.DBGrid1->model();
    const int col = w.DBGrid1->columnIndex("scod_ourserial");
    const bool red[] = {true, false, false, true};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m->data(m->index(r, col), Qt::BackgroundRole).value<QColor>() == QColor(Qt::red), red[r]) << r;
}

// With the extra line the totals are worked as follows. P1 ordered 10 + 7 = 17, shortfall -4 +
// NULL (counted as 0) = -4. P2 ordered 5 + 2.5 = 7.5, shortfall 0 + -2.5 = -2.5. The lines of
// HIDDEN and GONE are left out.
TEST_P(TradeQueryTest, StatisticsTotalThePickedLinesPerGoods)
{
    orders();
    orderLine("000006", "P2", "海丰", "HF-6", QDate(2024, 3, 6), QVariant(), "未完成", 2.5, -2.5, "六");
    TfrmQDingdan w;
    // A previous run's rows go.
    db().execute("INSERT INTO temp_dingdan (t_ourserial, t_dingdannum) VALUES ('OLD', 1)");
    w.checkBox("czhuangtai")->setChecked(false);
    // SpeedButton4 runs the statistics and previews TfrmRDingdanTongji1 from the rows it wrote.
    lc::PageModel page = lctest::printThroughPreview(*dialogs, w.SpeedButton4, &w, "TfrmRDingdanTongji1", kPreview);
    // An empty shortfall counts 0; no hidden goods and no line without goods.
    EXPECT_EQ(statistics(), QList<QStringList>({{"P1", "17", "-4"}, {"P2", "7.5", "-2.5"}}));
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText("充电器"));
    EXPECT_TRUE(page.pages[0].hasText("7.5"));
    EXPECT_FALSE(page.pages[0].hasText("OLD"));

    // The same criteria as the list: open lines of one customer.
    w.checkBox("czhuangtai")->setChecked(true);
    // Open lines of 海丰 only: P1 keeps 17 and -4, while P2 drops 000002 (O'Brien, done) and keeps
    // 000006 alone, 2.5 and -2.5.
    apply(w, {{"ckehu", "ekehu", "海丰"}});
    lctest::printThroughPreview(*dialogs, w.SpeedButton4, &w, "TfrmRDingdanTongji1", kPreview);
    EXPECT_EQ(statistics(), QList<QStringList>({{"P1", "17", "-4"}, {"P2", "2.5", "-2.5"}}));

    // Nothing picked: an empty table and an empty report.
    apply(w, {{"chuohao", "ehuohao", "NONE"}});
    page = lctest::printThroughPreview(*dialogs, w.SpeedButton4, &w, "TfrmRDingdanTongji1", kPreview);
    EXPECT_TRUE(statistics().isEmpty());
    EXPECT_EQ(page.pages.value(0).rows().size(), 0);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// This window runs the statistics for P1. While its report is on show, a second connection reruns
// them for P2 and overwrites the shared table. The report must still show this window's own rows,
// and the table keeps the P2 run.
TEST_P(TradeQueryTest, StatisticsPrintTheirOwnRunAndAFailedRunKeepsThePrevious)
{
    orders();
    TfrmQDingdan w;
    apply(w, {{"chuohao", "ehuohao", "P1"}});
    // The answer runs in place of the modal report. Returning ModalCancel closes it once the other
    // user's run is done.
    dialogs->answerModal([&](QWidget*) {
        // Another user runs the statistics of other goods while this
        // report is on show.
        auto other = lctest::openSecond(db());
        lc::Criteria c(other->dialect());
        c.exact("ourserial", "P2");
        lc::OrderStatistics::run(*other, "sellcontractdetail", c);
        return lc::ModalCancel;
    });
    click(w.SpeedButton4);
    EXPECT_EQ(statistics(), QList<QStringList>({{"P2", "5", "0"}}));
    ASSERT_EQ(w.Q_tempdingdan->recordCount(), 1);   // this run's one goods, P1
    lc::ReportWindow report(QStringLiteral("TfrmRDingdanTongji1"), &w);
    const lc::PageModel page = report.pageModel();
    EXPECT_TRUE(page.pages[0].hasText("P1"));
    EXPECT_FALSE(page.pages[0].hasText("P2"));

    // A statement the database refuses changes nothing and says why.
    lc::Criteria bad(db().dialect());
    bad.condition("no_such_column = 1");
    EXPECT_THROW(lc::OrderStatistics::run(db(), "sellcontractdetail", bad), lc::DataError);
    EXPECT_EQ(statistics(), QList<QStringList>({{"P2", "5", "0"}}));
}

// Order headers exist only for 000001 and 000003, the orders this test can load into the order
// window.
TEST_P(TradeQueryTest, ChosenOrderOpensInTheOrderWindow)
{
    orders();
    // Headers for the two orders that the test opens.
    db().execute("INSERT INTO sellcontract (seco_no, seco_custcompany) VALUES ('000001', '海丰'), ('000003', '海丰')");
    TfrmSaleRecord w;
    // choose sets up the answer to the next modal. It checks that the query window is a child of
    // this order window, runs the query, moves to the order and presses SpeedButton5. That button
    // is expected to put the number in Edit1 and close with the window's result. An empty order
    // stands for closing the window instead.
    auto choose = [this, &w](const QString& order) {
        dialogs->answerModal([order, &w](QWidget* win) -> int {
            auto* q = qobject_cast<TfrmQDingdan*>(win);
            EXPECT_NE(q, nullptr);
            if (!q)
                return lc::ModalCancel;
            EXPECT_EQ(q->parentWidget(), &w);   // the order window owns its query
            click(q->SpeedButton1);
            if (order.isEmpty())
                return lc::ModalCancel;   // the close box
            EXPECT_TRUE(q->Q_DingdanDetail->locate("scod_secono", order));
            click(q->SpeedButton5);
            EXPECT_EQ(q->Edit1->text(), order);
            return q->result();
        });
    };
    choose("000003");
    // s_chaxun opens the order query. The chosen number appears in the number edit and its single
    // detail line, 000003, is loaded.
    click(w.s_chaxun);
    EXPECT_EQ(w.numberEdit()->text(), "000003");
    EXPECT_EQ(w.T_SaleDetail->recordCount(), 1);
    // Cancelling the query leaves the order already loaded in place.
    choose("");
    click(w.s_chaxun);
    EXPECT_EQ(w.numberEdit()->text(), "000003");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// Note 00004 has goods -1 and is never listed (不列). Note 00005 has a goods number with no goods
// row, and unlike the order query it is still listed (无商品).
TEST_P(TradeQueryTest, DeliveryQueryCriteriaOrdersAndPrint)
{
    deliveryLine("20240301-00001", "P1", "海丰", QDate(2024, 3, 1), 10, "一");
    deliveryLine("20240305-00002", "P2", "O'Brien", QDate(2024, 3, 5), 20, "二");
    deliveryLine("20240309-00003", "P1", "O'Brien", QDate(2024, 3, 9), 30, "三");
    deliveryLine("20240309-00004", "-1", "海丰", QDate(2024, 3, 9), 40, "不列");
    deliveryLine("20240310-00005", "GONE", "无名", QDate(2024, 3, 10), 50, "无商品");
    struct Case {
        const char* what;
        QList<Tick> ticks;
        QStringList memos;
    } cases[] = {
        {"nothing ticked: newest note first", {{"", "ehuohao", "P1"}}, {"无商品", "三", "二", "一"}},
        {"goods number", {{"chuohao", "ehuohao", "P1"}}, {"三", "一"}},
        {"goods name filters nothing", {{"cmingcheng", "emingcheng", "充电器"}}, {"无商品", "三", "二", "一"}},
        {"customer with a quote", {{"ckehu", "ekehu", "O'Brien"}}, {"三", "二"}},
        {"both end days", {{"criqi", "qi", "2024-03-05..2024-03-09"}}, {"三", "二"}},
        {"start after end", {{"criqi", "qi", "2024-03-09..2024-03-05"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmQKaidan w;
        apply(w, c.ticks);
        query(w);
        // Rows are identified by note number and mapped back to their memo through a direct query,
        // so the cases can list memos as the order test does.
        QStringList memos;
        for (const QString& note : column(w, "kdgd_kdinno"))
            memos << db().scalar("SELECT kdgd_memo FROM kaidangoodsdetail WHERE kdgd_kdinno = ?", {note}).toString();
        EXPECT_EQ(memos, c.memos);
    }

    TfrmQKaidan w;
    // Oldest first puts O'Brien's 00002 (3-5) before 00003 (3-9). The current row is then 00002,
    // goods P2, with the customer's address and phone joined in.
    w.orderButton("riqi1")->setChecked(true);
    apply(w, {{"ckehu", "ekehu", "O'Brien"}});
    query(w);
    EXPECT_EQ(column(w, "kdgd_kdinno"), QStringList({"20240305-00002", "20240309-00003"}));
    EXPECT_EQ(w.Q_Kaidan->fieldByName("dizhi")->asString(), "上海");
    EXPECT_EQ(w.Q_Kaidan->fieldByName("dianhua")->asString(), "021-2");
    EXPECT_EQ(w.Q_Kaidan->fieldByName("goodsnamecn")->asString(), "充电器");
    EXPECT_EQ(w.Q_Kaidan->fieldByName("unitcn")->asString(), "台");
    const lc::PageModel page = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "TfrmRKaidan", kPreview);
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText("50"));   // the total of the two amounts
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// Lines without a date (their delivery day not yet known) among dated ones:
// the list by date, newest or oldest first, shows each line once in its
// order, read a grid page at a time, and its print lists every line.
TEST_P(TradeQueryTest, UndatedDeliveryLinesShowOnceInEitherDateOrder)
{
    // Every third line (50 of the 150) is dated on day 1 + i % 9. Since i is then a multiple of 3,
    // that is 3-1, 3-4 or 3-7: for example i = 3 gives 3-4 and i = 9 gives 3-1. The other 100
    // lines have no date.
    for (int i = 0; i < 150; ++i)
        deliveryLine(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), "P1", "海丰",
                     i % 3 == 0 ? QDate(2024, 3, 1 + i % 9) : QDate(), 1, QString());
    for (const char* order : {"riqi", "riqi1"}) {
        SCOPED_TRACE(order);
        const bool newest = QLatin1String(order) == QLatin1String("riqi");
        QStringList want;
        // The expected order comes from the backend itself, with id breaking ties. Where NULL
        // dates sort first or last therefore follows each backend's own rule, and the window must
        // match it.
        QSqlQuery plain = db().exec(newest ? "SELECT kdgd_kdinno FROM kaidangoodsdetail ORDER BY kdgd_riqi DESC, id DESC"
                                           : "SELECT kdgd_kdinno FROM kaidangoodsdetail ORDER BY kdgd_riqi, id");
        while (plain.next())
            want << plain.value(0).toString();
        ASSERT_EQ(want.size(), 150);
        TfrmQKaidan w;
        w.orderButton(order)->setChecked(true);
        query(w);
        // Because column() fetches every page, this checks that no line repeats or goes missing
        // across the grid's pages.
        EXPECT_EQ(column(w, "kdgd_kdinno"), want);
        // The print reads the rest of a list the grid has read a page of.
        TfrmQKaidan printed;
        printed.orderButton(order)->setChecked(true);
        query(printed);
        const lc::PageModel pages = lctest::printThroughPreview(*dialogs, printed.SpeedButton2, &printed, "TfrmRKaidan", kPreview);
        EXPECT_EQ(pages.dump().count(QStringLiteral("海丰")), 150);   // the customer of each line printed
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
    }
}

// A customer's name longer than the lines' column (50 bytes) is stored cut
// to it; picked in full from the list, it still finds its own lines in the
// order query and in the delivery query.
TEST_P(TradeQueryTest, LongCustomerNameFindsItsOwnLines)
{
    // The 海丰 lines are the control: picking the long name must not bring them in, in either query.
    const QString name = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分公司");   // 54 bytes
    const QString stored = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分");     // 50 bytes
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('3', ?)", {name});
    // The shared customer dataset is reread so that the customer inserted just now is among the
    // entries the lookup loads.
    dm->T_Customer->refresh();
    orderLine("000001", "P1", stored, "L-1", QDate(2024, 3, 1), QDate(2024, 3, 10), "未完成", 10, -4, "长");
    orderLine("000002", "P1", "海丰", "H-1", QDate(2024, 3, 1), QDate(2024, 3, 10), "未完成", 10, -4, "短");
    deliveryLine("20240301-00001", "P1", stored, QDate(2024, 3, 1), 10, "长");
    deliveryLine("20240301-00002", "P1", "海丰", QDate(2024, 3, 1), 10, "短");
    // Tick holds a const char*, so the UTF-8 bytes are kept in a named array that outlives both
    // apply calls; a temporary from toUtf8() would dangle.
    const QByteArray picked = name.toUtf8();

    TfrmQDingdan orders;
    apply(orders, {{"ckehu", "ekehu", picked.constData()}});
    query(orders);
    EXPECT_EQ(column(orders, "memon"), QStringList({"长"}));

    TfrmQKaidan notes;
    apply(notes, {{"ckehu", "ekehu", picked.constData()}});
    query(notes);
    EXPECT_EQ(column(notes, "kdgd_kdinno"), QStringList({"20240301-00001"}));
}

// s_chaxun on the delivery window must open the delivery-note query as a modal. Cancelling it is
// enough for the check.
TEST_P(TradeQueryTest, DeliveryWindowOpensItsQuery)
{
    TfrmSale w;
    bool shown = false;
    dialogs->answerModal([&](QWidget* win) {
        shown = qobject_cast<TfrmQKaidan*>(win) != nullptr;
        return lc::ModalCancel;
    });
    click(w.s_chaxun);
    EXPECT_TRUE(shown);
}

} // namespace
