// Base settings: the sixteen lookup tabs, their input boxes and the rows
// they write.
#include "masterdata/Formbasesetting.h"
#include "settings_test_support.h"
#include "ui/db_grid.h"
#include "ui/page_control.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using settingstest::WindowTest;

struct TabCase {
    const char* page;
    QString caption;
    const char* dataset;
    const char* table;
    const char* column;
    QString newCaption;
    QString editCaption;
    QString prompt;
    int gridColumns;   // 0: every column of the table
};

const QList<TabCase>& tabCases()
{
    static const QList<TabCase> cases = {
        {"Tab_Zone", u"地区设置"_s, "T_Zone", "zone", "zone_name", u"请输入地区[中文]      "_s, u"请输入地区[中文]      "_s, u"地区[中文]     "_s, 1},
        {"Tab_EmployeeType", u"员工类型"_s, "T_EmployeeType", "employeetype", "emty_name", u"请输入员工类型中文]      "_s, u"请输入员工类型中文]      "_s, u"员工类型[中文]     "_s, 1},
        {"Tab_Zhiwu", u"职    务"_s, "T_zhiwu", "zhiwu", "zw_name", u"请输入职务名称      "_s, u"请输入职务名称     "_s, u"职务名称     "_s, 0},
        {"Tab_InStorage", u"入库方式"_s, "T_RuKuManner", "rukumanner", "rkma_typename", u"请输入入库方式[中文]      "_s, u"请输入入库方式[中文]      "_s, u"入库方式[中文]     "_s, 0},
        {"Tab_OutStorage", u"出库方式"_s, "T_ChuKuManner", "chukumanner", "ckma_typename", u"请输入出库方式[中文]      "_s, u"请输入出库方式[中文]      "_s, u"出库方式[中文]     "_s, 0},
        {"Tab_BankInfo", u"银行信息"_s, "T_Bank", "bank", "bank_name", u"请输入银行[中文]      "_s, u"请输入银行[中文]      "_s, u"银行[中文]     "_s, 1},
        {"Tab_Unit", u"产品单位"_s, "T_Unit", "unit", "unit_cn", u"请输入单位[中文]      "_s, u"请输入单位[中文]      "_s, u"单位[中文]     "_s, 0},
        {"Tab_Type", u"产品类别"_s, "T_GoodsType", "cata", "cata_name", u"请输入产品类型[中文]      "_s, u"请输入产品类型[中文]      "_s, u"产品类型[中文]     "_s, 0},
        {"Tab_Color", u"颜 色"_s, "T_Color", "color", "Color_Cn", u"表面      "_s, u"表面      "_s, u"表面     "_s, 1},
        {"Tab_mark", u"产品商标"_s, "T_Goodsmark", "goodsmark", "goodsmark", u"请输入商标名称      "_s, u"商标名称      "_s, u"商标名称     "_s, 0},
        {"TabSheet1", u"地点"_s, "T_Addr", "address", "addr", u"请输入地点      "_s, u"地点      "_s, u"地点     "_s, 1},
        {"TabSheet2", u"操作员"_s, "T_caozuoyuan", "caozuoyuan", "name", u"请输入操作员      "_s, u"请输入操作员      "_s, u"操作员名称     "_s, 0},
        {"TabSheet3", u"包装"_s, "T_packing", "packing", "packing", u"请输入包装名称      "_s, u"包装名称      "_s, u"包装名称     "_s, 0},
        {"TabSheet4", u"材质处理"_s, "T_Caizhi", "czchuli", "czchuli", u"请输入材质处理      "_s, u"材质处理      "_s, u"材质处理     "_s, 0},
        {"TabSheet5", u"定量处理"_s, "T_Dlchuli", "dlchuli", "dlchuli", u"请输入定量处理      "_s, u"定量处理      "_s, u"定量处理     "_s, 0},
        // The usage tab's texts are this program's own choice.
        {"TabSheet6", u"用  途"_s, "T_Yongtu", "yongtu", "yongtu", u"请输入用途      "_s, u"用途      "_s, u"用途     "_s, 0},
    };
    return cases;
}

const QString kUnitEnCaption = u"请输入单位[英文]      "_s;
const QString kUnitEnPrompt = u"单位[英文]     "_s;
const QString kDeleteQuestion = u"您确定要删除吗？"_s;

class BaseSettingTest : public WindowTest {
protected:
    // Runs handler `number` (1..48) by clicking its button.
    void click(TfrmBaseSetting& w, int number)
    {
        auto* b = w.findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(number));
        ASSERT_NE(b, nullptr) << number;
        w.PageControl1->setCurrentIndex((number - 1) / 3);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Runs handler `number` through its slot.
    void invoke(TfrmBaseSetting& w, int number)
    {
        const QByteArray slot = QByteArray("ToolButton") + QByteArray::number(number) + "Click";
        ASSERT_TRUE(QMetaObject::invokeMethod(&w, slot.constData())) << slot.constData();
    }
};

// Every tab: its page, dataset and grid, and the three handlers end to end
// (delete on the empty table, a cancelled new, new, edit, a cancelled edit,
// delete refused and confirmed), with the exact texts of the input boxes.
TEST_F(BaseSettingTest, SixteenTabsBindTheirTableColumnAndTexts)
{
    for (const TabCase& c : tabCases())
        db().exec(QStringLiteral("delete from %1").arg(c.table));

    TfrmBaseSetting w;
    w.show();
    EXPECT_EQ(w.objectName(), "frmBaseSetting");
    EXPECT_EQ(w.windowTitle(), u"基本设置"_s);
    ASSERT_EQ(w.PageControl1->count(), 16);
    EXPECT_EQ(w.PageControl1->currentWidget()->objectName(), "Tab_Color");

    for (int i = 0; i < tabCases().size(); ++i) {
        const TabCase& c = tabCases().at(i);
        SCOPED_TRACE(c.page);
        const bool unit = QString(c.table) == "unit";
        const int n = i * 3 + 1;   // new; n + 1 delete; n + 2 edit

        QWidget* page = w.PageControl1->widget(i);
        EXPECT_EQ(page->objectName(), c.page);
        EXPECT_EQ(w.PageControl1->tabText(i), c.caption);
        auto* ds = w.findChild<lc::TableDataset*>(c.dataset);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->tableName(), c.table);
        EXPECT_TRUE(ds->isActive());
        auto* grid = page->findChild<lc::DbGrid*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->dataset(), ds);
        EXPECT_EQ(grid->columnCount(), c.gridColumns ? c.gridColumns : ds->fieldCount());
        EXPECT_GE(grid->columnIndex(c.column), 0);

        // Delete on an empty table asks nothing.
        click(w, n + 1);
        EXPECT_TRUE(dialogs->shown().isEmpty());

        // A cancelled new stores nothing (and asks no English unit name).
        dialogs->cancelInput(c.prompt);
        click(w, n);
        EXPECT_EQ(dialogs->inputs(), QStringList{c.newCaption + "|" + c.prompt});
        EXPECT_TRUE(column(c.table, c.column).isEmpty());
        dialogs->clearShown();
        dialogs->defaults.clear();

        // New.
        dialogs->answerInput(u"甲一"_s, c.prompt);
        if (unit)
            dialogs->answerInput("pcs", kUnitEnPrompt);
        click(w, n);
        QStringList expected{c.newCaption + "|" + c.prompt};
        if (unit)
            expected << kUnitEnCaption + "|" + kUnitEnPrompt;
        EXPECT_EQ(dialogs->inputs(), expected);
        EXPECT_EQ(dialogs->defaults, QStringList(expected.size(), QString()));
        EXPECT_EQ(column(c.table, c.column), QStringList{u"甲一"_s});
        if (unit) {
            EXPECT_EQ(column("unit", "unit_en"), QStringList{"pcs"});
        }
        EXPECT_EQ(ds->recordCount(), 1);
        EXPECT_EQ(ds->state(), lc::DatasetState::Browse);
        dialogs->clearShown();
        dialogs->defaults.clear();

        // Edit: the current value is the default.
        dialogs->answerInput(u"乙二"_s, c.prompt);
        if (unit)
            dialogs->answerInput("PCS", kUnitEnPrompt);
        invoke(w, n + 2);
        expected = QStringList{c.editCaption + "|" + c.prompt};
        if (unit)
            expected << kUnitEnCaption + "|" + kUnitEnPrompt;
        EXPECT_EQ(dialogs->inputs(), expected);
        EXPECT_EQ(dialogs->defaults.value(0), u"甲一"_s);
        EXPECT_EQ(column(c.table, c.column), QStringList{u"乙二"_s});
        if (unit) {
            EXPECT_EQ(dialogs->defaults.value(1), "pcs");
            EXPECT_EQ(column("unit", "unit_en"), QStringList{"PCS"});
        }
        dialogs->clearShown();

        // A cancelled edit keeps the row.
        dialogs->cancelInput(c.prompt);
        if (unit)
            dialogs->cancelInput(kUnitEnPrompt);
        invoke(w, n + 2);
        EXPECT_EQ(column(c.table, c.column), QStringList{u"乙二"_s});
        EXPECT_EQ(ds->state(), lc::DatasetState::Browse);

        // Delete: No keeps the row, Yes removes it.
        dialogs->clearShown();
        dialogs->answerQuestion(false, kDeleteQuestion);
        invoke(w, n + 1);
        EXPECT_EQ(column(c.table, c.column).size(), 1);
        ASSERT_EQ(dialogs->shown().size(), 1);
        EXPECT_EQ(dialogs->shown().at(0).caption, u"警告"_s);
        dialogs->answerQuestion(true, kDeleteQuestion);
        click(w, n + 1);
        EXPECT_TRUE(column(c.table, c.column).isEmpty());
        EXPECT_TRUE(ds->isEmpty());
        dialogs->clearShown();
    }
    EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join('\n').toStdString();

    w.done(lc::ModalCancel);
    for (const TabCase& c : tabCases())
        EXPECT_FALSE(w.findChild<lc::TableDataset*>(c.dataset)->isActive()) << c.dataset;
}

// The unit tab's two boxes: the English one follows only a non-empty Chinese
// name; an edit writes the row when at least one answer is non-empty.
TEST_F(BaseSettingTest, UnitInputCases)
{
    struct Case {
        const char* name;
        bool edit;                                  // else new
        QList<std::optional<QString>> answers;      // nullopt = Cancel
        QStringList rows;                           // "cn/en" after the action
        int boxes;                                  // input boxes shown
    };
    const QList<Case> cases = {
        {"new with empty Chinese name", false, {QString()}, {u"个/pcs"_s}, 1},
        {"new cancelled", false, {std::nullopt}, {u"个/pcs"_s}, 1},
        {"new without English name", false, {u"箱"_s, std::nullopt}, {u"个/pcs"_s, u"箱/"_s}, 2},
        {"new with both names", false, {u"箱"_s, "box"}, {u"个/pcs"_s, u"箱/box"_s}, 2},
        {"edit with both answers emptied", true, {QString(), QString()}, {u"个/pcs"_s}, 2},
        {"edit cancelled twice", true, {std::nullopt, std::nullopt}, {u"个/pcs"_s}, 2},
        {"edit with only the English name", true, {QString(), "PCS"}, {u"/PCS"_s}, 2},
        {"edit with only the Chinese name", true, {u"只"_s, QString()}, {u"只/"_s}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("delete from unit");
        db().exec(u"insert into unit (unit_cn, unit_en) values ('个', 'pcs')"_s);
        TfrmBaseSetting w;
        dialogs->clearShown();
        for (const auto& a : c.answers)
            a ? dialogs->answerInput(*a) : dialogs->cancelInput();
        c.edit ? w.ToolButton21Click() : w.ToolButton19Click();
        EXPECT_EQ(dialogs->inputs().size(), c.boxes);
        QStringList rows;
        QSqlQuery q = db().exec("select coalesce(unit_cn, ''), coalesce(unit_en, '') from unit order by id");
        while (q.next())
            rows << q.value(0).toString() + "/" + q.value(1).toString();
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

// A unit added here is at once in the data module's shared unit dataset,
// which the goods master's unit drop-down and every unit lookup list.
TEST_F(BaseSettingTest, NewUnitAppearsAtOnceInSharedUnitDataset)
{
    TfrmBaseSetting w;
    dialogs->answerInput(u"卷"_s);
    dialogs->answerInput("roll");
    w.ToolButton19Click();
    // The shared datasets re-read their table once control is back in the
    // event loop, as it is right after a click.
    QCoreApplication::processEvents();

    const QVariant id = db().scalar(u"select id from unit where unit_cn = '卷'"_s);
    ASSERT_TRUE(id.isValid());
    EXPECT_TRUE(dm->T_Unit->locate("unit_cn", u"卷"_s));
    EXPECT_EQ(dm->T_Unit->fieldByName("id")->asInteger(), id.toInt());
    EXPECT_EQ(dm->T_Unit->lookupValue("id", {id}, "unit_cn").toString(), u"卷"_s);

    // A renamed unit is shown by its new name.
    dialogs->answerInput(u"卷筒"_s);
    dialogs->answerInput("roll");
    w.ToolButton21Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->T_Unit->fieldByName("unit_cn")->asString(), u"卷筒"_s);
    EXPECT_EQ(dm->T_Unit->lookupValue("id", {id}, "unit_cn").toString(), u"卷筒"_s);
}

// A row the database refuses is not left behind as an unsaved row: the error
// is shown, the grid shows only stored rows and the next new works.
TEST_F(BaseSettingTest, RefusedNewRowIsDropped)
{
    db().exec("create trigger zone_refuse before insert on zone when new.zone_name = 'bad' "
              "begin select raise(abort, 'zone refused'); end");
    TfrmBaseSetting w;
    lc::TableDataset* ds = w.tabDataset(0);

    dialogs->answerInput("bad");
    click(w, 1);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastDetails().contains("zone refused")) << dialogs->lastDetails().toStdString();
    EXPECT_FALSE(ds->isEditing());
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(w.tabGrid(0)->model()->rowCount(), 0);

    dialogs->answerInput(u"华东"_s);
    click(w, 1);
    EXPECT_EQ(column("zone", "zone_name"), QStringList{u"华东"_s});
    EXPECT_EQ(dialogs->messages().size(), 1);
}

TEST_F(BaseSettingTest, Pictures)
{
    db().exec(u"insert into color (Color_Cn, Color_En) values ('镀锌', 'zinc'), ('喷塑黑', 'black')"_s);
    db().exec(u"insert into unit (unit_cn, unit_en) values ('个', 'pcs'), ('套', 'set')"_s);
    TfrmBaseSetting w;
    w.show();
    shot(w, "frmBaseSetting_color");
    w.PageControl1->setCurrentIndex(6);
    shot(w, "frmBaseSetting_unit");
    EXPECT_EQ(w.tabGrid(8)->column(0).title, u"颜 色"_s);

    // Every tab's buttons show their captions whole, the colour tab's too.
    for (int tab : {6, 8}) {
        w.PageControl1->setCurrentIndex(tab);
        for (int i = 1; i <= 3; ++i) {
            auto* b = w.findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(tab * 3 + i));
            ASSERT_NE(b, nullptr);
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            EXPECT_GE(b->width(), b->sizeHint().width());
        }
    }
}

} // namespace
