// The settlement windows driven as a user does: query, price, settle,
// statistics and the print of the list.
#include "data/dataset.h"
#include "data/errors.h"
#include "data/field.h"
#include "finance/Formfcyjiezhang.h"
#include "finance/Formfyjiezhang.h"
#include "finance/Formqjiezhang.h"
#include "settlement_fixture.h"
#include "ui/db_grid.h"
#include "window_test.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>

using namespace lc;
using namespace settlementtest;

namespace {

// Drives the settlement windows through their buttons and then checks the database directly.
class SettlementWindowTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Walks the window's line dataset from first to end, moving its cursor, and collects the
    // labels. Tests locate a line again after calling it.
    QSet<QString> shown(SettlementWindow& w)
    {
        QSet<QString> labels;
        for (w.Q_KaidanGoodsdetail->first(); !w.Q_KaidanGoodsdetail->eof(); w.Q_KaidanGoodsdetail->next())
            labels << w.Q_KaidanGoodsdetail->fieldByName("kdgd_kdinno")->asString();
        return labels;
    }
    // Reads from the database, not from the window's dataset, so it shows what was actually
    // written.
    QVariant lineValue(const SettlementSide& side, const QString& label, const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE kdgd_kdinno = ?").arg(column, side.lineTable), {label});
    }
};

TEST_P(SettlementWindowTest, PriceAndSettleTheListedLines)
{
    const SettlementSide side = SettlementSide::customers();
    seedLines(db(), side);
    TfrmFYJiezhang w;
    // Before the first query, the dataset is closed and the settle and price-all buttons are off.
    EXPECT_FALSE(w.Q_KaidanGoodsdetail->isActive());
    EXPECT_FALSE(w.Button6->isEnabled());
    EXPECT_FALSE(w.Button5->isEnabled());
    w.Edit1->setText("2");
    // Pricing before any query is refused with a message.
    click(w.Button4);
    EXPECT_TRUE(dialogs->lastMessage().contains(QStringLiteral("请先查询"))) << "no line to price";

    click(w.Button1);
    // The window's default criteria are expected to list only open lines: L2 is settled, L8 has no
    // state, and L5 to L7 have no order line.
    EXPECT_EQ(shown(w), QSet<QString>({"L1", "L3", "L4", "L9"}));
    EXPECT_TRUE(w.Button6->isEnabled());
    EXPECT_TRUE(w.Button5->isEnabled());
    w.qi->setDate(w.qi->date().addDays(-1));
    EXPECT_FALSE(w.Button5->isEnabled()) << "a changed criterion ends 统一修改 until the next query";

    // One line: the price and the amount from the stored quantity.
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_kdinno", "L1"));
    // Button4 prices the current line: 2.5 times L1's quantity of 10 gives 25.
    w.Edit1->setText("2.5");
    click(w.Button4);
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 25.0);
    w.Edit1->clear();
    click(w.Button4);
    EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("价格为空不能保存"));
    // A price that is no number: the window's own refusal, once; nothing is
    // written.
    for (const QString typed : {"abc", "1e400", "1,5"}) {
        // Each text gets exactly one message from the window and leaves L1's stored total at 25.
        dialogs->clearShown();
        w.Edit1->setText(typed);
        click(w.Button4);
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("价格“%1”不是有效的数字，不能保存").arg(typed)});
    }
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 25.0);
    // A price too large to keep exactly (10^12 or more, more than 15
    // significant digits): refused with its text; 7 then prices the line.
    for (const QString typed : {"1e308", "110101199003071234"}) {
        // Both texts parse as numbers but are too large; the stored price and total stay as they
        // were.
        dialogs->clearShown();
        w.Edit1->setText(typed);
        click(w.Button4);
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("数量或金额太大，超出可以保存的范围")});
        EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_price").toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 25.0);
    }
    // 7 x 10 = 70 shows that the window still prices L1 after the refusals.
    w.Edit1->setText("7");
    click(w.Button4);
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 70.0);
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_kdinno", "L1"));
    w.Edit1->setText("2.5");
    click(w.Button4);
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 25.0);
    dialogs->clearShown();
    ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate("kdgd_kdinno", "L9"));
    w.Edit1->setText("4");
    click(w.Button4);
    EXPECT_TRUE(lineValue(side, "L9", "kdgd_price").isNull()) << "no quantity: nothing is written";
    dialogs->clearShown();

    // The party's lines all at once.
    w.ckehu->setChecked(true);
    // With the party criterion on, only L1 is listed: L2 is settled and L8 has no state.
    w.ekehu->setText(QStringLiteral("甲公司"));
    click(w.Button1);
    EXPECT_EQ(shown(w), QSet<QString>({"L1"}));
    w.Edit1->setText("abc");
    click(w.Button5);
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("价格“abc”不是有效的数字，不能保存")});
    dialogs->clearShown();
    w.Edit1->setText("3");
    // Button5 prices every listed line: L1 becomes 3 x 10 = 30 and no message is shown. L2 is not
    // listed and keeps price 2.
    click(w.Button5);
    EXPECT_DOUBLE_EQ(lineValue(side, "L1", "kdgd_total").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(lineValue(side, "L2", "kdgd_price").toDouble(), 2.0) << "a settled line is not listed";
    EXPECT_TRUE(dialogs->messages().isEmpty());

    // Marking settled: the open list becomes empty.
    w.ckehu->setChecked(false);
    // Querying again without the party lists L1, L3, L4 and L9. Button6 marks them settled, and
    // the refreshed list is empty.
    click(w.Button1);
    click(w.Button6);
    EXPECT_TRUE(w.Q_KaidanGoodsdetail->isEmpty());
    EXPECT_EQ(lineValue(side, "L4", "kdgd_state").toString(), kSettled);
    EXPECT_EQ(lineValue(side, "L5", "kdgd_state").toString(), QStringLiteral("未结")) << "unlinked lines stay";
    EXPECT_TRUE(lineValue(side, "L8", "kdgd_state").isNull()) << "a line without state was not listed";
}

TEST_P(SettlementWindowTest, StatisticsWindowShowsTheRunWithNames)
{
    // Runs the same checks on the customer and supplier windows through their common
    // SettlementWindow type.
    for (bool customers : {true, false}) {
        const SettlementSide side = customers ? SettlementSide::customers() : SettlementSide::suppliers();
        db().execute("DELETE FROM goodsdetail");
        seedLines(db(), side);
        std::unique_ptr<SettlementWindow> w;
        if (customers)
            w = std::make_unique<TfrmFYJiezhang>();
        else
            w = std::make_unique<TfrmFCYJiezhang>();
        // The state criterion is off, so settled L2 counts. The statistics for 甲公司 then hold L1
        // and L2 at price 2 and L8 at 2.5.
        w->czhuangtai->setChecked(false);
        w->ckehu->setChecked(true);
        w->ekehu->setText(QStringLiteral("甲公司"));
        w->qi->setDate(QDate(2024, 1, 1));
        QStringList seen;
        PageModel pages;
        // Button3 opens the statistics window modally. This callback sees the window before it
        // closes, reads its rows with the goods name from goodsdetail, and prints them through
        // Button2.
        dialogs->answerModal([&](QWidget* shownWindow) {
            auto* s = qobject_cast<TfrmQJiezhang*>(shownWindow);
            EXPECT_NE(s, nullptr);
            // A failed cast still returns an answer, so the modal call ends without using a null
            // pointer.
            if (!s)
                return int(ModalCancel);
            EXPECT_EQ(s->qi->date(), QDate(2024, 1, 1));
            for (s->Q_tempjiezhang->first(); !s->Q_tempjiezhang->eof(); s->Q_tempjiezhang->next())
                seen << s->Q_tempjiezhang->fieldByName("goodsnamecn")->asString() + "@"
                            + s->Q_tempjiezhang->fieldByName("t_price")->asString();
            pages = lctest::printThroughPreview(*dialogs, s->Button2, s, "jiezhang", {900, 700});
            return int(ModalCancel);
        });
        click(w->Button3);
        seen.sort();
        // G1's name appears with the two prices of the party's lines.
        EXPECT_EQ(seen, QStringList({QStringLiteral("螺丝@2"), QStringLiteral("螺丝@2.5")})) << side.lineTable.toStdString();
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_TRUE(pages.pages[0].hasText("2024-01-01"));
        // 5.1 is the sum of the tax amounts of L1 and L2 (3.4 + 1.7).
        EXPECT_TRUE(pages.pages[0].hasText("5.1")) << pages.dump().toStdString();

        // The list print of the window's own layout.
        click(w->Button1);
        // The query just run gives the list print the party's lines.
        const PageModel list = lctest::printThroughPreview(*dialogs, w->Button2, w.get(), "list", {900, 700});
        ASSERT_EQ(list.pageCount(), 1);
        EXPECT_TRUE(list.pages[0].hasText(QStringLiteral("甲公司")));
    }
}

// A second connection refills the work table for O'Brien in a loop while the window runs 甲公司
// statistics twenty times. Each run must show exactly its own two rows.
TEST_P(SettlementWindowTest, StatisticsShowTheirOwnRunWhileAnotherDeskRunsItsOwn)
{
    const SettlementSide side = SettlementSide::customers();
    seedLines(db(), side);
    // Another desk runs the statistics of another party again and again.
    std::unique_ptr<Database> other = lctest::openSecond(db());
    // stop ends the loop. otherRuns, checked below to be above zero, shows the other desk ran at
    // least once alongside.
    std::atomic<bool> stop{false};
    std::atomic<int> otherRuns{0};
    QString otherError;
    std::thread desk([&] {
        try {
            SettlementFilter obrien;
            obrien.party = QStringLiteral("O'Brien 公司");
            while (!stop) {
                Settlement::refillWorkTable(*other, side, Settlement::criteria(*other, side, obrien));
                ++otherRuns;
            }
        } catch (const DataError& e) {
            // Written in the thread and read only after join, which orders the write before the
            // read.
            otherError = e.message();
        }
    });
    TfrmFYJiezhang w;
    w.czhuangtai->setChecked(false);
    w.ckehu->setChecked(true);
    w.ekehu->setText(QStringLiteral("甲公司"));
    w.qi->setDate(QDate(2024, 1, 1));
    QStringList wrong;
    for (int i = 0; i < 20; ++i) {
        QStringList parties;
        dialogs->answerModal([&](QWidget* shownWindow) {
            auto* s = qobject_cast<TfrmQJiezhang*>(shownWindow);
            for (s->Q_tempjiezhang->first(); !s->Q_tempjiezhang->eof(); s->Q_tempjiezhang->next())
                parties << s->Q_tempjiezhang->fieldByName("t_custcomp")->asString();
            return int(ModalCancel);
        });
        click(w.Button3);
        if (parties != QStringList(2, QStringLiteral("甲公司")))
            wrong << parties.join(',');
    }
    stop = true;
    desk.join();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(" | ").toStdString();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_GT(otherRuns.load(), 0);
    // Not one run of the window showed a message box.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
}

TEST_P(SettlementWindowTest, PartyPopupFillsThePartyBox)
{
    db().execute("INSERT INTO customer (cust_company) VALUES (?)", {QStringLiteral("O'Brien 公司")});
    db().execute("INSERT INTO customer (cust_company) VALUES (?)", {QStringLiteral("甲公司")});
    TfrmFYJiezhang w;
    // Clicking the party box opens the popup panel with the customer list.
    QTest::mouseClick(w.ekehu, Qt::LeftButton);
    EXPECT_TRUE(w.Panel1->isVisibleTo(&w));
    // Typing "o'b" leaves the one customer whose name contains it, despite the different case and
    // the quote.
    w.ekehu->setText(QStringLiteral("o'b"));
    ASSERT_EQ(w.Q_Customer->recordCount(), 1);
    w.DBGrid3CellClick();
    EXPECT_EQ(w.ekehu->text(), QStringLiteral("O'Brien 公司"));
    EXPECT_FALSE(w.Panel1->isVisibleTo(&w));
    // Picking a party fills the box but does not tick the party criterion.
    EXPECT_FALSE(w.ckehu->isChecked());
}

} // namespace

LC_BOTH_BACKENDS(SettlementWindowTest);
