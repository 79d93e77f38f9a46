// The query window design on its own: the kinds of criterion a descriptor
// names (lookup key, fixed items ticked from the start), the order and
// condition hooks, and a refused statement.
#include "ui/query_window.h"
#include "ui/db_widgets.h"
#include "ui_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// Each protected hook reads a public field, so the test can change the order and the extra
// condition between queries and count how many completed.
class ProbeQueryWindow : public lc::QueryWindow {
public:
    explicit ProbeQueryWindow(lc::QueryWindowDescriptor d) : lc::QueryWindow(std::move(d)) {}
    QString order = QStringLiteral("ourserial");
    QString extra;    // a condition added by the hook
    int queries = 0;

protected:
    QString orderBy() const override { return order; }
    void addCriteria(lc::Criteria& c) const override
    {
        // An empty string adds no condition.
        if (!extra.isEmpty())
            c.condition(extra);
    }
    // Counts only the queries that reached the end; the refused statement below leaves the count
    // unchanged.
    void afterQuery() override { ++queries; }
};

class UiQueryWindow : public uitest::UiTest {
protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        // Goods A, B and C have categories 1, 2 and 2; the updates below give C the unit 箱 and the
        // other two 个.
        addGoods("A", "甲", 1, 1);
        addGoods("B", "乙", 2, 2);
        addGoods("C", "丙", 3, 2);
        db().execute("update ui_goods set unit = '箱' where ourserial = 'C'");
        db().execute("update ui_goods set unit = '个' where ourserial <> 'C'");
        // Made after the base SetUp has opened the database, and kept as members because the
        // lookup criterion holds a pointer to the source.
        cata = std::make_unique<lc::TableDataset>(QStringLiteral("ui_cata"));
        cata->open();
        cataSource = std::make_unique<lc::DataSource>(cata.get());
    }
    lc::QueryWindowDescriptor descriptor()
    {
        lc::QueryWindowDescriptor d;
        d.instanceName = "frmProbe";
        d.caption = "查询";
        d.resultName = "Q_probe";
        d.sourceName = "DS_probe";
        d.select = "select * from ui_goods";
        d.columns = {{"ourserial", "货 号"}, {"goodsnamecn", "名 称"}};
        // A lookup criterion on catavalue whose combo box lists ui_cata names, keyed by id.
        d.criteria << lc::QueryCriterion::key("clei", "类 别", "elei", "catavalue", cataSource.get(), "id", "name");
        // A criterion on unit whose choices are fixed; it is ticked from the start below.
        lc::QueryCriterion unit = lc::QueryCriterion::fixedChoice("cunit", "单 位", "eunit", "unit", {"个", "箱"});
        unit.checked = true;
        d.criteria << unit;
        return d;
    }
    static QStringList listed(lc::QueryWindow& w)
    {
        QStringList out;
        // Reads the first column, ourserial, of every row the grid's model holds.
        for (int r = 0; r < w.DBGrid1->model()->rowCount(); ++r)
            out << w.DBGrid1->model()->index(r, 0).data().toString();
        return out;
    }
    std::unique_ptr<lc::TableDataset> cata;
    std::unique_ptr<lc::DataSource> cataSource;
};

TEST_F(UiQueryWindow, CriteriaKindsAndHooks)
{
    ProbeQueryWindow w(descriptor());
    EXPECT_EQ(w.objectName(), "frmProbe");
    EXPECT_TRUE(w.checkBox("cunit")->isChecked());
    EXPECT_FALSE(w.resultQuery()->isActive());

    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);   // the first item, ticked from the start
    EXPECT_EQ(listed(w), QStringList({"A", "B"}));
    // Index 1 is 箱, which only C has.
    w.itemsBox("eunit")->setCurrentIndex(1);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(listed(w), QStringList({"C"}));

    // The lookup's key: the category shown, chosen from the list.
    w.checkBox("cunit")->setChecked(false);
    w.checkBox("clei")->setChecked(true);
    lc::DbLookupComboBox* lei = w.comboBox("elei");
    lei->loadEntries();
    const int i = lei->findText("半成品");
    ASSERT_GE(i, 0);
    lei->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, so the user's choice is signalled by hand.
    emit lei->activated(i);
    w.order = "ourserial desc";
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // 半成品 is category 2, matching B and C; the descending order puts C first.
    EXPECT_EQ(listed(w), QStringList({"C", "B"}));
    EXPECT_EQ(w.queries, 3);

    // A statement the database refuses: its message, the old rows gone.
    w.extra = "no_such_column = 1";
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastDetails().contains("no_such_column")) << dialogs->lastDetails().toStdString();
    EXPECT_FALSE(w.resultQuery()->isActive());
    EXPECT_EQ(w.queries, 3);
}

} // namespace
