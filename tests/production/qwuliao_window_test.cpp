// The material requirement window: the demand list kept from the picker, the
// run over it (a pending quantity included) and its printed list with each
// component's stock as the database holds it at run time.
#include "masterdata/Formsearchgoods.h"
#include "production/Formqwuliao.h"
#include "data/errors.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "window_test.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Scripted dialogs that run `probe` each time a message is shown, to look at
// the database while the box is up.
class ProbingDialogs : public lc::ScriptedDialogs {
public:
    using lc::ScriptedDialogs::ScriptedDialogs;
    void message(const QString& text, const QString& caption, lc::MessageIcon icon, const QString& details) override
    {
        if (probe)
            probe();
        lc::ScriptedDialogs::message(text, caption, icon, details);
    }
    std::function<void()> probe;
};

class QwuliaoWindowTest : public lctest::WindowFixture<lctest::DbTest, ProbingDialogs> {
protected:
    void addGoods(const QString& goods, const QString& name, int category, const QVariant& stock)
    {
        db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES (?, ?, ?, ?)",
                     {goods, name, category, stock});
    }
    void addBom(const QString& product, const QString& component, const QVariant& ratio)
    {
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES (?, ?, ?)",
                     {product, component, ratio});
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
    static void type(lc::DbEdit* e, const QString& text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    QStringList demands()
    {
        QSqlQuery q = db().exec("SELECT ourserial, goodsnum FROM caigou_wuliao ORDER BY id");
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "=" + (q.value(1).isNull() ? QString() : q.value(1).toString());
        return out;
    }
    static QStringList rows(lc::Dataset* d)
    {
        QStringList out;
        d->fetchAll();
        for (int r = 0; r < d->rowCount(); ++r)
            out << QString("%1 %2 %3").arg(d->textAt(r, d->fieldByName("ourserial")->index()),
                                            d->textAt(r, d->fieldByName("goodsnum")->index()),
                                            d->textAt(r, d->fieldByName("kucun")->index()));
        return out;
    }
};

LC_BOTH_BACKENDS(QwuliaoWindowTest);

TEST_P(QwuliaoWindowTest, RunsTheDemandListAndPrintsItWithTheStockOfNow)
{
    addGoods("P1", "成品一", 1, 0.0);
    addGoods("P2", "成品二", 1, 0.0);
    addGoods("C", "螺丝", 3, 7.0);
    addGoods("D", "垫片", 3, 2.0);
    addBom("P1", "C", 2.0);
    addBom("P1", "D", 1.0);
    addBom("P2", "C", 0.5);

    TfrmQwuliao w;
    pickGoods({"P1", "P2"});
    w.s_charuhang->click();
    EXPECT_EQ(demands(), QStringList({"P1=", "P2="}));
    w.Q_caigou->first();
    type(w.DBEdit1, "10");
    w.Button1->click();
    w.Q_caigou->next();
    type(w.DBEdit1, "4");   // not saved: the run stores it first

    // Another desk takes stock of C after this window read the goods.
    {
        auto other = lctest::openSecond(db());
        other->execute("UPDATE goodsdetail SET GoodsNum = 5 WHERE ourserial = 'C'");
    }
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "qwuliao", QSize(800, 1000));
    EXPECT_EQ(demands(), QStringList({"P1=10", "P2=4"}));
    EXPECT_EQ(rows(w.Q_wuliao), QStringList({"C 22 5", "D 10 2"}));
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.pages[0].hasText("螺丝")) << pages.dump().toStdString();
    EXPECT_TRUE(pages.pages[0].hasText("22"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// A failure of inserting demand rows or of the run shows the window's text
// with the database's reason beneath it, once.
TEST_P(QwuliaoWindowTest, FailuresShowTheWindowsTextWithTheCause)
{
    addGoods("P1", "成品一", 1, 0.0);
    addGoods("C", "螺丝", 3, 7.0);
    addBom("P1", "C", 2.0);
    db().execute("INSERT INTO caigou_wuliao (ourserial, goodsnum) VALUES ('P1', 3)");
    TfrmQwuliao w;

    lctest::refuseWrites(db(), "caigou_wuliao", "INSERT", "demands are locked");
    pickGoods({"C"});
    w.s_charuhang->click();
    lctest::expectFailureShown(*dialogs, "系统故障，请联系管理员", "demands are locked");
    EXPECT_EQ(demands(), QStringList({"P1=3"}));

    lctest::refuseWrites(db(), "temp_wuliao", "INSERT", "work table is locked");
    w.SpeedButton2->click();   // no report follows the failure
    lctest::expectFailureShown(*dialogs, "系统出现异常，请联系管理员", "work table is locked");
}

// The refused insert's box comes after the rollback: while it is up another
// desk can write (SQLite, where the open transaction would hold the write
// lock) and this desk's session is not left in a transaction (PostgreSQL).
TEST_P(QwuliaoWindowTest, FailureIsShownAfterTheRollback)
{
    addGoods("C", "螺丝", 3, 7.0);
    TfrmQwuliao w;
    lctest::refuseWrites(db(), "caigou_wuliao", "INSERT", "demands are locked");
    auto other = lctest::openSecond(db());
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    QVariant session;
    if (sqlite)
        other->exec("PRAGMA busy_timeout = 0");
    else
        session = db().scalar("SELECT pg_backend_pid()");
    QString whileShown;
    dialogs->probe = [&] {
        if (sqlite) {
            try {
                other->execute("UPDATE goodsdetail SET GoodsNum = 8 WHERE ourserial = 'C'");
                whileShown = "written";
            } catch (const lc::DataError& e) {
                whileShown = e.message();
            }
        } else {
            whileShown = other->scalar("SELECT state FROM pg_stat_activity WHERE pid = ?", {session}).toString();
        }
    };
    pickGoods({"C"});
    w.s_charuhang->click();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(whileShown, sqlite ? "written" : "idle");
    EXPECT_TRUE(demands().isEmpty());
}

TEST_P(QwuliaoWindowTest, DeleteAndClearTheDemandList)
{
    addGoods("P1", "成品一", 1, 0.0);
    addGoods("P2", "成品二", 1, 0.0);
    TfrmQwuliao w;
    w.s_shanchuhang->click();   // an empty list: nothing happens
    pickGoods({"P1", "P2"});
    w.s_charuhang->click();
    w.Q_caigou->first();
    w.s_shanchuhang->click();
    EXPECT_EQ(demands(), QStringList({"P2="}));
    w.SpeedButton1->click();
    EXPECT_TRUE(demands().isEmpty());
    EXPECT_TRUE(w.Q_caigou->isEmpty());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

} // namespace
