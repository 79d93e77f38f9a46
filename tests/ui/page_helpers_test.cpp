// PageControl, the edit helpers and the grid wheel hook.
#include "ui/db_grid.h"
#include "ui/edit_helpers.h"
#include "ui/grid_wheel.h"
#include "ui/page_control.h"
#include "ui_test_util.h"
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace lc;

namespace {

// Adds nothing to the shared fixture, so these tests get their own suite name over the same goods
// tables and scripted dialogs.
class UiPages : public uitest::UiTest {};

void clickTab(PageControl& pages, int index)
{
    // Clicks the centre of the tab's rectangle on the tab bar, so the switch takes the same mouse
    // path a user would and passes through canChange.
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(index).center());
}

} // namespace

TEST_F(UiPages, UnsavedChangesRefuseThePageChangeUntilTheUserDiscardsThem)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    PageControl pages;
    pages.addTab(new QLabel(QStringLiteral("列表")), QStringLiteral("列表"));
    pages.addTab(new QLabel(QStringLiteral("明细")), QStringLiteral("明细"));
    QList<std::pair<int, int>> asked;
    // Records every (from, to) pair it is asked about, including refused ones, and lets
    // askDiscardChanges on the goods dataset decide.
    pages.canChange = [&](int from, int to) {
        asked.append({from, to});
        return askDiscardChanges(&ds);
    };
    uitest::showAndWait(&pages);

    clickTab(pages, 1);   // nothing unsaved: no question
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_TRUE(dialogs->texts().isEmpty());

    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnamecn"))->setAsString(QStringLiteral("改了"));
    // Scripts a No answer for the next question, so the page stays put and the edit survives.
    dialogs->answerQuestion(false, discardChangesText());
    clickTab(pages, 0);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(dialogs->shown().last().caption, "警告");

    dialogs->answerQuestion(false);
    // Ctrl+Tab is a second route to a page change and must be asked about as well; No keeps page
    // 1.
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 1);

    dialogs->answerQuestion(true);
    clickTab(pages, 0);
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(ds.state(), DatasetState::Browse);   // Yes cancelled the edit
    EXPECT_EQ(ds.fieldByName(QStringLiteral("goodsnamecn"))->asString(), "商品1");
    // The hook ran four times: the first click from 0 to 1, then three tries back from 1 to 0 (the
    // refused click, the refused Ctrl+Tab and the accepted click).
    EXPECT_EQ(asked, (QList<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 0}, {1, 0}}));

    // Code may switch without asking; requestPage asks.
    pages.canChange = [](int, int) { return false; };
    // requestPage consults canChange and reports the refusal, while setCurrentIndex below switches
    // without consulting it.
    EXPECT_FALSE(pages.requestPage(1));
    pages.setCurrentIndex(1);
    EXPECT_EQ(pages.currentIndex(), 1);
}

TEST_F(UiPages, SaveButtonFollowsTheEditStateAndModeFlagsCompareExactly)
{
    addGoods(1);
    TableDataset ds(QStringLiteral("ui_goods"));
    ds.open();
    QPushButton save;
    // The button tracks the dataset state: enabled in Edit and after append, disabled again after
    // post or cancel.
    bindEnabledWhileEditing(&save, &ds);
    EXPECT_FALSE(save.isEnabled());
    ds.edit();
    EXPECT_TRUE(save.isEnabled());
    ds.post();
    EXPECT_FALSE(save.isEnabled());
    ds.append();
    EXPECT_TRUE(save.isEnabled());
    ds.cancel();
    EXPECT_FALSE(save.isEnabled());

    // Several datasets: one question, Yes cancels each one editing.
    TableDataset other(QStringLiteral("ui_cata"));
    other.open();
    // With no dataset editing it returns true at once; a question here would be unexpected and
    // fail the test.
    EXPECT_TRUE(askDiscardChanges({&ds, &other}));   // nothing editing: no question
    ds.edit();
    other.edit();
    dialogs->answerQuestion(true);
    EXPECT_TRUE(askDiscardChanges({&ds, &other}));
    EXPECT_FALSE(ds.isEditing());
    EXPECT_FALSE(other.isEditing());
    // Both editing datasets were covered by a single question.
    EXPECT_EQ(dialogs->texts().size(), 1);

    QWidget window;
    ModeFlagEdit flag(&window, QStringLiteral("Edit2"));
    window.show();
    EXPECT_FALSE(flag.isVisible());
    // The flag is a hidden line edit, found as a child of the window under the given object name.
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Edit2")), &flag);
    flag.set(QStringLiteral("xinjian"));
    EXPECT_TRUE(flag.is(QStringLiteral("xinjian")));
    // The comparison is exact: neither a trailing space nor a change of case matches.
    EXPECT_FALSE(flag.is(QStringLiteral("xinjian ")));
    EXPECT_FALSE(flag.is(QStringLiteral("XINJIAN")));
}

// ---------------------------------------------------------------- grid wheel

namespace {

class UiWheel : public uitest::UiTest {
protected:
    // Twenty goods rows give room to scroll; the window is built but not shown, since the hook
    // only attaches once it is shown.
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        addGoods(20);
        ds.open();
        grid = new DbGrid(&window);
        grid->setDataSource(&ds);
        // The layout installs itself on the window and is owned by it.
        new QVBoxLayout(&window);
        window.layout()->addWidget(grid);
        window.resize(300, 200);
    }
    // Sends one wheel event to the grid's viewport; true when the grid's own
    // handling did not get it.
    void turn(int dy, int dx = 0)
    {
        const QPoint pos = grid->viewport()->rect().center();
        // The pixel delta is empty and the angle delta carries (dx, dy), as from a notched mouse
        // wheel.
        QWheelEvent e(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(dx, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the viewport and handled synchronously, so the dataset position can be
        // checked right after.
        QCoreApplication::sendEvent(grid->viewport(), &e);
    }
    // Members are destroyed in reverse order, so the window and the grid it owns go before the
    // dataset the grid shows.
    TableDataset ds{QStringLiteral("ui_goods")};
    QWidget window;
    DbGrid* grid = nullptr;
};

} // namespace

TEST(UiGridWheelRows, DirectionAndNotches)
{
    struct Case {
        int delta;
        int rows;
    };
    // Away from the user (positive) is up; towards the user and no distance down.
    const Case cases[] = {{0, 1}, {120, -1}, {-120, 1}, {240, -2}, {-360, 3}, {60, 0}};
    for (const Case& c : cases) {
        int rest = 0;
        EXPECT_EQ(GridWheelProc::rowsFor(c.delta, rest), c.rows) << c.delta;
    }
    // Trace: 60 leaves 60 over and 0 rows; the next 60 makes 120, one row up, leaving nothing. 90
    // leaves 90; the turn to -60 drops those 90 and keeps -60, and a further -60 reaches -120, one
    // row down.
    int rest = 0;   // small steps add up to a notch; a turn back drops the rest
    EXPECT_EQ(GridWheelProc::rowsFor(60, rest), 0);
    EXPECT_EQ(GridWheelProc::rowsFor(60, rest), -1);
    EXPECT_EQ(GridWheelProc::rowsFor(90, rest), 0);
    EXPECT_EQ(GridWheelProc::rowsFor(-60, rest), 0);
    EXPECT_EQ(GridWheelProc::rowsFor(-60, rest), 1);
}

TEST_F(UiWheel, HookedWhileTheWindowIsShownMovingTheDatasetOneRowPerNotch)
{
    // A second install on the same window returns the same hook object.
    GridWheelProc* hook = installGridWheel(&window);
    EXPECT_EQ(installGridWheel(&window), hook);   // once per window
    EXPECT_FALSE(hook->isHooked(grid));
    uitest::showAndWait(&window);
    ASSERT_TRUE(hook->isHooked(grid));

    // Down one notch moves from record 1 to 2; the zero turn then moves one more, and -360 moves
    // three.
    turn(-120);
    EXPECT_EQ(ds.recNo(), 2);
    turn(0);
    EXPECT_EQ(ds.recNo(), 3);
    turn(120);
    EXPECT_EQ(ds.recNo(), 2);
    turn(-360);
    EXPECT_EQ(ds.recNo(), 5);
    // The grid's row index is zero-based while recNo counts from 1.
    EXPECT_EQ(grid->currentIndex().row(), 4);
    turn(0, 120);   // a sideways wheel is the grid's own
    EXPECT_EQ(ds.recNo(), 5);

    // A move whose post fails shows the error and stays.
    ds.beforePost = [](Dataset&) { throw DataError(QStringLiteral("请先保存")); };
    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnum"))->setAsFloat(-5);
    turn(-120);
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(dialogs->lastMessage(), "请先保存");
    ds.cancel();
    ds.beforePost = nullptr;

    // Closing removes the hook, so a wheel turn after this no longer moves the dataset.
    window.close();
    EXPECT_FALSE(hook->isHooked(grid));
    const int before = ds.recNo();
    turn(-120);
    EXPECT_EQ(ds.recNo(), before);   // removed on close

    uitest::showAndWait(&window);   // shown again: hooked again
    turn(-120);
    EXPECT_EQ(ds.recNo(), before + 1);
}
