// The bill-of-materials editor: a new structure from the picker, saving row
// after row, sort numbers as text, the refusals, delete and search, print.
#include "masterdata/Chanpinjiegou.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class ChanpinJiegouTest : public lctest::WindowTest {
protected:
    void addGoods(const QString& goods, const QString& name)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue) VALUES (?, ?, 3)", {goods, name});
    }
    void addBom(const QString& product, const QString& component, const QString& sortNumber = {})
    {
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_xuhao) VALUES (?, ?, ?)",
                     {product, component, sortNumber.isNull() ? QVariant(QMetaType(QMetaType::QString)) : sortNumber});
    }
    void pickGoods(const QStringList& goods)
    {
        dialogs->answerModal([goods](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods*>(w);
            EXPECT_NE(f, nullptr) << "the picker was not shown";
            if (!f)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, QStringLiteral("ourserial"), goods);
            return lc::ModalOk;
        });
    }
    // The find dialog's answer: `text` typed, OK.
    void search(TfrmChanpinJiegou& w, const QString& text)
    {
        dialogs->answerModal([text](QWidget* d) -> int {
            auto* f = qobject_cast<TfrmMiniSearch*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return lc::ModalCancel;
            EXPECT_EQ(f->cbBox->currentText(), QStringLiteral("成品料号"));
            f->Edit1->setText(text);
            return lc::ModalOk;
        });
        w.s_chaxun->click();
    }
    static QStringList column(lc::Dataset* d, const QString& field)
    {
        QStringList out;
        d->fetchAll();
        const int idx = d->fieldByName(field)->index();
        for (int r = 0; r < d->rowCount(); ++r)
            out << d->valueAt(r, idx).toString();
        return out;
    }
    static void type(lc::DbEdit* e, const QString& text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    QStringList stored(const QString& product)
    {
        QSqlQuery q = db().exec("SELECT cpjg_bourserial, cpjg_num, cpjg_xuhao FROM chanpinjiegou "
                                "WHERE cpjg_ourserial = ? ORDER BY id",
                                {product});
        QStringList out;
        while (q.next())
            out << QString("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }
};

TEST_F(ChanpinJiegouTest, NewStructureFromThePickerSavedRowAfterRowAndSortedAsText)
{
    addGoods("M1", "螺丝");
    addGoods("M10", "垫片");
    addGoods("M2", "支架");
    TfrmChanpinJiegou w;
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    EXPECT_FALSE(w.SpeedButton7->isEnabled());

    w.s_xinjian->click();
    EXPECT_FALSE(w.DBEdit1->isHidden());
    EXPECT_TRUE(w.DBEdit3->isHidden());
    EXPECT_TRUE(w.Q_ChanpinJiegou->isEmpty());
    type(w.DBEdit1, "CP1");
    EXPECT_EQ(w.Q_ChanpinJiegou->state(), lc::DatasetState::Insert);
    EXPECT_TRUE(w.s_baocun->isEnabled());

    // Three goods in one picker call: three rows in the picker's order; the
    // row started by typing the number is not stored.
    pickGoods({"M2", "M1", "M10"});
    w.SpeedButton7->click();
    EXPECT_EQ(stored("CP1"), QStringList({"M1  ", "M10  ", "M2  "}));
    EXPECT_EQ(column(w.Q_ChanpinJiegou, "goodsgamecn"), QStringList({"螺丝", "垫片", "支架"}));
    EXPECT_FALSE(w.DBEdit3->isHidden());

    // Ratio and sort number typed on each row; Save moves to the next row.
    w.Q_ChanpinJiegou->first();
    const QStringList ratios{"2", "0.5", "1"}, sortNumbers{"10", "2", "1"};
    for (int i = 0; i < 3; ++i) {
        type(w.DBEdit3, ratios[i]);
        type(w.DBEdit4, sortNumbers[i]);
        w.SpeedButton1->click();
    }
    // Save on the last row posts it and keeps it current.
    EXPECT_EQ(w.Q_ChanpinJiegou->state(), lc::DatasetState::Browse);
    EXPECT_EQ(w.Q_ChanpinJiegou->recNo(), 3);
    EXPECT_FALSE(w.s_baocun->isEnabled());
    EXPECT_EQ(stored("CP1"), QStringList({"M1 2 10", "M10 0.5 2", "M2 1 1"}));
    lctest::shot(w, "chanpinjiegou_detail", true);

    // Opened from the list: ordered by sort number as text.
    search(w, "");
    EXPECT_EQ(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial"), QStringList({"CP1"}));
    w.DBGrid2DblClick();
    EXPECT_EQ(column(w.Q_ChanpinJiegou, "cpjg_bourserial"), QStringList({"M2", "M1", "M10"}));
    EXPECT_TRUE(w.SpeedButton2->isEnabled());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("\n").toStdString();
}

TEST_F(ChanpinJiegouTest, RefusalsKeepTheirTexts)
{
    addBom("CP1", "M1");
    TfrmChanpinJiegou w;
    w.s_xinjian->click();
    // Insert without a finished good's number.
    w.SpeedButton7->click();
    type(w.DBEdit1, "CP2");
    // Save of a row that has no component; New and Delete while it is unsaved.
    w.s_baocun->click();
    w.s_xinjian->click();
    w.SpeedButton3->click();
    EXPECT_EQ(dialogs->messages(), QStringList({"请先新建成品货号，然后再添加商品",
                                                "要先按插入行按钮，选择产对应半成品，然后再安保持按钮",
                                                "先保存后新建", "先保存，然后猜可以删除"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM chanpinjiegou"), 1);
}

// A component the database refuses to delete stays, and the window's text
// is shown with the database's reason beneath it.
TEST_F(ChanpinJiegouTest, RefusedDeleteShowsTheWindowsTextWithTheCause)
{
    addBom("CP1", "M1");
    TfrmChanpinJiegou w;
    search(w, "");
    ASSERT_TRUE(w.Q_ChanpinJiegoulb->locate("cpjg_ourserial", "CP1"));
    w.DBGrid2DblClick();
    lctest::refuseWrites(db(), "chanpinjiegou", "DELETE", "bills are locked");
    dialogs->answerQuestion(true, QStringLiteral("您确定要删除吗？"));
    w.SpeedButton3->click();
    lctest::expectFailureShown(*dialogs, "删除失败，请和管理员联系", "bills are locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM chanpinjiegou"), 1);
}

TEST_F(ChanpinJiegouTest, DeletingTheLastComponentDropsTheProductAtTheNextSearch)
{
    addBom("CP-A", "M1");
    addBom("cp-b", "M1");
    addBom("X%1", "M2");
    TfrmChanpinJiegou w;
    // A substring in any case; % and _ typed match themselves.
    search(w, "cp");
    EXPECT_EQ(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial"), QStringList({"CP-A", "cp-b"}));
    search(w, "%");
    EXPECT_EQ(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial"), QStringList({"X%1"}));
    search(w, "x%1' OR '1'='1");
    EXPECT_TRUE(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial").isEmpty());

    search(w, "");
    ASSERT_TRUE(w.Q_ChanpinJiegoulb->locate("cpjg_ourserial", "CP-A"));
    w.DBGrid2DblClick();
    dialogs->answerQuestion(true, QStringLiteral("您确定要删除吗？"));
    w.SpeedButton3->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM chanpinjiegou WHERE cpjg_ourserial = 'CP-A'"), 0);
    // The list keeps the product until the next search.
    EXPECT_EQ(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial").size(), 3);
    search(w, "");
    EXPECT_EQ(column(w.Q_ChanpinJiegoulb, "cpjg_ourserial"), QStringList({"X%1", "cp-b"}));
}

TEST_F(ChanpinJiegouTest, PrintsTheStructureOnShow)
{
    addGoods("M1", "螺丝");
    addBom("CP1", "M1", "1");
    addBom("CP2", "M9", "1");
    TfrmChanpinJiegou w;
    search(w, "CP1");
    w.DBGrid2DblClick();
    lc::ReportWindow report(QStringLiteral("TfrmRchanpinjiegou"), &w);
    EXPECT_TRUE(report.contractProblems().isEmpty()) << report.contractProblems().join(",").toStdString();
    const lc::PageModel pages =
        lctest::printThroughPreview(*dialogs, w.s_dayin, &w, QStringLiteral("chanpinjiegou"), QSize(800, 1000));
    ASSERT_EQ(pages.pages.size(), 1);
    EXPECT_TRUE(pages.pages[0].hasText("CP1")) << pages.dump().toStdString();
    EXPECT_TRUE(pages.pages[0].hasText("螺丝"));
    EXPECT_FALSE(pages.dump().contains("M9"));
}

} // namespace
