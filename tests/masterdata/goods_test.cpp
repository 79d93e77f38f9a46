// The goods master window: new, save, refused saves, the unsaved-changes
// question, delete, the search, the stock colouring, amounts,
// export; and the unit price window.
#include "goods_test_support.h"

#include "masterdata/Formgoods.h"
#include "masterdata/Formsearchgood.h"
#include "masterdata/Goodsdetail.h"
#include "masterdata/Unit1.h"
#include "masterdata/goods_search.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

using goodstest::GoodsTest;

class GoodsWindowTest : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // Only `finished` is a fixed id. Each lookup below takes whatever id addLookup reads back
        // as max(id) after its insert, so the tests compare stored foreign keys with these fields
        // and never with literal numbers.
        finished = 1;   // seeded categories: 1 成品, 2 半成品, 3 材料
        red = addLookup("color", "Color_Cn", QStringLiteral("红"));
        blue = addLookup("color", "Color_Cn", QStringLiteral("蓝"));
        piece = addLookup("unit", "unit_cn", QStringLiteral("个"));
        markA = addLookup("goodsmark", "goodsmark", QStringLiteral("星牌"));
        markB = addLookup("goodsmark", "goodsmark", QStringLiteral("月牌"));
    }

    // The window is shown and made active so that setFocus and typed key events reach its widgets;
    // the unique_ptr destroys it when the test ends.
    std::unique_ptr<TfrmGoods> openWindow()
    {
        auto w = std::make_unique<TfrmGoods>();
        showActive(*w);
        return w;
    }

    // Chooses the entry with `text` in a lookup combo box, as a user would.
    static void choose(lc::DbLookupComboBox* c, const QString& text)
    {
        // Entries are loaded first so that findText can see the lookup rows. Because ASSERT_GE
        // sits in a helper, a missing text only returns from choose, and the calling test carries
        // on after the reported failure.
        c->loadEntries();
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated. Emitting it copies a real pick, and the
        // window reacts to that signal; for example, picking a unit puts the dataset into Edit.
        emit c->activated(i);
    }

    // Reads one field of the dataset's current row as text, so the result depends on where the
    // cursor stands.
    static QString current(lc::Dataset* d, const QString& field = QStringLiteral("ourserial"))
    {
        return d->fieldByName(field)->asString();
    }

    // These hold the ids of the seeded category and of the lookup rows added in SetUp.
    int finished = 1, red = 0, blue = 0, piece = 0, markA = 0, markB = 0;
};

// ---- new and save ---------------------------------------------------------

TEST_F(GoodsWindowTest, NewAnswerOfBlanksOrCancelCreatesNothing)
{
    auto w = openWindow();
    // Both a reply of only spaces and a cancelled prompt must leave the dataset in Browse and the
    // list page showing.
    for (const bool cancel : {false, true}) {
        if (cancel)
            dialogs->cancelInput(QStringLiteral("请输入新产品的编号:         "));
        else
            dialogs->answerInput(QStringLiteral("   "), QStringLiteral("请输入新产品的编号:         "));
        w->s_xinjianClick();
        EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);
        EXPECT_EQ(w->tsShangPing->currentWidget(), w->ShangPingList);
    }
    // The first dialog shown is the number prompt, so its caption is what gets checked.
    EXPECT_EQ(dialogs->shown().at(0).caption, QStringLiteral("新产品　　"));
    EXPECT_EQ(count("select count(*) from goodsdetail"), 0);
}

TEST_F(GoodsWindowTest, NewThenSaveStoresTheNumberAsTypedAndKeepsItCurrent)
{
    // A1 and C3 are stored so that the new number must sort among them: " b2 " starts with a
    // space, which sorts before letters, giving " b2 ", A1, C3.
    addGoods("A1");
    addGoods("C3");
    auto w = openWindow();
    // The spaces around the number are kept, which shows the answer is not trimmed; the row is
    // then found by ourserial = ' b2 '.
    dialogs->answerInput(QStringLiteral(" b2 "));
    QTest::mouseClick(w->s_xinjian, Qt::LeftButton);
    EXPECT_EQ(w->tsShangPing->currentWidget(), w->ShangPingDetail);
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Insert);
    EXPECT_EQ(w->DBEdit1->text(), QStringLiteral(" b2 "));
    // The number edit is disabled, so a new number comes only from the prompt.
    EXPECT_FALSE(w->DBEdit1->isEnabled());
    EXPECT_TRUE(w->s_baocun->isEnabled());

    choose(w->DBLookupComboBox3, QStringLiteral("成品"));
    choose(w->DBLookupComboBox2, QStringLiteral("蓝"));
    choose(w->DBLookupComboBox1, QStringLiteral("个"));
    w->DBEdit7->setFocus();
    // type() sends key events carrying text, so Chinese characters can be entered; DBEdit5 then
    // gets the minimum 2 through keyClicks, which is read back from mininum as 2.0.
    type(w->DBEdit7, QStringLiteral("螺丝"));
    QTest::keyClicks(w->DBEdit5, QStringLiteral("2"));
    shot(*w, "goods_detail");
    // 库存数量 cannot be changed here and does not look editable.
    EXPECT_TRUE(w->DBEdit4->isReadOnly());
    // A read-only edit shows the window colour as its base; the editable DBEdit7 on the next line
    // shows that the two colours differ otherwise.
    EXPECT_EQ(w->DBEdit4->palette().color(QPalette::Base), w->DBEdit4->palette().color(QPalette::Window));
    EXPECT_NE(w->DBEdit7->palette().color(QPalette::Base), w->DBEdit7->palette().color(QPalette::Window));
    QTest::mouseClick(w->s_baocun, Qt::LeftButton);

    // No message at all means the save was accepted.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    QSqlQuery q = db().exec("select catavalue, goodscolor, uniten, goodsnamecn, mininum from goodsdetail "
                            "where ourserial = ' b2 '");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), finished);
    EXPECT_EQ(q.value(1).toInt(), blue);
    EXPECT_EQ(q.value(2).toInt(), piece);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(q.value(4).toDouble(), 2.0);
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);
    EXPECT_FALSE(w->s_baocun->isEnabled());
    // After saving, the list is read again and sorted, but the new row stays current. Its colorcn
    // lookup field resolves to the chosen colour's name.
    EXPECT_EQ(current(w->Q_List), QStringLiteral(" b2 "));
    EXPECT_EQ(values(w->Q_List), (QStringList{" b2 ", "A1", "C3"}));
    EXPECT_EQ(current(w->Q_List, "colorcn"), QStringLiteral("蓝"));
}

TEST_F(GoodsWindowTest, EditOnTheDetailPageIsSavedAndTheUnitComboStartsAnEdit)
{
    // The row already has a category, so the save gets past the category check that RefusedSaves
    // shows refusing.
    addGoods("A1", {{"catavalue", 2}, {"goodsnamecn", "旧名"}});
    auto w = openWindow();
    w->DBGrid1DblClick();
    EXPECT_EQ(w->tsShangPing->currentWidget(), w->ShangPingDetail);
    // Choosing a unit on its own must switch the dataset into Edit before any text is typed.
    choose(w->DBLookupComboBox1, QStringLiteral("个"));
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Edit);
    // selectAll makes the typed text replace the old name instead of adding to it.
    w->DBEdit7->selectAll();
    type(w->DBEdit7, QStringLiteral("新名"));
    w->s_baocunClick();
    EXPECT_EQ(db().scalar("select goodsnamecn from goodsdetail where ourserial='A1'").toString(),
              QStringLiteral("新名"));
    EXPECT_EQ(db().scalar("select uniten from goodsdetail where ourserial='A1'").toInt(), piece);
}

TEST_F(GoodsWindowTest, RefusedSaves)
{
    addGoods("A1", {{"catavalue", 1}, {"goodsnamecn", "甲"}});
    auto w = openWindow();

    // No category: nothing posted, the new row stays for the user to finish.
    dialogs->answerInput(QStringLiteral("B2"));
    w->s_xinjianClick();
    // With no category the save stops before posting, so the row stays in Insert and the table
    // still holds only A1.
    w->s_baocunClick();
    EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("请输入商品类别"));
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Insert);
    EXPECT_EQ(count("select count(*) from goodsdetail"), 1);

    // A number already stored (the database refuses it): the new row is
    // given up and the list is read again.
    w->Q_List->fieldByName("ourserial")->setAsString("A1");
    choose(w->DBLookupComboBox3, QStringLiteral("材料"));
    w->s_baocunClick();
    // Only the first line of the message is compared. The details carry the database's own error,
    // which names the ourserial column.
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), QStringLiteral("单位或者商标或者颜色或者类别不正确"))
        << dialogs->messages().join("|").toStdString();
    EXPECT_TRUE(dialogs->lastDetails().contains("ourserial")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);
    EXPECT_EQ(values(w->Q_List), QStringList{"A1"});
    EXPECT_EQ(count("select count(*) from goodsdetail"), 1);
    // A1 keeps category 1, not the 材料 category picked for the refused row, which shows the refused
    // insert changed nothing.
    EXPECT_EQ(db().scalar("select catavalue from goodsdetail").toInt(), 1);
}

// ---- unsaved-changes question --------------------------------------------

TEST_F(GoodsWindowTest, PageChangeAndCloseAskAboutUnsavedChanges)
{
    addGoods("A1", {{"catavalue", 1}});
    // The same text, trailing spaces included, is given to every answerQuestion call below.
    const QString question = QStringLiteral("您做的修改或添加还未保存，要放弃吗？  ");
    auto w = openWindow();

    // Browsing: no question.
    EXPECT_TRUE(w->tsShangPing->requestPage(1));
    EXPECT_TRUE(w->tsShangPing->requestPage(0));

    dialogs->answerInput(QStringLiteral("N1"));
    w->s_xinjianClick();
    dialogs->answerQuestion(false, question);
    // Answering No to the question refuses the change, so the detail page and the Insert state
    // remain.
    EXPECT_FALSE(w->tsShangPing->requestPage(0));
    EXPECT_EQ(w->tsShangPing->currentWidget(), w->ShangPingDetail);
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Insert);
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("警告"));

    dialogs->answerQuestion(false, question);
    // No at closing keeps the window open.
    w->close();
    EXPECT_TRUE(w->isVisible());

    dialogs->answerQuestion(true, question);
    // Yes gives up the new row, so the dataset returns to Browse.
    EXPECT_TRUE(w->tsShangPing->requestPage(0));
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);

    // An edit typed on the detail page; Yes at closing discards it.
    w->DBGrid1DblClick();
    w->DBEdit7->setFocus();
    type(w->DBEdit7, QStringLiteral("改"));
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Edit);
    dialogs->answerQuestion(true, question);
    // The exit button closes the window once Yes discards the edit; the name column stays null
    // because nothing was posted.
    QTest::mouseClick(w->s_tuichu, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("select count(*) from goodsdetail"), 1);
    EXPECT_TRUE(db().scalar("select goodsnamecn from goodsdetail").isNull());
}

// ---- delete ---------------------------------------------------------------

TEST_F(GoodsWindowTest, DeleteRemovesTheGoodsRowOnly)
{
    addGoods("A1");
    addGoods("B2");
    // A1 gets two picture rows and B2 one. The structure row makes A1 a component of B2 with
    // quantity 3, so both tables refer to the goods being deleted.
    for (const char* g : {"A1", "A1", "B2"})
        db().execute("insert into pic (pic_ourserial, pic_path) values (?, ?)",
                     {g, QStringLiteral("\\image\\%1.jpg").arg(g)});
    db().execute("insert into chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) values ('B2', 'A1', 3)");
    auto w = openWindow();
    ASSERT_EQ(current(w->Q_List), "A1");

    // No at the confirmation leaves both goods rows in place.
    dialogs->answerQuestion(false, QStringLiteral("您确定要删除此条商品的资料吗？"));
    w->s_shanchuhangClick();
    EXPECT_EQ(count("select count(*) from goodsdetail"), 2);

    dialogs->answerQuestion(true, QStringLiteral("您确定要删除此条商品的资料吗？"));
    QTest::mouseClick(w->s_shanchuhang, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(values(w->Q_List), QStringList{"B2"});
    EXPECT_EQ(count("select count(*) from goodsdetail where ourserial='A1'"), 0);
    // The pictures kept by goods number belong to the scrap store's goods.
    EXPECT_EQ(count("select count(*) from pic where pic_ourserial='A1'"), 2);
    // The structure row that names A1 as a component is also left, so only goodsdetail loses a
    // row.
    EXPECT_EQ(count("select count(*) from chanpinjiegou where cpjg_bourserial='A1'"), 1);
}

TEST_F(GoodsWindowTest, FailedDeleteKeepsThePicturesAndSaysSo)
{
    addGoods("A1");
    db().execute("insert into pic (pic_ourserial, pic_path) values ('A1', '\\image\\a.jpg')");
    // The database refuses to delete the goods row.
    db().execute("create trigger keep_goods before delete on goodsdetail "
                 "begin select raise(abort, 'refused'); end");
    auto w = openWindow();
    dialogs->answerQuestion(true);
    w->s_shanchuhangClick();
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), QStringLiteral("删除商品失败，请先选中要删除的商品！  "));
    EXPECT_TRUE(dialogs->lastDetails().contains("refused")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("错误"));
    // The picture row survives as well as the goods row.
    EXPECT_EQ(count("select count(*) from pic"), 1);
    EXPECT_EQ(count("select count(*) from goodsdetail"), 1);
}

TEST_F(GoodsWindowTest, DeleteOnAnEmptyListOrOfAnUnsavedRow)
{
    auto w = openWindow();
    dialogs->answerQuestion(true);
    // With no rows at all, confirming a delete gives the same failure message.
    w->s_shanchuhangClick();
    EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("删除商品失败，请先选中要删除的商品！  "));

    // A new row typed with the number of a stored goods: deleting it gives up
    // the new row only; the stored goods keeps its pictures.
    addGoods("A1");
    db().execute("insert into pic (pic_ourserial, pic_path) values ('A1', '\\image\\a.jpg')");
    // refresh makes the open list see A1, which was added behind the window's back.
    w->Q_List->refresh();
    dialogs->answerInput(QStringLiteral("A1"));
    w->s_xinjianClick();
    dialogs->answerQuestion(true);
    // Deleting while in Insert cancels the new row only; no stored row and no picture with the
    // same number is touched.
    w->s_shanchuhangClick();
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);
    EXPECT_EQ(count("select count(*) from pic"), 1);
    EXPECT_EQ(count("select count(*) from goodsdetail"), 1);
}

// ---- search ---------------------------------------------------------------

class GoodsSearchTest : public GoodsWindowTest {
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        // The six goods cover the edge cases of the criteria: case-differing English names, a
        // quote in a number and a name, a literal percent sign and underscore, an empty name, and
        // goods with and without colour and trademark.
        addGoods("A1", {{"goodsnamecn", "螺丝"}, {"goodsnameen", "Screw"}, {"catavalue", 1},
                        {"goodscolor", red}, {"goodsmark", markA}, {"goodsspec", "M3"}, {"memo", "常用"}});
        addGoods("A10", {{"goodsnamecn", "螺丝钉"}, {"goodsnameen", "screw nail"}, {"catavalue", 3},
                         {"goodscolor", blue}, {"goodsmark", markA}, {"goodsspec", "M3x10"}});
        addGoods("B2", {{"goodsnamecn", "50%棉"}, {"catavalue", 3}, {"goodscolor", red},
                        {"goodsmark", markB}, {"goodsspec", "a_b"}});
        addGoods("B3", {{"goodsnamecn", "500棉"}, {"catavalue", 2}, {"goodsspec", "axb"}});
        addGoods("C'1", {{"goodsnamecn", "O'Brien"}, {"catavalue", 2}, {"memo", "少用"}});
        addGoods("D4", {{"goodsnamecn", ""}, {"catavalue", 1}});
    }
};

// One search case: its name for SCOPED_TRACE, a function that fills the dialog and the data
// module, and the goods numbers expected in list order.
struct SearchCase {
    const char* name;
    std::function<void(TfrmSearchGood&, TDM&)> fill;
    QStringList expected;
};

TEST_F(GoodsSearchTest, CriteriaTable)
{
    // Ticks a criterion and sets its text if there is a box; criteria taken from lookups pass
    // nullptr.
    auto tick = [](QCheckBox* c, QLineEdit* e, const QString& text) {
        c->setChecked(true);
        if (e)
            e->setText(text);
    };
    auto exact = [](TfrmSearchGood& d) { d.rdSearchType->setItemIndex(lc::SearchTypeGroup::Exact); };
    const int redId = red, markBId = markB;
    // Worked cases: "0%" matches 50%棉 but not 500棉, which a wildcard % would also match. "a_"
    // matches a_b but not axb. "M3 " keeps its space and matches neither M3 nor M3x10. 螺丝 with
    // spec "x" leaves only A10.
    const QList<SearchCase> cases = {
        {"nothing ticked lists every goods", [](TfrmSearchGood&, TDM&) {},
         {"A1", "A10", "B2", "B3", "C'1", "D4"}},
        {"number substring, any case", [&](TfrmSearchGood& d, TDM&) { tick(d.chkHuoHao, d.txtHuoHao, "a1"); },
         {"A1", "A10"}},
        {"number exact", [&](TfrmSearchGood& d, TDM&) { tick(d.chkHuoHao, d.txtHuoHao, "A1"); exact(d); },
         {"A1"}},
        {"a quote matches itself", [&](TfrmSearchGood& d, TDM&) { tick(d.chkCnName, d.txtCnName, "O'B"); },
         {"C'1"}},
        {"a quote in an exact number", [&](TfrmSearchGood& d, TDM&) { tick(d.chkHuoHao, d.txtHuoHao, "C'1"); exact(d); },
         {"C'1"}},
        {"percent matches itself", [&](TfrmSearchGood& d, TDM&) { tick(d.chkCnName, d.txtCnName, "0%"); },
         {"B2"}},
        {"underscore matches itself", [&](TfrmSearchGood& d, TDM&) { tick(d.chkGuiGe, d.txtGuiGe, "a_"); },
         {"B2"}},
        {"name exact", [&](TfrmSearchGood& d, TDM&) { tick(d.chkCnName, d.txtCnName, "螺丝"); exact(d); },
         {"A1"}},
        {"empty name exact finds only empty names",
         [&](TfrmSearchGood& d, TDM&) { tick(d.chkCnName, d.txtCnName, ""); exact(d); }, {"D4"}},
        {"english name substring", [&](TfrmSearchGood& d, TDM&) { tick(d.chkEnName, d.txtEnName, "SCREW"); },
         {"A1", "A10"}},
        {"remark", [&](TfrmSearchGood& d, TDM&) { tick(d.chkmemo, d.txtmemo, "用"); }, {"A1", "C'1"}},
        {"text is not trimmed", [&](TfrmSearchGood& d, TDM&) { tick(d.chkGuiGe, d.txtGuiGe, "M3 "); }, {}},
        {"category from the shared dataset's current row",
         [&](TfrmSearchGood& d, TDM& dm) { dm.T_GoodsType->locate("id", 3); tick(d.chkType, nullptr, {}); },
         {"A10", "B2"}},
        {"category chosen in the combo box",
         [&](TfrmSearchGood& d, TDM&) { choose(d.cbType, QStringLiteral("半成品")); tick(d.chkType, nullptr, {}); },
         {"B3", "C'1"}},
        {"colour and trademark together",
         [&](TfrmSearchGood& d, TDM& dm) {
             // These criteria read the shared lookup datasets' current rows, so locate picks red
             // and the second trademark; A1 is also red but has the other mark.
             dm.T_Color->locate("id", redId);
             dm.T_Goodsmark->locate("id", markBId);
             tick(d.chkColor, nullptr, {});
             tick(d.chkMark, nullptr, {});
         },
         {"B2"}},
        {"criteria combine with and",
         [&](TfrmSearchGood& d, TDM&) { tick(d.chkCnName, d.txtCnName, "螺丝"); tick(d.chkGuiGe, d.txtGuiGe, "x"); },
         {"A10"}},
        {"several numbers",
         [&](TfrmSearchGood& d, TDM&) {
             d.chkDuoChaXun->setChecked(true);
             // Boxes 0, 9 and 4 are filled, which shows any box counts. The numbers must match
             // exactly, so "a10" finds nothing, and the expected list still follows the list's
             // order.
             d.goodsNumberEdits[0]->setText("B3");
             d.goodsNumberEdits[9]->setText("A1");
             d.goodsNumberEdits[4]->setText("a10");   // exact: case counts
         },
         {"A1", "B3"}},
        {"several numbers with every box empty",
         [&](TfrmSearchGood& d, TDM&) { d.chkDuoChaXun->setChecked(true); }, {}},
    };

    auto w = openWindow();
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on the detail page so the check below proves the search brought the
        // list page back.
        w->DBGrid1DblClick();   // the search brings the list page back
        // The script runs when the window opens the dialog modally. It fills the criteria and
        // presses search, and UseWindowResult leaves the dialog's own result as the answer.
        dialogs->answerModal([&](QWidget* win) {
            auto* d = qobject_cast<TfrmSearchGood*>(win);
            EXPECT_TRUE(d);
            if (d) {
                c.fill(*d, *dm);
                d->Button1Click();
            }
            return lc::ScriptedDialogs::UseWindowResult;
        });
        w->s_chaxunClick();
        EXPECT_EQ(values(w->Q_List), c.expected);
        EXPECT_EQ(w->tsShangPing->currentWidget(), w->ShangPingList);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

TEST_F(GoodsSearchTest, CancelledSearchKeepsTheListAndASearchStaysForSaves)
{
    auto w = openWindow();
    dialogs->answerModal(lc::ModalCancel);
    w->s_chaxunClick();
    // A cancelled dialog leaves all six goods listed.
    EXPECT_EQ(values(w->Q_List).size(), 6);

    // The script returns OK without pressing any button, and the ticked criteria are still
    // applied.
    dialogs->answerModal([](QWidget* win) {
        auto* d = static_cast<TfrmSearchGood*>(win);
        d->chkCnName->setChecked(true);
        d->txtCnName->setText(QStringLiteral("螺丝"));
        return int(lc::ModalOk);
    });
    w->s_chaxunClick();
    EXPECT_EQ(values(w->Q_List), (QStringList{"A1", "A10"}));

    // Saving reopens the searched list, not the whole table.
    w->DBGrid1DblClick();
    w->DBEdit3->setFocus();
    // A "z" typed into DBEdit3 is enough to make the save post an edit. The list is then read
    // again with the same search, and A1 stays current.
    QTest::keyClicks(w->DBEdit3, QStringLiteral("z"));
    w->s_baocunClick();
    EXPECT_EQ(values(w->Q_List), (QStringList{"A1", "A10"}));
    EXPECT_EQ(current(w->Q_List), "A1");
}

// ---- stock colouring ------------------------------------------------------

TEST_F(GoodsWindowTest, StockColouring)
{
    // Each case is one goods row: stock, minimum and maximum, with a null QVariant standing for an
    // empty column, plus whether the row must be coloured red.
    struct Case {
        const char* serial;
        QVariant num, min, max;
        bool red;
    };
    const QVariant null;
    // Worked rules: an empty minimum counts as 0, so stock -3 with no limits is red; -3 with
    // minimum -5 is not. An empty stock counts as 0, so it is red under minimum 1.
    const QList<Case> cases = {
        {"equal to both limits", 5, 5, 5, false},
        {"zero with both limits zero", 0, 0, 0, false},
        {"no values at all", null, null, null, false},
        // An empty minimum counts as 0; an empty maximum is no upper limit.
        {"stock 5, no limits", 5, null, null, false},
        {"stock 5, minimum 2, no maximum", 5, 2, null, false},
        {"stock 1, minimum 2, no maximum", 1, 2, null, true},
        {"stock 11, no minimum, maximum 10", 11, null, 10, true},
        {"below the minimum", 1, 2, 10, true},
        {"above the maximum", 11, 2, 10, true},
        {"inside the range", 3, 2, 10, false},
        {"negative stock, no limits", -3, null, null, true},
        {"negative stock, maximum 10", -3, null, 10, true},
        {"negative stock, minimum 0", -1, 0, null, true},
        {"negative stock, minimum -5", -3, -5, null, false},
        {"no stock, minimum 1", null, 1, null, true},
    };
    // Each case's description is used as the goods number, so a row can be matched back to its
    // case.
    for (const Case& c : cases)
        addGoods(c.serial, {{"goodsnum", c.num}, {"mininum", c.min}, {"biggestnum", c.max}});
    auto w = openWindow();
    shot(*w, "goods_list");
    const lc::DbGridColumn col = w->DBGrid1->column(0);
    ASSERT_TRUE(bool(w->DBGrid1->cellColorHook()));
    // fetchAll makes rowCount cover every row before the loop. The rows come in list order, not
    // case order, so each one is found by its serial.
    w->Q_List->fetchAll();
    ASSERT_EQ(w->Q_List->rowCount(), cases.size());
    for (int row = 0; row < w->Q_List->rowCount(); ++row) {
        const QString serial = w->Q_List->textAt(row, w->Q_List->fieldByName("ourserial")->index());
        const auto it = std::find_if(cases.begin(), cases.end(),
                                     [&](const Case& c) { return serial == c.serial; });
        ASSERT_NE(it, cases.end());
        SCOPED_TRACE(it->serial);
        // The hook is called directly with a row wrapper and the first column. Rows that are not
        // red must return an invalid colour, meaning the default, not some other colour.
        const QColor colour = w->DBGrid1->cellColorHook()(lc::DbGridRow(w->Q_List, row), col);
        EXPECT_EQ(colour == QColor(255, 0, 0), it->red);
        if (!it->red) {
            EXPECT_FALSE(colour.isValid());
        }
    }
}

// ---- amounts and export ---------------------------------------------------

TEST_F(GoodsWindowTest, AmountRefreshAndTotal)
{
    addGoods("A1", {{"cgoodsprice", 2.5}, {"goodsnum", 4}});
    addGoods("B2", {{"cgoodsprice", 0.1}, {"goodsnum", 3}});
    // The totals are price times stock: 2.5 × 4 = 10 and 0.1 × 3 ≈ 0.3, compared with a tolerance
    // because of binary rounding. C3 has no price, so its total is 0.
    addGoods("C3", {{"goodsnum", 7}});   // no price
    auto w = openWindow();
    // Both buttons are hidden, yet calling their slots directly still runs them.
    EXPECT_FALSE(w->SpeedButton2->isVisible());
    EXPECT_FALSE(w->SpeedButton5->isVisible());
    w->SpeedButton2Click();
    EXPECT_EQ(w->Q_List->state(), lc::DatasetState::Browse);
    QSqlQuery q = db().exec("select total from goodsdetail order by ourserial");
    QList<double> totals;
    while (q.next())
        totals << q.value(0).toDouble();
    ASSERT_EQ(totals.size(), 3);
    EXPECT_DOUBLE_EQ(totals[0], 10.0);
    EXPECT_NEAR(totals[1], 0.3, 1e-12);
    EXPECT_EQ(totals[2], 0.0);
    // The sum 10 + 0.3 + 0 is shown as the text "10.3" on SpeedButton5, which becomes visible.
    w->SpeedButton3Click();
    EXPECT_TRUE(w->SpeedButton5->isVisible());
    EXPECT_EQ(w->SpeedButton5->text(), QStringLiteral("10.3"));
}

TEST_F(GoodsWindowTest, ExportWritesTheListOrNothingWhenCancelled)
{
    addGoods("A1", {{"goodsnamecn", "螺丝"}});
    QTemporaryDir dir;
    const QString file = dir.filePath("goods.xlsx");
    auto w = openWindow();
    // An empty file name from the dialog counts as cancelling, so no message is shown and nothing
    // is written.
    dialogs->answerFileName(QString());
    w->SpeedButton1Click();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    dialogs->answerFileName(file);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("导出EXCEL结束!"));
}

// ---- unit prices and goods file ------------------------------------------

TEST_F(GoodsWindowTest, PriceWindowSearchesByNameAndSaveMovesDown)
{
    addGoods("A1", {{"goodsnamecn", "50%棉"}});
    addGoods("B2", {{"goodsnamecn", "500棉"}});
    addGoods("C3");   // no name
    Tfrmprice w;
    showActive(w);
    // All three goods are listed at the start, and the save button is disabled until a price is
    // edited.
    EXPECT_EQ(values(w.Q_goods).size(), 3);
    EXPECT_FALSE(w.SpeedButton1->isEnabled());

    // "0%" matches 50%棉 only, and an empty search text lists all three goods again, including C3,
    // which has no name.
    w.Edit1->setText("0%");
    w.Button1Click();
    EXPECT_EQ(values(w.Q_goods), QStringList{"A1"});
    w.Edit1->clear();
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(values(w.Q_goods).size(), 3);

    w.Q_goods->first();
    w.DBEdit1->setFocus();
    // Typing a price into the first row puts the dataset into edit and enables save.
    QTest::keyClicks(w.DBEdit1, "12.5");
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    shot(w, "goods_prices");
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(db().scalar("select goodsprice from goodsdetail where ourserial='A1'").toDouble(), 12.5);
    // After the save the cursor has moved from the first row to the next one (recNo 2), and save
    // is disabled again.
    EXPECT_EQ(w.Q_goods->recNo(), 2);
    EXPECT_FALSE(w.SpeedButton1->isEnabled());
}

TEST_F(GoodsWindowTest, GoodsFileWindowShowsItsLayoutAndFreesItselfOnClose)
{
    // QPointer becomes null when the window is deleted. The window deletes itself on close through
    // a deferred delete, which sendPostedEvents then carries out.
    QPointer<TfrmGoodsdetail> w = new TfrmGoodsdetail();
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("货物档案"));
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 3);
    EXPECT_FALSE(w->Q_Goodsdetail->isActive());
    shot(*w, "goods_file");
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

} // namespace
