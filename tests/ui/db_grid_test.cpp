// DbGrid over a dataset.
#include "ui/db_grid.h"
#include "ui/data_link.h"
#include "ui/db_widgets.h"
#include "ui_test_util.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace lc;

namespace {

class UiGrid : public uitest::UiTest {
protected:
    void open(int rows)
    {
        addGoods(rows);
        ds.open();
        grid = new DbGrid(&window);
        grid->setDataSource(&ds);
        grid->setColumns({DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("编号"), 80),
                          DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名称"), 120),
                          DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("数量"), 60)});
        layout->addWidget(grid);
        window.resize(400, 300);
        uitest::showAndWait(&window);
    }
    QPoint cellCenter(int row, int col)
    {
        return grid->visualRect(grid->model()->index(row, col)).center();
    }
    void click(int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cellCenter(row, col));
    }

    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    TableDataset ds{QStringLiteral("ui_goods")};
    DbGrid* grid = nullptr;
};

} // namespace

TEST_F(UiGrid, ShowsColumnsAndFollowsTheCursor)
{
    open(5);
    QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "编号");
    EXPECT_EQ(m->index(1, 1).data().toString(), "商品2");
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_TRUE(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    ds.moveBy(3);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    click(1, 0);
    EXPECT_EQ(ds.recNo(), 2);

    grid->setColumnVisible(2, false);
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_EQ(grid->columnIndex(QStringLiteral("GOODSNUM")), 2);
}

// A date column given too little room is widened to hold its date; other
// columns keep the width they were given.
TEST_F(UiGrid, DateColumnHoldsItsWholeDate)
{
    open(2);
    grid->addColumn(DbGridColumn(QStringLiteral("riqi"), QStringLiteral("日期"), 30));
    const int date = grid->columnIndex(QStringLiteral("riqi"));
    const QString text = grid->model()->index(0, date).data().toString();
    ASSERT_EQ(text.size(), 10);
    EXPECT_GT(grid->columnWidth(date), grid->fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(grid->columnWidth(0), 80);
}

TEST_F(UiGrid, ClickOnAnotherRowPostsThePendingEditOrStaysWhenThePostFails)
{
    open(3);
    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnum"))->setAsFloat(42);
    click(2, 0);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select goodsnum from ui_goods where ourserial = 'G0001'")).toDouble(), 42);

    ds.beforePost = [](Dataset&) { throw DataError(QStringLiteral("库存已经不足")); };
    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnum"))->setAsFloat(-1);
    click(0, 0);
    EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(UiGrid, CancellingANewRowDoesNotPostIt)
{
    open(3);
    ds.beforePost = [](Dataset&) { throw DataError(QStringLiteral("不应保存")); };
    ds.moveBy(1);
    ds.append();
    ds.fieldByName(QStringLiteral("ourserial"))->setAsString(QStringLiteral("NEW"));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    ds.cancel();   // the row goes away under the view's current index
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), ds.currentRow());
}

// Opening, closing, refreshing or filtering reaches each bound widget once:
// a field link shows its field once, the grid's model is reset once (no row
// insertions before the reset), and both end on the current row.
TEST_F(UiGrid, OpenCloseRefreshAndFilterReachEachBoundWidgetOnce)
{
    open(3);
    ds.moveBy(1);
    FieldDataLink link;
    QStringList shown;
    link.onDisplay = [&](Field* f) { shown << (f ? f->asString() : QStringLiteral("-")); };
    link.setDataSource(&ds, QStringLiteral("ourserial"));
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid->model(), &QAbstractItemModel::rowsInserted);
    const struct {
        const char* what;
        std::function<void()> action;
        const char* shown;
        int rows;
        int current;
    } steps[] = {
        {"refresh after a write elsewhere",
         [&] {
             db().execute(QStringLiteral("update ui_goods set ourserial = 'X' where ourserial = 'G0002'"));
             ds.refresh();
         },
         "X", 3, 1},
        {"close", [&] { ds.close(); }, "-", 0, -1},
        {"open", [&] { ds.open(); }, "G0001", 3, 0},
        {"filter",
         [&] {
             ds.setFilter({{QStringLiteral("ourserial"), QStringLiteral("G0003")}});
             ds.setFiltered(true);
         },
         "G0003", 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        shown.clear();
        resets.clear();
        inserts.clear();
        step.action();
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(step.shown)});
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(inserts.count(), 0);
        EXPECT_EQ(grid->model()->rowCount(), step.rows);
        EXPECT_EQ(grid->currentIndex().row(), step.current);
    }
    // Moves and edits are still followed.
    ds.setFiltered(false);
    shown.clear();
    ds.last();
    EXPECT_EQ(shown.value(0), "G0003");
    EXPECT_EQ(grid->currentIndex().row(), 2);
    ds.edit();
    ds.fieldByName(QStringLiteral("ourserial"))->setAsString(QStringLiteral("Y"));
    EXPECT_EQ(shown.last(), "Y");
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), "Y");
}

TEST_F(UiGrid, TypingInACellEditsTheRowAndARefusedTextKeepsTheEditor)
{
    open(2);
    grid->setFocus();
    click(0, 2);
    QTest::keyClicks(grid, QStringLiteral("9"));
    ASSERT_TRUE(grid->isEditingCell());
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits on the next turn
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("goodsnum"))->asFloat(), 9);

    // Leaving the row posts it.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select goodsnum from ui_goods where ourserial = 'G0001'")).toDouble(), 9);

    // A text the field refuses: the error is shown once and the editor stays.
    QTest::keyClicks(grid, QStringLiteral("x"));
    editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(grid->isEditingCell());
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()))->text(), "x");
    click(0, 0);   // the post fails quietly: the error was just shown
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(ds.recNo(), 2);

    QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Escape);   // Esc outside the cell cancels the row
    EXPECT_EQ(ds.state(), DatasetState::Browse);
}

TEST_F(UiGrid, TypingIntoAnEmptyGridStartsANewRow)
{
    open(0);
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("N"));
    EXPECT_EQ(ds.state(), DatasetState::Insert);
    ASSERT_TRUE(grid->isEditingCell());
    EXPECT_EQ(grid->currentIndex().column(), 0);
    QWidget* editor = grid->indexWidget(grid->currentIndex());   // it has the focus now
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select ourserial from ui_goods")).toString(), "N1");
}

TEST_F(UiGrid, MultiSelectGivesBookmarksOfTheSelectedRows)
{
    open(6);
    grid->setMultiSelect(true);
    EXPECT_TRUE(grid->selectedBookmarks().isEmpty());   // nothing selected at first
    click(4, 0);
    click(1, 0, Qt::ControlModifier);
    click(2, 0, Qt::ControlModifier);
    window.close();   // read after the window closed
    const QList<Bookmark> marks = grid->selectedBookmarks();
    ASSERT_EQ(marks.size(), 3);
    QStringList serials;
    for (const Bookmark& b : marks) {
        ds.gotoBookmark(b);
        serials << ds.fieldByName(QStringLiteral("ourserial"))->asString();
    }
    EXPECT_EQ(serials, (QStringList{"G0002", "G0003", "G0005"}));

    uitest::showAndWait(&window);
    click(3, 0);   // a plain click selects exactly that row
    ASSERT_EQ(grid->selectedBookmarks().size(), 1);
    EXPECT_EQ(grid->selectedBookmarks()[0], ds.bookmarkAt(3));

    ds.close();
    ds.open();
    EXPECT_TRUE(grid->selectedBookmarks().isEmpty());
}

TEST_F(UiGrid, ColourHookReadsTheRowsValues)
{
    addGoods(QStringLiteral("Z1"), QStringLiteral("缺货"), 0);
    addGoods(QStringLiteral("Z2"), QStringLiteral("负数"), -2);
    open(1);   // G0001 with 1 in stock, after the two above
    grid->setCellColorHook([](const DbGridRow& row, const DbGridColumn& col) {
        if (col.fieldName == QLatin1String("goodsnamecn"))
            return QColor();   // this column keeps its colour
        return row.asFloat(QStringLiteral("GoodsNum")) <= 0 ? QColor(Qt::red) : QColor();
    });
    QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->index(1, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->index(2, 0).data(Qt::ForegroundRole).isValid());
    // The current row's pending edit counts.
    ds.last();
    ds.edit();
    ds.fieldByName(QStringLiteral("goodsnum"))->setAsFloat(0);
    EXPECT_EQ(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    ds.cancel();
}

TEST_F(UiGrid, SignalsForDoubleClickCellClickAndEnter)
{
    open(3);
    grid->setRowSelect(true);
    QSignalSpy dbl(grid, &QAbstractItemView::doubleClicked);
    QSignalSpy cell(grid, &DbGrid::cellClicked);
    QSignalSpy enter(grid, &DbGrid::enterPressed);
    QObject::connect(grid, &DbGrid::enterPressed, [] { throw DataError(QStringLiteral("请先保存")); });
    click(1, 1);
    ASSERT_EQ(cell.size(), 1);
    EXPECT_EQ(cell[0][0].toInt(), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 0));
    EXPECT_EQ(dbl.size(), 1);
    EXPECT_EQ(ds.recNo(), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(enter.size(), 1);
    EXPECT_EQ(dialogs->lastMessage(), "请先保存");   // a handler's error is shown
    EXPECT_FALSE(grid->isEditingCell());   // row select: no cell editing
}

TEST_F(UiGrid, LargeDatasetIsFetchedAsTheViewScrolls)
{
    open(5000);
    const int shown = grid->model()->rowCount();
    EXPECT_LT(shown, 5000);
    EXPECT_GT(shown, 0);
    ds.last();
    EXPECT_EQ(grid->model()->rowCount(), 5000);
    EXPECT_EQ(grid->currentIndex().row(), 4999);
    EXPECT_EQ(grid->model()->index(4999, 0).data().toString(), "G5000");
}

// Reading on fails (here the table is gone for a while): the grid says so
// once and keeps its rows; scrolled again once the table is back, it reads
// on from where it stopped.
TEST_F(UiGrid, ReadingOnThatFailsIsSaidOnceAndTheNextScrollGoesOn)
{
    open(300);
    const int shown = grid->model()->rowCount();
    ASSERT_LT(shown, 300);
    auto other = lctest::openSecond(db());
    other->execute(QStringLiteral("ALTER TABLE ui_goods RENAME TO ui_goods_away"));
    dialogs->clearShown();
    grid->scrollToBottom();
    QTest::qWait(200);
    grid->scrollToBottom();
    QTest::qWait(200);
    EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_EQ(grid->model()->rowCount(), shown);
    other->execute(QStringLiteral("ALTER TABLE ui_goods_away RENAME TO ui_goods"));
    for (int i = 0; i < 20 && grid->model()->rowCount() < 300; ++i) {
        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QTest::qWait(20);
    }
    EXPECT_EQ(grid->model()->rowCount(), 300);
    EXPECT_EQ(dialogs->messages().size(), 1);
    for (int r = 0; r < 300; ++r)
        ASSERT_EQ(grid->model()->index(r, 0).data().toString(), QStringLiteral("G%1").arg(r + 1, 4, 10, QLatin1Char('0')));
}

// Ctrl+End, and the scroll bar taken to its bottom (dragged there or by its
// own Ctrl+End), reach the list's real last row in one go, where the rows
// read so far end long before it.
TEST_F(UiGrid, CtrlEndAndTheScrollBarAtTheBottomReachTheRealLastRow)
{
    open(3000);
    ASSERT_LT(grid->model()->rowCount(), 3000);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->model()->rowCount(), 3000);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ourserial"))->asString(), QStringLiteral("G3000"));

    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "dragged" : "bar's own move to its end");
        ds.close();
        ds.open();
        ASSERT_LT(grid->model()->rowCount(), 3000);
        QScrollBar* bar = grid->verticalScrollBar();
        if (drag) {
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            bar->setSliderDown(false);
        } else {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        }
        QTest::qWait(20);
        EXPECT_EQ(grid->model()->rowCount(), 3000);
        EXPECT_EQ(bar->value(), bar->maximum());
        const QModelIndex last = grid->model()->index(2999, 0);
        EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(last)));
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(UiGrid, LookupColumnDropsDownTheSourceAndWritesTheKey)
{
    TableDataset cata(QStringLiteral("ui_cata"));
    cata.open();
    ds.addLookupField(QStringLiteral("catename"), QStringLiteral("catavalue"), &cata, QStringLiteral("id"),
                      QStringLiteral("name"));
    open(1);
    grid->setColumns({DbGridColumn(QStringLiteral("ourserial")), DbGridColumn(QStringLiteral("catename"), QStringLiteral("类别")),
                      DbGridColumn(QStringLiteral("unit"))});
    grid->setColumnPickList(2, {QStringLiteral("个"), QStringLiteral("箱")});
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "半成品");
    ASSERT_TRUE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);

    grid->setCurrentColumn(1);
    grid->edit(grid->currentIndex());
    auto* box = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "半成品");
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("catavalue"))->asInteger(), 3);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "材料");

    grid->setCurrentColumn(2);
    grid->edit(grid->currentIndex());
    auto* pick = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(pick, nullptr);
    pick->setCurrentText(QStringLiteral("箱"));
    QTest::keyClick(pick, Qt::Key_Return);
    QCoreApplication::processEvents();
    ds.post();
    EXPECT_EQ(db().scalar(QStringLiteral("select unit || catavalue from ui_goods")).toString(), "箱3");
}

// A move or a refresh far down, with the grid showing it, holds the rows up
// to the place and a few screens: what the view reads to fill itself after
// it does not turn into reading the whole list.
TEST_F(UiGrid, ADeepMoveOrRefreshHoldsTheRowsToThePlaceAndAFewScreens)
{
    constexpr int total = 16000;
    constexpr int place = 10000;   // past the largest part read a few rows at a time
    open(total);
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "refresh" : "move");
        ds.close();
        ds.open();
        ds.moveToRow(place);
        if (refresh)
            ds.refresh();
        QTest::qWait(50);   // the view's own reading on after a layout
        EXPECT_EQ(ds.currentRow(), place);
        EXPECT_EQ(grid->currentIndex().row(), place);
        EXPECT_GT(grid->model()->rowCount(), place);
        EXPECT_LT(grid->model()->rowCount(), place + 1000);
        EXPECT_TRUE(ds.canFetchMore());
        uitest::shot(&window, refresh ? QStringLiteral("grid_deep_refresh") : QStringLiteral("grid_deep_move"));
        // The user scrolling on from there reads on as ever.
        for (int i = 0; i < 40 && grid->model()->rowCount() < total; ++i)
            grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_GT(grid->model()->rowCount(), place + 1000);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}
