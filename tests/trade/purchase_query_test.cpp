// The purchase-order and purchase-receipt queries through real queries on
// both drivers: their own criteria (supplier, purchase order number, goods
// category), the statistics that filter by delivery date while the list
// filters by entry date, receipt lines joined to the order lines they
// receive, the numbers handed back to the purchase windows, and the prints.
#include "reports/report_window.h"
#include "trade/Formqcaigou.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formqcaigourecord.h"
#include "trade_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>

namespace {

const QSize kPreview(1000, 600);

struct Tick {
    const char* check;
    const char* input;
    const char* text;   // a date range: "from..to"; a drop-down: the entry shown
};

// The fixture for the query tests; seed() runs for each test on both drivers, and the helpers
// below insert order and receipt lines, set criteria, run the query and read the grid or the
// statistics table back.
class PurchaseQueryTest : public TradeWindowTest {
protected:
    // Every test reads these rows: supplier 1's address 杭州 and phone 0571-1 and the company name
    // are what the prints and joined fields are checked against, and supplier 2's name holds an
    // apostrophe for the "supplier with a quote" cases.
    void seed() override
    {
        db().execute("INSERT INTO color (Color_Cn) VALUES ('红')");
        db().execute("INSERT INTO unit (unit_cn) VALUES ('个')");
        db().execute("INSERT INTO company (comp_company, comp_addr, comp_phone) VALUES ('岚川实业', '宁波', '0574')");
        // The doubled quote in the SQL literal stores a single apostrophe, so the second supplier
        // is 乙'厂.
        db().execute("INSERT INTO supplier (supp_no, supp_company, supp_addr, supp_phone) "
                     "VALUES ('1', '甲厂', '杭州', '0571-1'), ('2', '乙''厂', '温州', '0577-2')");
        // M1 has category 3 and P1 category 1; the receipt case that picks 成品 expects only P1's
        // receipt, so category 1 is the value that entry selects.
        goods("M1", 3, "螺丝", "M6");
        goods("P1", 1, "电钻", "220V");
    }
    void goods(const QString& no, int category, const QString& name, const QString& spec)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten) "
                     "VALUES (?, ?, ?, ?, 1, 1)",
                     {no, category, name, spec});
    }
    // Inserts one order line with scod_shengchandan fixed to 'SC-1' and returns its id for
    // receiptLine. The tests pass the shortfall as a negative number, e.g. 10 ordered and -10
    // short for a line with nothing received yet.
    qint64 orderLine(const QString& order, const QString& goods, const QString& supplier, const QString& ours,
                     const QDate& entered, const QDate& due, const QString& state, double ordered, double shortfall,
                     const QString& memo)
    {
        db().execute("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_kehuming, scod_kdanhao, "
                     "scod_kaidanriqi, scod_deadline, scod_state, scod_dingdannum, scod_goodsnum, memon, "
                     "scod_shengchandan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SC-1')",
                     {order, goods, supplier, ours, entered, due, state, ordered, shortfall, memo});
        // The id is read back as MAX(id), so it is the new row's id only while ids grow with each
        // insert.
        return db().scalar("SELECT MAX(id) FROM caigoudetail").toLongLong();
    }
    // Quantity 2, received 2, price 3 and total 6 are the same on every receipt line. The order
    // line id is bound as text; the tests also pass 99999, an id with no order line, and an empty
    // QVariant, and neither receipt shows up in any query.
    void receiptLine(const QString& receipt, const QVariant& orderLineId, const QDate& day, const QString& memo)
    {
        db().execute("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_riqi, kdgd_goodsnum, "
                     "kdgd_ssgoodsnum, kdgd_price, kdgd_total, kdgd_memo) VALUES (?, ?, ?, 2, 2, 3, 6, ?)",
                     {receipt, orderLineId.toString(), day, memo});
    }
    // A tick whose input is empty only ticks its checkbox, as {"criqi1", "", ""} does.
    static void apply(lc::QueryWindow& w, const QList<Tick>& ticks)
    {
        for (const Tick& t : ticks) {
            if (*t.check)
                w.findChild<QCheckBox*>(t.check)->setChecked(true);
            const QString text = QString::fromUtf8(t.text);
            // For a date range the text before ".." goes into the named date edit and the text
            // after it always into "zhi". For example, "2024-04-01..2024-04-30" sets that edit to
            // 1 April and zhi to 30 April. Whether zhi counts then depends on whether criqi1 is
            // ticked too.
            if (QDateEdit* from = w.dateEdit(t.input)) {
                from->setDate(QDate::fromString(text.section("..", 0, 0), Qt::ISODate));
                w.dateEdit("zhi")->setDate(QDate::fromString(text.section("..", 1, 1), Qt::ISODate));
            } else if (lc::DbLookupComboBox* box = w.comboBox(t.input)) {
                // The entries are loaded first so findText can see rows from the database.
                // activated is emitted by hand because setCurrentIndex alone does not emit it, and
                // the window reacts to a pick through that signal.
                box->loadEntries();
                const int index = box->findText(text);
                // In a void helper, ASSERT_GE only returns from apply, and the case's own
                // expectation then reports the wrong rows.
                ASSERT_GE(index, 0) << t.text;
                box->setCurrentIndex(index);
                emit box->activated(index);
            } else if (QComboBox* items = w.itemsBox(t.input)) {
                items->setCurrentText(text);
            } else if (*t.input) {
                w.findChild<QLineEdit*>(t.input)->setText(text);
            }
        }
    }
    // Rows are fetched until the model has no more, so the list holds every row and not just the
    // first batch. Values are returned in grid order, so expectations check the sort order too.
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
    static void query(lc::QueryWindow& w) { click(w.SpeedButton1); }
    // temp_dingdan is filled by the statistics print (SpeedButton4), so this must run after that
    // print. Numbers go through QString::number, so 14.0 reads "14" and -11.0 reads "-11".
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

LC_BOTH_BACKENDS(PurchaseQueryTest);

TEST_P(PurchaseQueryTest, PurchaseOrderQueryListsByEntryDateAndCountsByDeliveryDate)
{
    // Entered in March, due in April; entered in April, due in April; done.
    orderLine("000001", "M1", "甲厂", "CG-1", QDate(2024, 3, 20), QDate(2024, 4, 2), "未完成", 10, -10, "一");
    orderLine("000002", "M1", "乙'厂", "CG-2", QDate(2024, 4, 1), QDate(2024, 4, 3), "未完成", 4, -1, "二");
    // The underscore in CG_3 shows that the number is matched as typed: searching for CG_1 finds
    // nothing, while a LIKE wildcard would have matched CG-1.
    orderLine("000003", "P1", "甲厂", "CG_3", QDate(2024, 4, 2), QDate(2024, 5, 1), "完成", 6, 0, "三");
    struct Case {
        const char* what;
        QList<Tick> ticks;
        QStringList memos;
    } cases[] = {
        {"as opened: open lines", {}, {"一", "二"}},
        {"supplier with a quote", {{"ckehu", "ekehu", "乙'厂"}}, {"二"}},
        {"purchase order number, _ as itself", {{"cdingdan", "edingdan", "CG_3"}, {"", "ezhuangtai", "完成"}}, {"三"}},
        {"purchase order number, no pattern", {{"cdingdan", "edingdan", "CG_1"}}, {}},
        {"entry dates in April, both boxes", {{"criqi", "qi", "2024-04-01..2024-04-30"}, {"criqi1", "", ""}}, {"二"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window so that no tick carries over from the one before.
        TfrmQCaigouRecord w;
        apply(w, c.ticks);
        query(w);
        EXPECT_EQ(column(w, "memon"), c.memos);
    }

    TfrmQCaigouRecord w;
    EXPECT_EQ(w.objectName(), "frmQCaigouRecord");
    apply(w, {{"criqi", "qi", "2024-04-01..2024-04-30"}, {"criqi1", "", ""}});
    // The statistics count the line entered in March but due in April.
    lctest::printThroughPreview(*dialogs, w.SpeedButton4, &w, "TfrmRDingdanTongji1_purchase", kPreview);
    EXPECT_EQ(statistics(), QList<QStringList>({{"M1", "14", "-11"}}));

    // With the state and date boxes cleared, all three lines come back newest entry first: 三 (2
    // April), 二 (1 April), 一 (20 March). The current row is then 三, whose supplier 甲厂 has phone
    // 0571-1.
    w.orderButton("riqi")->setChecked(true);
    w.checkBox("czhuangtai")->setChecked(false);
    w.checkBox("criqi")->setChecked(false);
    query(w);
    EXPECT_EQ(column(w, "memon"), QStringList({"三", "二", "一"}));
    EXPECT_EQ(w.Q_DingdanDetail->fieldByName("supp_phone")->asString(), "0571-1");
    const lc::PageModel page = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "TfrmRQCaigouRecord", kPreview);
    ASSERT_GE(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText("杭州"));
    EXPECT_TRUE(page.pages[0].hasText("岚川实业"));
    // No message box may appear at any point in the test, prints included.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

TEST_P(PurchaseQueryTest, ReceiptQueryJoinsTheOrderLineItReceives)
{
    const qint64 a = orderLine("000001", "M1", "甲厂", "CG-1", QDate(2024, 3, 1), QDate(2024, 4, 2), "未完成", 10, -8, "一");
    const qint64 b = orderLine("000002", "P1", "乙'厂", "CG-2", QDate(2024, 3, 1), QDate(2024, 4, 3), "未完成", 4, -2, "二");
    receiptLine("20240305-00001", a, QDate(2024, 3, 5), "收一");
    receiptLine("20240306-00002", b, QDate(2024, 3, 6), "收二");
    receiptLine("20240307-00003", 99999, QDate(2024, 3, 7), "订单已删");
    receiptLine("20240308-00004", QVariant(), QDate(2024, 3, 8), "无订单");
    struct Case {
        const char* what;
        QList<Tick> ticks;
        QStringList receipts;
    } cases[] = {
        {"nothing ticked: newest receipt first", {}, {"20240306-00002", "20240305-00001"}},
        {"goods number of the order line", {{"chuohao", "ehuohao", "M1"}}, {"20240305-00001"}},
        {"category: finished goods", {{"cyanse", "eyanse", "成品"}}, {"20240306-00002"}},
        {"supplier with a quote", {{"ckehu", "ekehu", "乙'厂"}}, {"20240306-00002"}},
        {"only the from box: no date filter", {{"criqi", "qi", "2024-03-06..2024-03-06"}},
         {"20240306-00002", "20240305-00001"}},
        {"both boxes: one day", {{"criqi", "qi", "2024-03-06..2024-03-06"}, {"criqi1", "", ""}}, {"20240306-00002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmQCaigou w;
        apply(w, c.ticks);
        query(w);
        EXPECT_EQ(column(w, "kdgd_kdinno"), c.receipts);
    }

    TfrmQCaigou w;
    EXPECT_EQ(w.objectName(), "frmQCaigou");
    EXPECT_EQ(w.DBGrid1->column(w.DBGrid1->columnIndex("kdgd_goodsnum")).title, "收货量");
    // Sorting by riqi1 puts the older receipt first, so the current row is the receipt of order
    // line a. Its supplier 甲厂 supplies the address 杭州 and its order number CG-1.
    w.orderButton("riqi1")->setChecked(true);
    query(w);
    EXPECT_EQ(column(w, "kdgd_kdinno"), QStringList({"20240305-00001", "20240306-00002"}));
    EXPECT_EQ(w.Q_Kaidan->fieldByName("dizhi")->asString(), "杭州");
    EXPECT_EQ(w.Q_Kaidan->fieldByName("scod_kdanhao")->asString(), "CG-1");
    const lc::PageModel page = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "TfrmRQCaigou", kPreview);
    ASSERT_GE(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText("CG-1"));
    EXPECT_TRUE(page.pages[0].hasText("0571-1"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// A supplier's name longer than the order lines' column (50 bytes) is stored
// cut to it; picked in full from the list, it still finds its own order
// lines and the receipts of them.
TEST_P(PurchaseQueryTest, LongSupplierNameFindsItsOwnLines)
{
    const QString name = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分公司");   // 54 bytes
    // The order line stores the shortened name, while the drop-down offers the full one.
    const QString stored = QStringLiteral("浙江省宁波市北仑区海丰国际进出口贸易有限公司第一分");     // 50 bytes
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('3', ?)", {name});
    // The data module's supplier table is reread so that it holds the supplier inserted just
    // above.
    dm->T_Supplier->refresh();
    const qint64 a = orderLine("000001", "M1", stored, "CG-1", QDate(2024, 3, 1), QDate(2024, 4, 2), "未完成", 10, -8, "长");
    const qint64 b = orderLine("000002", "M1", "甲厂", "CG-2", QDate(2024, 3, 1), QDate(2024, 4, 2), "未完成", 10, -8, "短");
    receiptLine("20240305-00001", a, QDate(2024, 3, 5), "收长");
    receiptLine("20240305-00002", b, QDate(2024, 3, 5), "收短");
    // Tick keeps only a const char*, so the UTF-8 bytes are held in a named array that outlives
    // both apply calls; a temporary from toUtf8 would be gone by then.
    const QByteArray picked = name.toUtf8();

    TfrmQCaigouRecord orders;
    apply(orders, {{"ckehu", "ekehu", picked.constData()}});
    query(orders);
    // The line of 甲厂 (短) has to stay out, so the full name matches only its own shortened lines.
    EXPECT_EQ(column(orders, "memon"), QStringList({"长"}));

    TfrmQCaigou receipts;
    apply(receipts, {{"ckehu", "ekehu", picked.constData()}});
    query(receipts);
    EXPECT_EQ(column(receipts, "kdgd_kdinno"), QStringList({"20240305-00001"}));
}

TEST_P(PurchaseQueryTest, ChosenNumbersOpenInThePurchaseWindows)
{
    const qint64 a = orderLine("000001", "M1", "甲厂", "CG-1", QDate(2024, 3, 1), QDate(2024, 4, 2), "未完成", 10, -8, "一");
    orderLine("000002", "P1", "甲厂", "CG-2", QDate(2024, 3, 1), QDate(2024, 4, 3), "未完成", 4, -2, "二");
    // Header rows for both orders and both receipts, so that each number handed back belongs to a
    // purchase order or receipt that exists.
    db().execute("INSERT INTO caigou (seco_no, seco_custcompany) VALUES ('000001', '甲厂'), ('000002', '甲厂')");
    db().execute("INSERT INTO caigouruku (kdin_no) VALUES ('20240305-00001'), ('20240306-00002')");
    receiptLine("20240305-00001", a, QDate(2024, 3, 5), "收一");
    // Both receipt lines point at order line a, so the receipt query lists two rows, and locate
    // finds the right one by its number.
    receiptLine("20240306-00002", a, QDate(2024, 3, 6), "收二");
    // "修 改" on the row chosen in the query hands its number back.
    auto choose = [this](const char* field, const QString& number) {
        dialogs->answerModal([field, number](QWidget* win) -> int {
            auto* q = qobject_cast<lc::QueryWindow*>(win);
            EXPECT_NE(q, nullptr);
            if (!q)
                return lc::ModalCancel;
            click(q->SpeedButton1);
            if (!number.isEmpty()) {
                EXPECT_TRUE(q->resultQuery()->locate(field, number));
            }
            click(q->findChild<QPushButton*>("SpeedButton5"));
            return q->result();
        });
    };
    {
        TfrmCaigouRecord w;
        choose("scod_secono", "000002");
        click(w.s_chaxun);
        EXPECT_EQ(w.DBEdit1->text(), "000002");
        // Order 000002 has only the P1 line, so the window shows the lines of the number chosen.
        EXPECT_EQ(w.T_SaleDetail->fieldByName("scod_ourserial")->asString(), "P1");
    }
    {
        TfrmCaigou w;
        choose("kdgd_kdinno", "20240305-00001");
        click(w.s_chaxun);
        EXPECT_EQ(w.DBEdit1->text(), "20240305-00001");
        EXPECT_EQ(w.Q_KaidanGoodsdetail->fieldByName("kdgd_memo")->asString(), "收一");
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

} // namespace
