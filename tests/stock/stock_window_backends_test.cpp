// The stock document windows end to end on both drivers: numbering with its
// give-back, lines from the picker, saves and deletes with their stock
// change, the supplier search.
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "stock/Formtchuku.h"
#include "data/errors.h"
#include "stock_window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <optional>

namespace {

class StockWindowBackendsTest : public StockWindowFixture<lctest::DbTest> {};

TEST_P(StockWindowBackendsTest, ReceiveThenIssue)
{
    addGoods("G1", QVariant());
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('1', 'Acme_工厂')");
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES ('2', 'AcmeX工厂')");
    {
        TfrmRuku in;
        EXPECT_EQ(newDocumentWithLines(in, {"G1"}), "000001");
        // Case-insensitive substring, _ matching itself.
        QTest::keyClicks(in.supplierEdit(), "acme_");
        EXPECT_EQ(in.Q_Supplier->recordCount(), 1);
        // A pasted NUL or lone surrogate is searched for as the field stores
        // the text: without it (PostgreSQL refused the search).
        in.supplierEdit()->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("acme") + QChar(u'\0') + QChar(0xD800) + "_");
        in.supplierEdit()->paste();
        EXPECT_TRUE(in.supplierEdit()->text().contains(QChar(u'\0')));
        EXPECT_EQ(in.Q_Supplier->recordCount(), 1);
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        in.DBGrid3CellClick();
        saveQuantity(in, "10");
        EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
        EXPECT_EQ(scalar("SELECT goin_gonghuoshang FROM crukugoodsinfo").toString(), "Acme_工厂");
        in.s_xinjianClick();   // a second, empty document: given back at close
        EXPECT_EQ(counter("CRK"), 3);
        in.s_tuichuClick();
    }
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 1);

    {
        TfrmOutStock out;
        newDocumentWithLines(out, {"G1"});
        saveQuantity(out, "4");
        EXPECT_EQ(stockOf("G1").toDouble(), 6.0);
        gotoLine(out, "G1");
        saveQuantity(out, "11");
        EXPECT_EQ(dialogs->lastMessage(), "库存已经不足");
        EXPECT_EQ(stockOf("G1").toDouble(), 6.0);
        dialogs->answerQuestion(true, "您确定要删除吗？");
        out.s_shanchuhangClick();
        EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
        out.s_tuichuClick();   // no lines left: the document and its number go back
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 0);
    EXPECT_EQ(counter("CK"), 1);

    {
        Tfrmtchuku ret;
        newDocumentWithLines(ret, {"G1"});
        saveQuantity(ret, "10");
        ret.s_tuichuClick();
    }
    EXPECT_EQ(stockOf("G1").toDouble(), 0.0);
    EXPECT_EQ(scalar("SELECT ckgo_date FROM tchukugoods").toDate(), QDate::currentDate());
}

const QString kSaveFailure = QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)");

// The server ends the desk's sessions (as a restart does) while the desk is
// idle between two saves of lines: the next save finds the connection gone
// before sending anything, makes it again and stores the line, unnoticed.
// A connection lost in the middle of a save is said with one message (not
// the window's text about the input), keeps what was typed, and the save
// after it goes on on a new connection and stores the line once.
TEST_P(StockWindowBackendsTest, SavingGoesOnAfterTheServerEndsTheSession)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    addGoods("G1", QVariant());
    addGoods("G2", QVariant());
    auto other = lctest::openSecond(db());
    TfrmRuku in;
    newDocumentWithLines(in, {"G1", "G2"});
    gotoLine(in, "G1");
    saveQuantity(in, "10");
    const int shown = dialogs->messages().size();

    lctest::endOtherSessions(*other);
    gotoLine(in, "G2");
    saveQuantity(in, "5");
    EXPECT_EQ(dialogs->messages().size(), shown) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(stockOf("G2").toDouble(), 5.0);

    lctest::loseConnectionOn(*other, "crukugoodsinfo", "UPDATE");
    saveQuantity(in, "6");
    lctest::loseConnectionOn(*other, "crukugoodsinfo", "UPDATE", false);
    ASSERT_EQ(dialogs->messages().size(), shown + 1);
    EXPECT_EQ(dialogs->lastMessage(), lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost));
    EXPECT_TRUE(dialogs->lastDetails().contains("terminating connection")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(in.quantityEdit()->text(), "6");
    EXPECT_EQ(stockOf("G2").toDouble(), 5.0);
    QTest::mouseClick(in.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);

    for (const char* goods : {"G1", "G2"}) {
        EXPECT_EQ(stockOf(goods).toDouble(),
                  scalar("SELECT SUM(goin_goodsnum) FROM crukugoodsinfo WHERE goin_ourserial = ?", {goods}).toDouble())
            << goods;
    }
    EXPECT_EQ(stockOf("G2").toDouble(), 6.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoodsinfo"), 2);
    // The window's lists go on: saving the first line again changes its stock.
    gotoLine(in, "G1");
    saveQuantity(in, "7");
    EXPECT_EQ(stockOf("G1").toDouble(), 7.0);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);
}

// The server is down: each New in the window says the lost connection, in
// one box and alone, and stores nothing; once the server is back the next
// New in the same window makes the document, with no box.
TEST_P(StockWindowBackendsTest, NewGoesOnInTheSameWindowAfterTheServerWasDown)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    auto other = lctest::openSecond(db());
    TfrmRuku in;
    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    const QString lost = lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs->clearShown();
        QTest::mouseClick(in.s_xinjian, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages(), QStringList{lost});
        EXPECT_FALSE(in.s_charuhang->isEnabled());
        // The box tells New's own failure (the connection made again and
        // refused), not a later step's.
        if (attempt == 1) {
            EXPECT_TRUE(dialogs->lastDetails().contains("not currently accepting connections"))
                << dialogs->lastDetails().toStdString();
        }
    }
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM crukugoods").toInt(), 0);
    EXPECT_EQ(other->scalar("SELECT Seri_Num FROM Serial WHERE seri_cata = 'CRK'").toInt(), 1);

    lctest::refuseConnections(db(), false);
    dialogs->clearShown();
    QTest::mouseClick(in.s_xinjian, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    EXPECT_EQ(in.DBEdit1->text(), "000001");
    EXPECT_TRUE(in.s_charuhang->isEnabled());
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods WHERE rkgo_no = '000001'"), 1);
}

// A database that refuses every write: the save shows one box that says so
// in Chinese (the engine's text in its details) and keeps the typed
// quantity; once writes are allowed again, saving stores the line once.
TEST_P(StockWindowBackendsTest, ReadOnlyDatabaseIsSaidInChineseAndNothingIsLost)
{
    addGoods("G1", QVariant());
    TfrmRuku in;
    newDocumentWithLines(in, {"G1"});
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    db().exec(sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on");
    const int shown = dialogs->messages().size();
    saveQuantity(in, "10");
    ASSERT_EQ(dialogs->messages().size(), shown + 1);
    EXPECT_EQ(dialogs->lastMessage(), "数据库是只读的，不能保存。");
    EXPECT_TRUE(dialogs->lastDetails().contains(sqlite ? "readonly database" : "read-only transaction"))
        << dialogs->lastDetails().toStdString();
    EXPECT_EQ(in.quantityEdit()->text(), "10");
    EXPECT_EQ(stockOf("G1").toDouble(), 0.0);

    db().exec(sqlite ? "PRAGMA query_only = 0" : "SET default_transaction_read_only = off");
    QTest::mouseClick(in.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages().size(), shown + 1);
    EXPECT_EQ(stockOf("G1").toDouble(), 10.0);
    EXPECT_EQ(scalar("SELECT SUM(goin_goodsnum) FROM crukugoodsinfo").toDouble(), 10.0);
}

// The causes of a failure that are not what the user typed (the connection
// lost, the database busy or read-only) are said alone, without the window's
// text about the input; a refusal of the data itself keeps the window's text
// first, the cause beneath it. Either way the engine's text is only in the
// box's details. One table over the stock-in window's save, insert and New.
TEST_P(StockWindowBackendsTest, FailureNotOfTheInputIsSaidWithoutTheWindowsText)
{
    using Kind = lc::DatabaseError::Kind;
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    addGoods("G1", QVariant());
    auto other = lctest::openSecond(db());
    std::optional<lc::Transaction> held;
    const QStringList refused = {"crukugoodsinfo INSERT", "crukugoodsinfo UPDATE", "crukugoods INSERT"};

    const struct Cause {
        const char* name;
        bool onSqlite, onPostgres;
        Kind kind;
        std::function<void()> provoke, restore;
    } causes[] = {
        {"connection lost midway", false, true, Kind::ConnectionLost,
         [&] {
             for (const QString& r : refused)
                 lctest::loseConnectionOn(*other, r.section(' ', 0, 0), r.section(' ', 1));
         },
         [&] {
             for (const QString& r : refused)
                 lctest::loseConnectionOn(*other, r.section(' ', 0, 0), r.section(' ', 1), false);
         }},
        {"busy", true, true, Kind::Busy,
         [&] {
             // Another desk holds the tables the window writes.
             held.emplace(*other);
             if (sqlite) {
                 db().exec("PRAGMA busy_timeout = 0");
             } else {
                 other->exec("LOCK TABLE goodsdetail, crukugoods, crukugoodsinfo, Serial IN EXCLUSIVE MODE");
                 db().exec("SET lock_timeout = '100ms'");
             }
         },
         [&] {
             held.reset();
             db().exec(sqlite ? "PRAGMA busy_timeout = 5000" : "RESET lock_timeout");
         }},
        {"read-only", true, true, Kind::ReadOnly,
         [&] { db().exec(sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on"); },
         [&] { db().exec(sqlite ? "PRAGMA query_only = 0" : "RESET default_transaction_read_only"); }},
        {"refused by a rule of the table", true, true, Kind::Other,
         [&] {
             for (const QString& r : refused)
                 refuseWrites(r.section(' ', 0, 0), r.section(' ', 1), "refused by the table");
         },
         [&] {
             for (const QString& r : refused) {
                 const QString name = QString("refuse_%1_%2").arg(r.section(' ', 0, 0), r.section(' ', 1)).toLower();
                 if (sqlite) {
                     db().execute(QString("DROP TRIGGER %1").arg(name));
                 } else {
                     db().execute(QString("DROP TRIGGER %1 ON %2").arg(name, r.section(' ', 0, 0)));
                     db().execute(QString("DROP FUNCTION %1()").arg(name));
                 }
             }
         }},
    };
    const struct Action {
        const char* name;
        QString windowText;
        std::function<void(TfrmRuku&)> prepare;
        std::function<void(TfrmRuku&, const std::function<void()>&)> act;
    } actions[] = {
        {"save a line", kSaveFailure, [&](TfrmRuku& in) { newDocumentWithLines(in, {"G1"}); },
         [&](TfrmRuku& in, const std::function<void()>& provoke) {
             provoke();
             saveQuantity(in, "10");
         }},
        {"insert lines", "请先保存入库基本信息", [&](TfrmRuku& in) { QTest::mouseClick(in.s_xinjian, Qt::LeftButton); },
         [&](TfrmRuku& in, const std::function<void()>& provoke) {
             // Provoked once the picker has read its rows and G1 is chosen.
             dialogs->answerModal([&](QWidget* w) -> int {
                 lctest::clickRowsByValue(*qobject_cast<TfrmSearchGoods*>(w)->DBGrid1, "ourserial", {"G1"});
                 provoke();
                 return lc::ModalOk;
             });
             QTest::mouseClick(in.s_charuhang, Qt::LeftButton);
         }},
        {"New", "编号重复或者入库方式不正确", [](TfrmRuku&) {},
         [&](TfrmRuku& in, const std::function<void()>& provoke) {
             provoke();
             QTest::mouseClick(in.s_xinjian, Qt::LeftButton);
         }},
    };

    for (const Cause& cause : causes) {
        if (!(sqlite ? cause.onSqlite : cause.onPostgres))
            continue;
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(cause.name) + ", " + action.name);
            TfrmRuku in;
            action.prepare(in);
            dialogs->clearShown();
            action.act(in, cause.provoke);
            const QStringList shown = dialogs->messages();
            const QString details = dialogs->lastDetails();
            cause.restore();
            ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
            const QString wording = lc::DatabaseError::wording(cause.kind);
            if (lc::DatabaseError::isDataRefusal(cause.kind)) {
                EXPECT_EQ(shown[0], action.windowText + "\n" + wording);
                EXPECT_TRUE(details.contains("refused by the table")) << details.toStdString();
            } else {
                EXPECT_EQ(shown[0], wording);
                EXPECT_FALSE(details.isEmpty());
            }
            dialogs->clearShown();
        }
    }
    EXPECT_EQ(stockOf("G1").toDouble(), 0.0);
}

LC_BOTH_BACKENDS(StockWindowBackendsTest);

} // namespace
