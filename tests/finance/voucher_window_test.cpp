// The voucher windows and their queries, driven as a user does, on both drivers.
#include "common/money.h"
#include "data/dataset.h"
#include "data/field.h"
#include "datamodule/document_counter.h"
#include "finance/Formpiaojudayin.h"
#include "finance/Formqlkpz.h"
#include "finance/Formqskpz.h"
#include "finance/Formshoukuan.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "window_test.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace lc;

namespace {

// Helpers for the voucher windows: direct SQL reads and writes, the document counter in Serial,
// and typed input.
class VoucherWindowTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    // Reads the counter row of one category, such as LKPZ or SKPZ below.
    int counter(const QString& c) { return count("SELECT Seri_Num FROM Serial WHERE seri_cata = ?", {c}); }
    void setCounter(const QString& c, int v) { db().execute("UPDATE Serial SET Seri_Num = ? WHERE seri_cata = ?", {v, c}); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Types `text` into `edit` as a user does, character by character.
    static void type(QWidget* edit, const QString& text)
    {
        // Each character is sent as a key event, so the widget's own key handling runs, which
        // setText would skip.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    void set(VoucherWindow& w, const char* field, const QVariant& v)
    {
        // Field names are the kind's table plus the suffix; on the lkpz window, "lkr" sets
        // lkpz_lkr.
        w.voucherRows()->fieldByName(w.kind().table + "_" + field)->setValue(v);
    }
    void addVoucherRow(const QString& no, const QString& payee, const QString& way, const QDate& date,
                       const QString& state, double amount = 1)
    {
        // Every row gets the same contain and purpose texts; the amount defaults to 1.
        db().execute("INSERT INTO lkpz (lkpz_no, lkpz_lkr, lkpz_contain, lkpz_yongtu, lkpz_fangshi, lkpz_riqi, "
                     "lkpz_state, lkpz_num) VALUES (?, ?, '借款', '差旅', ?, ?, ?, ?)",
                     {no, payee, way, date, state, amount});
    }
};

TEST_P(VoucherWindowTest, NewAndSaveTakeTheCounterNumberOnlyWhenSaved)
{
    // With the counter at 41, New shows 000041: six digits, zero-padded and read-only.
    setCounter("LKPZ", 41);
    {
        TfrmPiaojuDayin w;
        click(w.ToolButton1);
        EXPECT_EQ(w.DBEdit5->text(), "000041");
        EXPECT_TRUE(w.DBEdit5->isReadOnly());
        EXPECT_TRUE(w.ToolButton3->isEnabled());
        // A second New before saving is refused.
        click(w.ToolButton1);
        EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("请先保存，然后在新建"));
    }   // closed without saving
    // Closing an unsaved window leaves the counter at 41 and writes no row; the number is taken
    // only on save.
    EXPECT_EQ(counter("LKPZ"), 41);
    EXPECT_EQ(count("SELECT count(*) FROM lkpz"), 0);
    {
        // A counter past six digits gives no number: New refuses.
        setCounter("LKPZ", 1000000);
        TfrmPiaojuDayin w;
        click(w.ToolButton1);
        EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("不能新建")));
        EXPECT_FALSE(w.voucherRows()->isEditing());
        // Restored before this window closes, so the next part starts from 41 again.
        setCounter("LKPZ", 41);
    }

    TfrmPiaojuDayin w;
    click(w.ToolButton1);
    set(w, "lkr", QStringLiteral("张三"));
    set(w, "num", 88);
    // Saving uses 000041 and advances the counter to 42. It stores the open state and today's
    // date, though the test sets no date.
    click(w.ToolButton3);
    EXPECT_EQ(counter("LKPZ"), 42);
    EXPECT_EQ(count("SELECT count(*) FROM lkpz WHERE lkpz_no = '000041' AND lkpz_state = ? AND lkpz_lkr = ?",
                    {QStringLiteral("未完成"), QStringLiteral("张三")}),
              1);
    EXPECT_EQ(scalar("SELECT lkpz_riqi FROM lkpz").toDate(), QDate::currentDate());
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    // After saving, the status edit is empty and Save is off until the next New.
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_EQ(w.voucherRows()->recordCount(), 1);
    EXPECT_EQ(w.voucherList()->recordCount(), 0) << "the list shows the voucher when the window opens again";
}

TEST_P(VoucherWindowTest, TwoWindowsNeverShareANumberAndARefusedRowTakesNone)
{
    // Both windows show 000007 on New because neither has saved yet. The second save gets 000008
    // instead.
    setCounter("SKPZ", 7);
    TfrmShoukuan a, b;
    click(a.ToolButton1);
    click(b.ToolButton1);
    EXPECT_EQ(a.DBEdit5->text(), "000007");
    EXPECT_EQ(b.DBEdit5->text(), "000007");
    set(a, "num", 1);
    click(a.ToolButton3);
    set(b, "num", 2);
    click(b.ToolButton3);
    // Only one row holds 000007. b's row was stored as 000008 with amount 2, its message names the
    // new number, and the counter ends at 9.
    EXPECT_EQ(count("SELECT count(*) FROM skpz WHERE skpz_no = '000007'"), 1);
    EXPECT_EQ(scalar("SELECT skpz_num FROM skpz WHERE skpz_no = '000008'").toDouble(), 2.0);
    EXPECT_TRUE(dialogs->lastMessage().contains("000008")) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(counter("SKPZ"), 9);

    // A row the database refuses: no number is used up, the row stays unsaved.
    if (GetParam() == lctest::Backend::PostgreSQL) {
        // A trigger that refuses every insert into skpz, written in each driver's syntax;
        // PostgreSQL needs a separate function.
        db().execute("CREATE FUNCTION refuse_skpz() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'refused'; END $$");
        db().execute("CREATE TRIGGER refuse_skpz BEFORE INSERT ON skpz FOR EACH ROW EXECUTE FUNCTION refuse_skpz()");
    } else {
        db().execute("CREATE TRIGGER refuse_skpz BEFORE INSERT ON skpz BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    click(a.ToolButton1);
    // The refused save keeps the counter at 9 and shows the database's text in the details. The
    // window stays on the same new row, still editing.
    click(a.ToolButton3);
    EXPECT_TRUE(dialogs->lastDetails().contains("refused")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(counter("SKPZ"), 9);
    EXPECT_EQ(a.Edit1->text(), "xinjian");
    EXPECT_TRUE(a.voucherRows()->isEditing());
}

TEST_P(VoucherWindowTest, InsertRowCompleteAndPrintTheVoucherOnShow)
{
    // 000005 has amount 1234.5, so the print can show it both in digits and in capitals.
    addVoucherRow("000005", QStringLiteral("张三"), QStringLiteral("现金"), QDate(2024, 3, 1), QStringLiteral("未完成"), 1234.5);
    addVoucherRow("000006", QStringLiteral("李四"), QStringLiteral("汇款"), QDate(2024, 3, 2), QStringLiteral("未完成"));
    TfrmPiaojuDayin w;
    // Print is off and the complete button hidden until a voucher is opened from the list.
    EXPECT_FALSE(w.ToolButton13->isEnabled());
    EXPECT_FALSE(w.ToolButton5->isVisibleTo(&w));
    ASSERT_TRUE(w.voucherList()->locate("lkpz_no", "000005"));
    // Double-clicking the located list row loads that voucher's single row.
    w.DBGrid1DblClick();
    EXPECT_TRUE(w.ToolButton5->isVisibleTo(&w));
    ASSERT_EQ(w.voucherRows()->recordCount(), 1);

    const PageModel page = lctest::printThroughPreview(*dialogs, w.ToolButton13, &w, "lkpz", {900, 700});
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText(MoneyToChineseCapitals(1234.5)));
    EXPECT_TRUE(page.pages[0].hasText("1234.5"));

    // ToolButton6 adds a row to the open voucher, copying its number, payee and contents but not
    // its amount or way.
    click(w.ToolButton6);
    EXPECT_EQ(w.voucherRows()->fieldByName("lkpz_no")->asString(), "000005");
    EXPECT_EQ(w.voucherRows()->fieldByName("lkpz_lkr")->asString(), QStringLiteral("张三"));
    EXPECT_EQ(w.voucherRows()->fieldByName("lkpz_contain")->asString(), QStringLiteral("借款"));
    EXPECT_TRUE(w.voucherRows()->fieldByName("lkpz_num")->isNull());
    EXPECT_TRUE(w.voucherRows()->fieldByName("lkpz_fangshi")->isNull());
    dialogs->clearShown();
    click(w.ToolButton13);   // the new row has no amount yet
    EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("不能预览")));

    click(w.ToolButton5);   // saves the new row first, then completes the voucher
    // Both rows of 000005, the loaded one and the new one, are complete; 000006 stays open.
    EXPECT_EQ(count("SELECT count(*) FROM lkpz WHERE lkpz_no = '000005' AND lkpz_state = ?", {QStringLiteral("完成")}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM lkpz WHERE lkpz_state = ?", {QStringLiteral("未完成")}), 1);
}

TEST_P(VoucherWindowTest, QueryCriteria)
{
    // Vouchers 2 and 3 are dated today and 1 five days back; 4 is dated today but already
    // complete.
    const QDate today = QDate::currentDate();
    addVoucherRow("1", QStringLiteral("张三"), QStringLiteral("现金"), today.addDays(-5), QStringLiteral("未完成"));
    addVoucherRow("2", QStringLiteral("李四"), QStringLiteral("现金支票"), today, QStringLiteral("未完成"));
    addVoucherRow("3", QStringLiteral("王三"), QStringLiteral("转帐支票"), today, QStringLiteral("未完成"));
    addVoucherRow("4", QStringLiteral("O'Neil"), QStringLiteral("汇款"), today, QStringLiteral("完成"));
    TfrmQLkpz q;
    EXPECT_FALSE(q.resultQuery()->isActive());
    EXPECT_TRUE(q.checkBox("czhuangtai")->isChecked());
    auto run = [&] {
        click(q.SpeedButton1);
        QStringList numbers;
        for (q.resultQuery()->first(); !q.resultQuery()->eof(); q.resultQuery()->next())
            numbers << q.resultQuery()->fieldByName("lkpz_no")->asString();
        return numbers;
    };
    // By default only open rows are listed, so 4 is missing, and oldest first puts 1 ahead.
    EXPECT_EQ(run(), QStringList({"1", "2", "3"})) << "open rows, oldest first";
    EXPECT_TRUE(q.resultQuery()->isReadOnly());
    q.criqi->setChecked(true);   // one date box alone limits nothing
    EXPECT_EQ(run().size(), 3);
    // With both date boxes checked, the range drops 1, dated five days back.
    q.criqi1->setChecked(true);
    EXPECT_EQ(run(), QStringList({"2", "3"}));
    q.riqi->setChecked(true);
    q.criqi->setChecked(false);
    q.checkBox("clkfs")->setChecked(true);
    q.itemsBox("elkfs")->setCurrentText(QStringLiteral("转帐"));
    // The way must match as a whole: 转帐 does not find 转帐支票.
    EXPECT_TRUE(run().isEmpty()) << "转帐 is not 转帐支票";
    q.itemsBox("elkfs")->setCurrentText(QStringLiteral("现金支票"));
    EXPECT_EQ(run(), QStringList({"2"}));
    // A way the vouchers store but the list does not offer is typed.
    ASSERT_NE(q.itemsBox("elkfs")->lineEdit(), nullptr);
    // A way not in the list is typed, which needs an editable combo box.
    q.itemsBox("elkfs")->lineEdit()->clear();
    type(q.itemsBox("elkfs")->lineEdit(), QStringLiteral("转帐支票"));
    EXPECT_EQ(run(), QStringList({"3"}));
    q.checkBox("clkfs")->setChecked(false);
    q.checkBox("czhuangtai")->setChecked(false);
    q.checkBox("clkr")->setChecked(true);
    q.lineEdit("elkr")->setText(QStringLiteral("三"));
    // With the state criterion off, the payee matches by containment: 王三 and 张三, newest first.
    EXPECT_EQ(run(), QStringList({"3", "1"})) << "newest first, payee containing the text";
    q.lineEdit("elkr")->setText(QStringLiteral("o'n"));
    // Case is ignored and the quote is matched as text.
    EXPECT_EQ(run(), QStringList({"4"}));
}

TEST_P(VoucherWindowTest, ReceiptQueryPrintsItsOwnResult)
{
    db().execute("INSERT INTO skpz (skpz_no, skpz_kehu, skpz_num, skpz_fangshi, skpz_riqi) VALUES "
                 "('000003', ?, 800, ?, ?)",
                 {QStringLiteral("甲公司"), QStringLiteral("汇款"), QDate::currentDate()});
    TfrmQSkpz q;
    q.checkBox("clkfs")->setChecked(true);
    ASSERT_NE(q.itemsBox("elkfs")->lineEdit(), nullptr);
    q.itemsBox("elkfs")->lineEdit()->clear();
    // The way is typed rather than chosen from the list.
    type(q.itemsBox("elkfs")->lineEdit(), QStringLiteral("汇款"));
    click(q.SpeedButton1);
    ASSERT_EQ(q.resultQuery()->recordCount(), 1);
    // The bound edit follows the current result row.
    EXPECT_EQ(q.findChild<QLineEdit*>("DBEdit1")->text(), "000003");
    // The print uses this window's own result, so the page shows the receipt's customer and
    // amount.
    const PageModel page = lctest::printThroughPreview(*dialogs, q.SpeedButton2, &q, "skpz", {900, 700});
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.pages[0].hasText(QStringLiteral("甲公司")));
    EXPECT_TRUE(page.pages[0].hasText("800"));
}

// A date stored with the time of midnight shows as the date alone, in the
// grid and in the edit box, and its column holds it whole; a real time of
// day is shown with it.
TEST_P(VoucherWindowTest, DatesShowWithoutAMidnightTime)
{
    // Each stored value, with the text the grid and the edit must show for it.
    const struct {
        const char* no;
        QVariant stored;
        const char* shown;
    } cases[] = {
        {"000001", QDate(2026, 12, 12), "2026-12-12"},
        {"000002", QDateTime(QDate(2026, 12, 13), QTime(0, 0)), "2026-12-13"},
        {"000003", QDateTime(QDate(2026, 12, 14), QTime(10, 30)), "2026-12-14 10:30:00"},
    };
    for (const auto& c : cases)
        db().execute("INSERT INTO lkpz (lkpz_no, lkpz_lkr, lkpz_riqi, lkpz_num) VALUES (?, 'x', ?, 1)",
                     {QString::fromLatin1(c.no), c.stored});
    TfrmPiaojuDayin w;
    const int column = w.DBGrid1->columnIndex("lkpz_riqi");
    ASSERT_GE(column, 0);
    const QFontMetrics fm = w.DBGrid1->fontMetrics();
    // The date column is wide enough for a full date.
    EXPECT_GT(w.DBGrid1->columnWidth(column), fm.horizontalAdvance("2026-12-12"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        ASSERT_TRUE(w.voucherList()->locate("lkpz_no", c.no));
        const QAbstractItemModel* m = w.DBGrid1->model();
        EXPECT_EQ(m->data(m->index(w.voucherList()->currentRow(), column)).toString(), c.shown);
        // Double-clicking loads the voucher, so DBEdit7 must show the same text as the grid.
        w.DBGrid1DblClick();
        EXPECT_EQ(w.findChild<QLineEdit*>("DBEdit7")->text(), c.shown);
    }
}

// The query windows show their column titles before the first query, and
// the same ones after it.
TEST_P(VoucherWindowTest, QueryGridsShowTheirTitlesFromTheStart)
{
    addVoucherRow("1", QStringLiteral("张三"), QStringLiteral("现金"), QDate::currentDate(), QStringLiteral("未完成"));
    // Collects the horizontal header text of every column.
    auto titles = [](const DbGrid* g) {
        QStringList t;
        for (int i = 0; i < g->columnCount(); ++i)
            t << g->model()->headerData(i, Qt::Horizontal).toString();
        return t;
    };
    const QStringList payment = {"领款日期", "编 号", "领款用途", "用途类别", "领款方式", "票据号码",
                                 "申请人",   "领款人", "领款金额", "备注",     "状态"};
    const QStringList receipt = {"收款日期", "序 号", "客户名称", "收款金额", "栏目", "收款方式", "备注"};
    auto check = [&](QueryWindow& q, const char* grid, const QStringList& expected) {
        SCOPED_TRACE(grid);
        const auto* g = q.findChild<DbGrid*>(grid);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(titles(g), expected);
        // The same titles must still be there after a query.
        click(q.SpeedButton1);
        EXPECT_EQ(titles(g), expected);
    };
    TfrmQLkpz payments;
    check(payments, "DBGrid2", payment);
    TfrmQSkpz receipts;
    check(receipts, "DBGrid1", receipt);
}

// A customer name longer than the receipt's column (30 bytes) was stored cut
// to it: chosen from the list, it finds its own receipts.
TEST_P(VoucherWindowTest, ReceiptQueryFindsALongCustomerName)
{
    // 17 characters of two bytes each in GBK; the stored name keeps the first 15.
    const QString name = QStringLiteral("宁波海丰国际贸易有限公司第一分公司");   // 34 bytes
    const QString stored = QStringLiteral("宁波海丰国际贸易有限公司第一分");       // 30 bytes
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES ('1', ?), ('2', '乙')", {name});
    // Refreshed so the lookup sees the two new customers.
    dm->T_Customer->refresh();
    db().execute("INSERT INTO skpz (skpz_no, skpz_kehu, skpz_num, skpz_riqi) VALUES ('000001', ?, 5, ?), "
                 "('000002', '乙', 6, ?)",
                 {stored, QDate::currentDate(), QDate::currentDate()});
    TfrmQSkpz q;
    q.checkBox("ckehu")->setChecked(true);
    DbLookupComboBox* box = q.comboBox("ekehu");
    box->loadEntries();
    const int index = box->findText(name);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex does not emit activated, which Qt sends only for a
    // user's choice.
    emit box->activated(index);
    click(q.SpeedButton1);
    // The full name finds the receipt stored under its 30-byte cut, and not the one for 乙.
    ASSERT_EQ(q.resultQuery()->recordCount(), 1);
    EXPECT_EQ(q.resultQuery()->fieldByName("skpz_no")->asString(), "000001");
}

} // namespace

LC_BOTH_BACKENDS(VoucherWindowTest);
