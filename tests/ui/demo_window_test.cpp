// A small window written on the UI layer the way the program's windows are:
// every widget bound to a dataset, handlers through the exception handler,
// dialogs through Dialogs. Driven end to end offscreen.
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/grid_export.h"
#include "ui/grid_wheel.h"
#include "ui/page_control.h"
#include "ui_test_util.h"
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace lc;

namespace {

// A goods window whose grid and detail widgets all read and write the one dataset Q_Goods, with
// T_Cata supplying the category names; the constructor builds and wires everything, and the two
// click methods are reached through connectGuarded, so anything they throw goes to the exception
// handler instead of out of the slot.
class TfrmUiDemo : public QWidget {
public:
    TfrmUiDemo()
    {
        setObjectName(QStringLiteral("frmUiDemo"));
        setWindowTitle(QStringLiteral("商品资料"));
        // T_Cata is opened and the catename lookup declared before Q_Goods opens; the grid column
        // and DBText1 bound below then name catename like any stored field.
        T_Cata.open();
        // catename is computed per goods row: its catavalue is matched against T_Cata's id, and
        // that row's name is shown.
        Q_Goods.addLookupField(QStringLiteral("catename"), QStringLiteral("catavalue"), &T_Cata,
                               QStringLiteral("id"), QStringLiteral("name"));
        Q_Goods.open();

        auto* root = new QVBoxLayout(this);
        auto* bar = new QHBoxLayout;
        // button() parents each button to the window and appends it to the bar, so the bar reads
        // s_xinjian, s_baocun, s_excel from left to right.
        s_xinjian = button(QStringLiteral("s_xinjian"), QStringLiteral("新建"), bar);
        s_baocun = button(QStringLiteral("s_baocun"), QStringLiteral("保存"), bar);
        s_excel = button(QStringLiteral("s_excel"), QStringLiteral("导出到excel"), bar);
        bar->addStretch();
        root->addLayout(bar);

        // The list: a grid over the goods, zero stock in red.
        DBGrid1 = new DbGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(&Q_Goods);
        DBGrid1->setRowSelect(true);
        // Each column gives a Q_Goods field, a header and a width in pixels.
        DBGrid1->setColumns({DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("商品编号"), 90),
                             DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("商品名称"), 130),
                             DbGridColumn(QStringLiteral("catename"), QStringLiteral("类别"), 70),
                             DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("库存"), 70),
                             DbGridColumn(QStringLiteral("unit"), QStringLiteral("单位"), 50),
                             DbGridColumn(QStringLiteral("riqi"), QStringLiteral("日期"), 90)});
        // The hook runs per cell and colours by the row's stock: at or below zero gives red,
        // otherwise an invalid QColor; e.g. 000102 with stock 0 is red, 000101 with 120 is not.
        DBGrid1->setCellColorHook([](const DbGridRow& row, const DbGridColumn&) {
            return row.asFloat(QStringLiteral("GoodsNum")) <= 0 ? QColor(Qt::red) : QColor();
        });
        DBGrid1->setMinimumHeight(130);
        root->addWidget(DBGrid1);

        // The detail: one widget of each kind on the first page.
        PageControl1 = new PageControl(this);
        // Page 0 holds the detail form and page 1 a note; the canChange callback set below decides
        // every switch.
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        root->addWidget(PageControl1);
        auto* detail = new QWidget;
        auto* form = new QGridLayout(detail);
        // field<> binds each widget to one Q_Goods field; adding it to form later parents it to
        // detail, since that layout is installed on detail.
        DBEdit1 = field<DbEdit>(QStringLiteral("DBEdit1"), QStringLiteral("ourserial"));
        DBEdit2 = field<DbEdit>(QStringLiteral("DBEdit2"), QStringLiteral("goodsnamecn"));
        DBEdit3 = field<DbEdit>(QStringLiteral("DBEdit3"), QStringLiteral("goodsnum"));
        DBComboBox1 = field<DbComboBox>(QStringLiteral("DBComboBox1"), QStringLiteral("unit"));
        DBComboBox1->addItems({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("公斤")});
        // The combo lists T_Cata names but stores the chosen id in catavalue; the test's one
        // Key_Down saves catavalue 1.
        DBLookupComboBox1 = field<DbLookupComboBox>(QStringLiteral("DBLookupComboBox1"), QStringLiteral("catavalue"));
        DBLookupComboBox1->setListSource(&T_Cata, QStringLiteral("id"), QStringLiteral("name"));
        DBDateEdit1 = field<DbDateEdit>(QStringLiteral("DBDateEdit1"), QStringLiteral("riqi"));
        DBMemo1 = field<DbMemo>(QStringLiteral("DBMemo1"), QStringLiteral("memo"));
        DBMemo1->setFixedHeight(54);
        // DBText1 shows the lookup result, so it follows whatever DBLookupComboBox1 writes into
        // catavalue.
        DBText1 = field<DbText>(QStringLiteral("DBText1"), QStringLiteral("catename"));
        const std::pair<QString, QWidget*> rows[] = {
            {QStringLiteral("商品编号"), DBEdit1},          {QStringLiteral("商品名称"), DBEdit2},
            {QStringLiteral("库存数量"), DBEdit3},          {QStringLiteral("计量单位"), DBComboBox1},
            {QStringLiteral("商品类别"), DBLookupComboBox1}, {QStringLiteral("入库日期"), DBDateEdit1},
            {QStringLiteral("类别（只读）"), DBText1}};
        // Two label/widget pairs per grid row: pair i goes to row i/2, its label at column (i%2)*2
        // and its widget one column right; e.g. i=5 (DBDateEdit1) lands on row 2, columns 2 and 3,
        // and i=6 lands on row 3, columns 0 and 1.
        int i = 0;
        for (const auto& [label, widget] : rows) {
            form->addWidget(new QLabel(label), i / 2, (i % 2) * 2);
            form->addWidget(widget, i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        // The memo takes row 4, under the last pair, spanning columns 1 to 3 so it is as wide as
        // both pairs.
        form->addWidget(new QLabel(QStringLiteral("备注")), 4, 0);
        form->addWidget(DBMemo1, 4, 1, 1, 3);
        PageControl1->addTab(detail, QStringLiteral("商品明细"));
        PageControl1->addTab(new QLabel(QStringLiteral("修改未保存时不能离开本页。")), QStringLiteral("说明"));
        // Edit1 carries a mode flag: s_xinjianClick sets it, a successful s_baocunClick clears it,
        // and the test reads it with is().
        Edit1 = new ModeFlagEdit(this, QStringLiteral("Edit1"));

        // s_baocun is enabled only while Q_Goods is editing; the test sees it off after loading
        // and after a post, and on after an append.
        bindEnabledWhileEditing(s_baocun, &Q_Goods);
        // With pending edits a switch asks through askDiscardChanges and a no keeps the page; with
        // none it passes without any question, as the later tab click with nothing scripted shows.
        PageControl1->canChange = [this](int, int) { return askDiscardChanges(&Q_Goods); };
        connectGuarded(s_xinjian, &QPushButton::clicked, this, [this] { s_xinjianClick(); });
        connectGuarded(s_baocun, &QPushButton::clicked, this, [this] { s_baocunClick(); });
        connectGuarded(s_excel, &QPushButton::clicked, this, [this] { DBGrid2Excel(DBGrid1); });
        // requestPage(0) goes to the detail page, which the double-clicked row now fills.
        connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { PageControl1->requestPage(0); });
        installGridWheel(this);
        resize(620, 520);
    }

    // The append puts Q_Goods into editing, which enables s_baocun; focus goes to DBEdit1 last so
    // typing starts in the serial field.
    void s_xinjianClick()
    {
        Q_Goods.append();
        Edit1->set(QStringLiteral("xinjian"));
        PageControl1->setCurrentIndex(0);
        DBEdit1->setFocus();
    }
    // An empty ourserial is refused with a message and the row stays in edit; if post throws, the
    // flag and the success message are skipped.
    void s_baocunClick()
    {
        if (Q_Goods.fieldByName(QStringLiteral("ourserial"))->asString().isEmpty()) {
            Dialogs::instance().message(QStringLiteral("商品编号不能为空"));
            return;
        }
        Q_Goods.post();
        Edit1->clearFlag();
        Dialogs::instance().message(QStringLiteral("保存成功"));
    }

    // Members are built before the constructor body, so both datasets exist when the widgets bind
    // to them.
    TableDataset T_Cata{QStringLiteral("ui_cata")};
    TableDataset Q_Goods{QStringLiteral("ui_goods")};
    // Public so the test can drive the widgets directly; the objects are owned through Qt
    // parenting.
    QPushButton *s_xinjian, *s_baocun, *s_excel;
    PageControl* PageControl1;
    DbGrid* DBGrid1;
    DbEdit *DBEdit1, *DBEdit2, *DBEdit3;
    DbComboBox* DBComboBox1;
    DbLookupComboBox* DBLookupComboBox1;
    DbDateEdit* DBDateEdit1;
    DbMemo* DBMemo1;
    DbText* DBText1;
    ModeFlagEdit* Edit1;

private:
    QPushButton* button(const QString& name, const QString& text, QHBoxLayout* bar)
    {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    }
    // W must offer setDataSource(dataset, fieldName); the widget has no parent until it is placed
    // in a layout.
    template <typename W>
    W* field(const QString& name, const QString& fieldName)
    {
        auto* w = new W;
        w->setObjectName(name);
        w->setDataSource(&Q_Goods, fieldName);
        return w;
    }
};

// The test uses the fixture's addGoods, db() and scripted dialogs.
class UiDemoWindow : public uitest::UiTest {};

} // namespace

TEST_F(UiDemoWindow, EveryWidgetWorksEndToEnd)
{
    // The rows are added before the window opens Q_Goods; the zero stock of 000102 is what turns
    // its grid row red later.
    addGoods(QStringLiteral("000101"), QStringLiteral("不锈钢螺丝"), 120, 3);
    addGoods(QStringLiteral("000102"), QStringLiteral("包装箱"), 0, 3);
    TfrmUiDemo w;
    uitest::showAndWait(&w);
    EXPECT_FALSE(w.s_baocun->isEnabled());
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);

    // New goods on the detail page.
    w.PageControl1->setCurrentIndex(1);
    // Starting from page 1 shows that s_xinjianClick itself moves to page 0.
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(w.s_baocun->isEnabled());
    EXPECT_TRUE(w.Edit1->is(QStringLiteral("xinjian")));
    QTest::keyClicks(w.DBEdit1, QStringLiteral("000103"));
    w.DBEdit2->setFocus();
    uitest::typeText(w.DBEdit2, QStringLiteral("铜垫片"));
    w.DBEdit3->setFocus();
    QTest::keyClicks(w.DBEdit3, QStringLiteral("35"));
    w.DBComboBox1->setFocus();
    // The saved unit is the first of the three items, so one Key_Down selects the first entry
    // here.
    QTest::keyClick(w.DBComboBox1, Qt::Key_Down);
    w.DBLookupComboBox1->setFocus();
    // This picks category id 1, whose name DBText1 then shows.
    QTest::keyClick(w.DBLookupComboBox1, Qt::Key_Down);
    w.DBDateEdit1->setDate(QDate(2024, 3, 8));
    w.DBMemo1->setFocus();
    uitest::typeText(w.DBMemo1, QStringLiteral("新到货"));
    EXPECT_EQ(w.DBText1->text(), "成品");

    // Leaving the page with unsaved changes asks first.
    dialogs->answerQuestion(false, discardChangesText());
    // One question is scripted with its expected text and answered no, so the click on tab 1 is
    // refused.
    QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {},
                      w.PageControl1->tabBar()->tabRect(1).center());
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    w.DBGrid1->setFocus();
    uitest::shot(&w, QStringLiteral("ui_demo"));

    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    EXPECT_EQ(dialogs->lastMessage(), "保存成功");
    EXPECT_FALSE(w.s_baocun->isEnabled());
    EXPECT_FALSE(w.Edit1->is(QStringLiteral("xinjian")));
    // The row is read straight from the table to check that the post wrote every bound field, the
    // date as yyyy-MM-dd text.
    QSqlQuery q = db().exec(QStringLiteral(
        "select ourserial, goodsnamecn, goodsnum, unit, catavalue, riqi, memo from ui_goods where ourserial = '000103'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "铜垫片");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 35);
    EXPECT_EQ(q.value(3).toString(), "个");
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toString(), "2024-03-08");
    EXPECT_EQ(q.value(6).toString(), "新到货");
    // Finishing the query releases it before the window uses the database again.
    q.finish();

    // The list has the new row, a zero stock shows red, a double click
    // opens the detail of the clicked row.
    QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {},
                      w.PageControl1->tabBar()->tabRect(1).center());
    // Nothing is pending after the save, so this switch needs no scripted answer.
    ASSERT_EQ(w.PageControl1->currentIndex(), 1);
    QAbstractItemModel* m = w.DBGrid1->model();
    // Rows 000101, 000102 and 000103: row 1 has zero stock, and column 2 of row 2 is the new row's
    // catename.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m->index(2, 2).data().toString(), "成品");
    // The double-click makes 000102 the current row and opens page 0, so the detail widgets show
    // that row.
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                       w.DBGrid1->visualRect(m->index(1, 0)).center());
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.DBEdit1->text(), "000102");
    EXPECT_EQ(w.DBLookupComboBox1->text(), "材料");

    // Export from the window's button.
    QTemporaryDir dir;
    // The scripted file name answers the save dialog that DBGrid2Excel opens.
    dialogs->answerFileName(dir.filePath(QStringLiteral("goods.xlsx")));
    QTest::mouseClick(w.s_excel, Qt::LeftButton);
    EXPECT_EQ(dialogs->lastMessage(), "导出EXCEL结束!");
    // Row 1 of the sheet is the header, so rows 2 to 4 hold the three goods and row 4 is 000103.
    EXPECT_EQ(uitest::readXlsx(dir.filePath(QStringLiteral("goods.xlsx"))).text(4, 1), "000103");

    // Saving without a number is refused with a message.
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
    // The fresh row has an empty serial, so the save is refused; cancel then drops the blank row
    // so nothing is left pending.
    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    EXPECT_EQ(dialogs->lastMessage(), "商品编号不能为空");
    EXPECT_TRUE(w.Q_Goods.isEditing());
    w.Q_Goods.cancel();
}
