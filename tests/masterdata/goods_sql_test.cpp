// The statements the goods windows build from user text, on both drivers:
// the same matches, and a quote, '%', '_' or '\' in the text matches itself.
#include "masterdata/Formgoods.h"
#include "masterdata/Formgoodsbf.h"
#include "masterdata/Formsearchgood.h"
#include "masterdata/Formsearchgoods.h"
#include "masterdata/goods_search.h"
#include "window_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Every test here starts from six goods whose number, name or spec holds a quote, '%', '_', a
// backslash or an empty name, plus picture rows for A1 and B3.
class GoodsSqlTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // Each special character appears in few enough rows that a wildcard or broken quote would
        // show up as extra or missing numbers: '%' only in "50%", '_' only in the spec "a_b", a
        // backslash only in C\4.
        const char* goods[][3] = {
            {"A1", "Screw", "M3"},       {"a10", "screw nail", "M3x10"}, {"B'2", "O'Brien", "a_b"},
            {"B3", "50%", "axb"},        {"C\\4", "back\\slash", "c"},  {"D5", "", "d"},
        };
        for (const auto& g : goods)
            db().execute("insert into goodsdetail (ourserial, goodsnamecn, goodsspec, catavalue) "
                         "values (?, ?, ?, 1)",
                         {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2])});
        db().execute("insert into pic (pic_ourserial, pic_path) values ('A1', 'x'), ('B3', 'y')");
    }
    // fetchAll runs first so rowCount covers the whole result rather than only what was already
    // read.
    static QStringList serials(lc::Dataset* d)
    {
        d->fetchAll();
        QStringList r;
        for (int row = 0; row < d->rowCount(); ++row)
            r << d->textAt(row, d->fieldByName("ourserial")->index());
        // Sorted so the comparison ignores the order the statement returns.
        r.sort();
        return r;
    }
};

TEST_P(GoodsSqlTest, SearchTextMatchesItselfOnBothDrivers)
{
    struct Case {
        const char* text;
        bool exact;
        QStringList expected;
    };
    // Literal matching is what keeps these small: exact "%" finds nothing because no name equals
    // "%", and exact "" finds only D5, whose name is empty.
    const QList<Case> nameCases = {
        {"screw", false, {"A1", "a10"}},   // substring ignores the case of Latin letters
        {"Screw", true, {"A1"}},
        {"'", false, {"B'2"}},
        {"O'Brien", true, {"B'2"}},
        {"0%", false, {"B3"}},
        {"%", true, {}},
        {"\\", false, {"C\\4"}},
        {"", true, {"D5"}},
    };
    // Through the goods master's search dialog ...
    TfrmGoods w;
    for (const Case& c : nameCases) {
        SCOPED_TRACE(c.text);
        // The answer reads c by reference; it is used within this same iteration, by the
        // s_chaxunClick call below.
        dialogs->answerModal([&](QWidget* win) {
            auto* d = static_cast<TfrmSearchGood*>(win);
            d->chkCnName->setChecked(true);
            d->txtCnName->setText(QString::fromUtf8(c.text));
            // Index 0 is the substring search and 1 the exact one, as the cases' exact flag is
            // mapped here.
            d->rdSearchType->setItemIndex(c.exact ? 1 : 0);
            return int(lc::ModalOk);
        });
        w.s_chaxunClick();
        EXPECT_EQ(serials(w.Q_List), c.expected);
    }
    // ... and through the picker's own search.
    TfrmSearchGoods p;
    // chkHuoHao is cleared once, before the loop, so only the name text and the search type change
    // from case to case.
    p.chkHuoHao->setChecked(false);
    for (const Case& c : nameCases) {
        SCOPED_TRACE(c.text);
        p.txtCnName->setText(QString::fromUtf8(c.text));
        p.rdSearchType->setItemIndex(c.exact ? 1 : 0);
        p.BitBtn1Click();
        EXPECT_EQ(serials(p.Q_SearchGoods), c.expected);
    }
    // The multi-goods list and a goodsspec with '_'.
    dialogs->answerModal([](QWidget* win) {
        auto* d = static_cast<TfrmSearchGood*>(win);
        d->chkGuiGe->setChecked(true);
        d->txtGuiGe->setText("_");
        d->chkDuoChaXun->setChecked(true);
        d->goodsNumberEdits[0]->setText("B'2");
        d->goodsNumberEdits[1]->setText("A1");
        return int(lc::ModalOk);
    });
    w.s_chaxunClick();
    EXPECT_EQ(serials(w.Q_List), QStringList{"B'2"});
}

// Pictures are kept by goods number for the scrap store's goods: deleting a
// goods of the main table leaves them; deleting a scrap goods takes its own
// rows only, a quote in its number included.
TEST_P(GoodsSqlTest, DeleteTakesThePicturesOnlyWithTheScrapGoods)
{
    // Every goods row is copied into the scrap table; with B'2's picture added, pic holds three
    // rows.
    db().execute("insert into goodsdetailbf (ourserial, catavalue) select ourserial, catavalue from goodsdetail");
    db().execute("insert into pic (pic_ourserial, pic_path) values (?, 'z')", {"B'2"});

    TfrmGoods w;
    ASSERT_TRUE(w.Q_List->locate("ourserial", "A1"));
    dialogs->answerQuestion(true);
    // Deleting A1 from the main table leaves pic at three rows, A1's own picture included.
    w.s_shanchuhangClick();
    EXPECT_EQ(db().scalar("select count(*) from goodsdetail where ourserial = 'A1'").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from pic").toInt(), 3);

    TfrmGoodsbf bf;
    ASSERT_TRUE(bf.Q_List->locate("ourserial", "B'2"));
    dialogs->answerQuestion(true);
    // Afterwards the scrap table has five goods, the main table still has B'2, and pic has lost
    // only B'2's row.
    bf.s_shanchuhangClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from goodsdetailbf").toInt(), 5);
    EXPECT_EQ(db().scalar("select count(*) from goodsdetailbf where ourserial = ?", {"B'2"}).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from goodsdetail where ourserial = ?", {"B'2"}).toInt(), 1);
    QSqlQuery q = db().exec("select pic_ourserial from pic order by pic_ourserial");
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    EXPECT_EQ(left, (QStringList{"A1", "B3"}));
}

LC_BOTH_BACKENDS(GoodsSqlTest);

} // namespace
