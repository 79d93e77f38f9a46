// The goods picker (the contract the document and query windows rely on),
// the goods search dialog and the find dialog.
#include "goods_test_support.h"

#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgood.h"
#include "masterdata/Formsearchgoods.h"
#include "masterdata/goods_search.h"
#include "ui/db_grid.h"
#include "ui/page_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

using goodstest::GoodsTest;

// Five goods: two in category 1, two in category 3, and X9 in category -1, which the picker's own
// searches leave out.
class PickerTest : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addGoods("A1", {{"catavalue", 1}, {"goodsnamecn", "成品一"}, {"goodsspec", "S1"}, {"goodsprice", 3.5}});
        addGoods("A2", {{"catavalue", 1}, {"goodsnamecn", "成品二"}, {"goodsspec", "S2"}});
        addGoods("M1", {{"catavalue", 3}, {"goodsnamecn", "材料一"}, {"goodsspec", "S1"}});
        addGoods("M'2", {{"catavalue", 3}, {"goodsnamecn", "100%铜"}, {"goodsspec", "x_y"}});
        addGoods("X9", {{"catavalue", -1}, {"goodsnamecn", "隐藏"}});
    }

    // What a finished-goods document window does before showing the picker.
    static void callerStatement(TfrmSearchGoods* f)
    {
        // The dataset is closed before its statement is replaced and opened again with parameter
        // 1, so only category 1 is listed.
        f->Q_SearchGoods->close();
        f->Q_SearchGoods->setSql("select * from goodsdetail where catavalue = ? order by ourserial", {1});
        f->Q_SearchGoods->open();
    }

    static void clickRow(lc::DbGrid* grid, int row, Qt::KeyboardModifiers mods = {})
    {
        // The click lands on the centre of the row's second cell in viewport coordinates, which is
        // where the grid takes mouse events.
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    }

    // The ourserial of every selected row, as a document window reads them.
    static QStringList selectedSerials(TfrmSearchGoods* f)
    {
        QStringList r;
        for (const lc::Bookmark& b : f->selectedRows()) {
            // Each bookmark moves the dataset cursor, so after the loop the cursor sits on the
            // last selected row.
            f->Q_SearchGoods->gotoBookmark(b);
            r << f->Q_SearchGoods->fieldByName("ourserial")->asString();
        }
        return r;
    }
};

TEST_F(PickerTest, CreationListsEveryGoodsAndTheCallerReplacesTheStatement)
{
    auto f = std::make_unique<TfrmSearchGoods>();
    EXPECT_EQ(f->objectName(), "frmSearchGoods");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("选择商品"));
    // The statement at creation lists all five goods, X9 included.
    EXPECT_EQ(values(f->Q_SearchGoods).size(), 5);
    callerStatement(f.get());
    EXPECT_EQ(values(f->Q_SearchGoods), (QStringList{"A1", "A2"}));
    // Lookup fields are there for the query windows.
    for (const char* name : {"unitcn", "goodsmarkcn", "cataname", "colorcn"})
        EXPECT_NE(f->Q_SearchGoods->findField(name), nullptr) << name;
    f->Q_SearchGoods->first();
    // cataname resolves A1's category 1 to the seeded name 成品.
    EXPECT_EQ(f->Q_SearchGoods->fieldByName("cataname")->asString(), QStringLiteral("成品"));
}

TEST_F(PickerTest, OkReturnsEverySelectedRow)
{
    auto* f = new TfrmSearchGoods();
    callerStatement(f);
    dialogs->answerModal([&](QWidget* w) {
        showActive(*w);
        auto* p = static_cast<TfrmSearchGoods*>(w);
        // A plain click on row 0 and a Control-click on row 1 select both rows; then BitBtn2 (确定)
        // returns 1 from execModal.
        clickRow(p->DBGrid1, 0);
        clickRow(p->DBGrid1, 1, Qt::ControlModifier);
        shot(*w, "goods_picker");
        QTest::mouseClick(p->BitBtn2, Qt::LeftButton);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    ASSERT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_EQ(selectedSerials(f), (QStringList{"A1", "A2"}));
    delete f;
}

// 确定 with no row selected takes the row the grid marks as current (after a
// search or a move by the program, nothing is selected); with an empty list
// it takes nothing.
TEST_F(PickerTest, OkWithNothingSelectedTakesTheCurrentRowCancelAndCloseBoxReturnTwo)
{
    auto* f = new TfrmSearchGoods();
    callerStatement(f);
    dialogs->answerModal([](QWidget* w) {
        auto* p = static_cast<TfrmSearchGoods*>(w);
        showActive(*p);
        // Moving the dataset by locate selects nothing, but the grid marks row 1 as current, and
        // 确定 takes that row.
        EXPECT_TRUE(p->Q_SearchGoods->locate("ourserial", "A2"));
        EXPECT_TRUE(p->DBGrid1->selectedBookmarks().isEmpty());
        EXPECT_EQ(p->DBGrid1->currentIndex().row(), 1);   // the marked row
        QTest::mouseClick(p->BitBtn2, Qt::LeftButton);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_EQ(selectedSerials(f), QStringList{"A2"});
    delete f;

    f = new TfrmSearchGoods();
    f->Q_SearchGoods->close();
    // Category 9 lists no goods, yet 确定 still returns 1, with no selected rows.
    f->Q_SearchGoods->setSql("select * from goodsdetail where catavalue = ? order by ourserial", {9});
    f->Q_SearchGoods->open();
    dialogs->answerModal([](QWidget* w) {
        static_cast<TfrmSearchGoods*>(w)->BitBtn2Click();
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_TRUE(f->selectedRows().isEmpty());
    delete f;

    // BitBtn3 and the window's close box both end the dialog with 2.
    for (const bool closeBox : {false, true}) {
        f = new TfrmSearchGoods();
        dialogs->answerModal([&](QWidget* w) {
            auto* p = static_cast<TfrmSearchGoods*>(w);
            if (closeBox)
                p->close();
            else
                QTest::mouseClick(p->BitBtn3, Qt::LeftButton);
            return lc::ScriptedDialogs::UseWindowResult;
        });
        EXPECT_EQ(lc::Dialogs::instance().execModal(f), 2) << closeBox;
        delete f;
    }
}

TEST_F(PickerTest, ClickingACellFocusesOkAndEnterConfirmsWithThatRow)
{
    auto* f = new TfrmSearchGoods();
    callerStatement(f);
    dialogs->answerModal([](QWidget* w) {
        showActive(*w);
        auto* p = static_cast<TfrmSearchGoods*>(w);
        // Focus starts in the name box. Clicking a cell moves it to 确定, so the next Return
        // confirms with the clicked row.
        EXPECT_EQ(QApplication::focusWidget(), p->txtCnName);
        clickRow(p->DBGrid1, 1);
        EXPECT_EQ(QApplication::focusWidget(), p->BitBtn2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_EQ(selectedSerials(f), QStringList{"A2"});
    delete f;
}

TEST_F(PickerTest, KeyboardAloneTabsFromSearchIntoTheListAndEnterTwiceTakesTheRow)
{
    auto* f = new TfrmSearchGoods();
    callerStatement(f);
    dialogs->answerModal([](QWidget* w) {
        showActive(*w);
        auto* p = static_cast<TfrmSearchGoods*>(w);
        p->BitBtn1->setFocus();
        // Tab from the search button enters the grid. Down moves to row 1, the first Return in the
        // grid hands focus to 确定, and the second one confirms.
        QTest::keyClick(p->BitBtn1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p->DBGrid1);
        QTest::keyClick(p->DBGrid1, Qt::Key_Down);
        QTest::keyClick(p->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), p->BitBtn2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_EQ(selectedSerials(f).size(), 1);
    delete f;
}

TEST_F(PickerTest, EnterMovesFromNameToGoodsspecToSearch)
{
    TfrmSearchGoods f;
    callerStatement(&f);
    showActive(f);
    // The caller's statement is saved so the check below can tell whether a search actually ran.
    const QString callerSql = f.Q_SearchGoods->sql();
    f.txtHuoHao->setFocus();
    // Return in the number box neither searches nor closes the window.
    QTest::keyClick(f.txtHuoHao, Qt::Key_Return);   // nothing happens here
    EXPECT_TRUE(f.isVisible());
    f.txtCnName->setFocus();
    QTest::keyClick(f.txtCnName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.txtGuiGe);
    QTest::keyClick(f.txtGuiGe, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.BitBtn1);
    EXPECT_EQ(f.Q_SearchGoods->sql(), callerSql);    // only focused, not pressed
    // Return on the search button runs the picker's own search, which replaces the statement while
    // the window stays open.
    QTest::keyClick(f.BitBtn1, Qt::Key_Return);
    EXPECT_NE(f.Q_SearchGoods->sql(), callerSql);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(PickerTest, OwnSearchReplacesTheCallersStatement)
{
    struct Case {
        const char* name;
        bool huohao, cnName, guige;
        QString tHuohao, tCnName, tGuiGe;
        int type;
        QStringList expected;   // sorted
    };
    // Worked cases: "m" in any case gives M'2 and M1, with M'2 sorting first because the quote
    // sorts before "1". Exact "S" matches neither S1 nor S2. 隐藏 stays hidden because category -1
    // is always left out.
    const QList<Case> cases = {
        {"every box unticked: all but category -1", false, false, false, "", "", "", 0,
         {"A1", "A2", "M'2", "M1"}},
        {"default boxes empty", true, true, false, "", "", "", 0, {"A1", "A2", "M'2", "M1"}},
        {"name substring", false, true, false, "", "一", "", 0, {"A1", "M1"}},
        {"number substring any case", true, false, false, "m", "", "", 0, {"M'2", "M1"}},
        {"goodsspec exact", false, false, true, "", "", "S1", 1, {"A1", "M1"}},
        {"goodsspec exact differs from substring", false, false, true, "", "", "S", 1, {}},
        {"quote in a number", true, false, false, "M'", "", "", 0, {"M'2"}},
        {"percent and underscore match themselves", false, true, true, "", "0%", "_", 0, {"M'2"}},
        {"exact empty name", false, true, false, "", "", "", 1, {}},
        {"hidden category stays hidden", false, true, false, "", "隐藏", "", 1, {}},
    };
    TfrmSearchGoods f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the caller's category 1 statement, so results that include M1
        // show the search replaced it.
        callerStatement(&f);
        f.chkHuoHao->setChecked(c.huohao);
        f.chkCnName->setChecked(c.cnName);
        f.chkGuiGe->setChecked(c.guige);
        f.txtHuoHao->setText(c.tHuohao);
        f.txtCnName->setText(c.tCnName);
        f.txtGuiGe->setText(c.tGuiGe);
        // Index 1 selects exact matching and 0 selects substring matching, as the cases' type
        // column shows.
        f.rdSearchType->setItemIndex(c.type);
        f.BitBtn1Click();
        QStringList got = values(f.Q_SearchGoods);
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();

    // The hidden "全部产品" lists every goods again.
    EXPECT_FALSE(f.Button1->isVisibleTo(&f));
    // The hidden button's slot lists all five goods again, X9 included.
    f.Button1Click();
    EXPECT_EQ(values(f.Q_SearchGoods).size(), 5);
}

TEST_F(PickerTest, StartsWithTheDocumentedCriteria)
{
    TfrmSearchGoods f;
    // At the start, number and name are ticked, matching is by substring, and the grid allows
    // several rows to be selected but has none selected.
    EXPECT_TRUE(f.chkHuoHao->isChecked());
    EXPECT_TRUE(f.chkCnName->isChecked());
    EXPECT_FALSE(f.chkGuiGe->isChecked());
    EXPECT_EQ(f.rdSearchType->itemIndex(), 0);
    EXPECT_TRUE(f.DBGrid1->multiSelect());
    EXPECT_TRUE(f.DBGrid1->selectedBookmarks().isEmpty());
}

// ---- goods search dialog --------------------------------------------------

TEST_F(PickerTest, SearchDialogPagesAndTheMultiGoodsBox)
{
    TfrmSearchGood d;
    showActive(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("查找商品"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    // Every check box starts unticked, and the second page holds ten number boxes.
    for (QCheckBox* c : d.findChildren<QCheckBox*>())
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(d.goodsNumberEdits.size(), 10);
    shot(d, "goods_search_single");

    QTabBar* bar = d.PageControl1->tabBar();
    // Clicking the second tab ticks chkDuoChaXun, and going back to the first tab leaves it
    // ticked.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(d.chkDuoChaXun->isChecked());
    shot(d, "goods_search_multi");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(d.chkDuoChaXun->isChecked());
}

TEST_F(PickerTest, EnterInAnyBoxOfTheSearchDialogPressesSearch)
{
    TfrmSearchGood d;
    QList<QLineEdit*> boxes{d.txtHuoHao, d.txtEnName, d.txtCnName, d.txtmemo, d.txtGuiGe};
    boxes += d.goodsNumberEdits;
    for (QLineEdit* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Each box's page is shown so the box can take focus. The result is reset to 0, so a 1 can
        // only come from this Return.
        d.PageControl1->setCurrentIndex(d.goodsNumberEdits.contains(box) ? 1 : 0);
        d.setResult(0);
        showActive(d);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(d.result(), 1);
        EXPECT_FALSE(d.isVisible());
    }
    // The close box cancels.
    showActive(d);
    d.close();
    EXPECT_EQ(d.result(), 2);
}

// ---- find dialog ------------------------------------------------------------

TEST_F(PickerTest, FindDialog)
{
    auto* f = new TfrmMiniSearch();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("查 找"));
    // Label3 is hidden. The captions given to setFieldCaptions become the field choices, with the
    // first one chosen.
    EXPECT_FALSE(f->Label3->isVisibleTo(f));
    f->setFieldCaptions({QStringLiteral("序    号"), QStringLiteral("货    号")});
    EXPECT_EQ(f->fieldIndex(), 0);
    dialogs->answerModal([](QWidget* w) {
        showActive(*w);
        auto* m = static_cast<TfrmMiniSearch*>(w);
        EXPECT_EQ(QApplication::focusWidget(), m->Edit1);
        QTest::keyClicks(m->Edit1, "abc");
        m->cbBox->setCurrentIndex(1);   // another field empties the text
        EXPECT_TRUE(m->Edit1->text().isEmpty());
        QTest::keyClicks(m->Edit1, "  A'1 ");
        shot(*w, "find_dialog");
        // Return in the text box accepts the dialog with result 1.
        QTest::keyClick(m->Edit1, Qt::Key_Return);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::Dialogs::instance().execModal(f), 1);
    EXPECT_EQ(f->fieldIndex(), 1);
    // searchText drops the surrounding spaces but keeps the quote, while the box itself keeps the
    // text as typed.
    EXPECT_EQ(f->searchText(), QStringLiteral("A'1"));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("  A'1 "));
    // A pasted control character is not searched for, as no field stores it.
    f->Edit1->setText(QStringLiteral(" A") + QChar(0x01) + QStringLiteral("'1") + QChar(0x1b));
    // Control characters are dropped along with the spaces, so the same "A'1" is searched for.
    EXPECT_EQ(f->searchText(), QStringLiteral("A'1"));

    for (const bool closeBox : {false, true}) {
        dialogs->answerModal([&](QWidget* w) {
            auto* m = static_cast<TfrmMiniSearch*>(w);
            if (closeBox)
                m->close();
            else
                QTest::mouseClick(m->Button2, Qt::LeftButton);
            return lc::ScriptedDialogs::UseWindowResult;
        });
        // Button2 and the close box both end the dialog with 2.
        EXPECT_EQ(lc::Dialogs::instance().execModal(f), 2) << closeBox;
    }
    delete f;
}

} // namespace
