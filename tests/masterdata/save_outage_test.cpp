// A new master record whose save fails because the database is busy or the
// connection is lost stays in its window, still unsaved, with the cause alone
// in one box; saving again once the database answers stores it once. A
// refusal of the data itself still gives the record up in the goods window.
#include "data/errors.h"
#include "masterdata/Formbasesetting.h"
#include "masterdata/Formcompanyinfo.h"
#include "masterdata/Formgoods.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using Kind = lc::DatabaseError::Kind;

namespace {

class SaveOutageTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    static void type(QLineEdit* edit, const QString& text)
    {
        lctest::typeInto(edit, text);
    }
};

LC_BOTH_BACKENDS(SaveOutageTest);

// A window that creates master data: how to type a new record, how to save
// it, and how many records the database holds with the typed name.
struct MasterWindow {
    const char* name;
    const char* table;
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<void(QWidget&)> typeNew;
    std::function<void(QWidget&)> save;
    std::function<bool(QWidget&)> stillTyped;   // the typed record shows, unsaved
    const char* stored;                         // counts the typed record
};

TEST_P(SaveOutageTest, TypedRecordStaysWhenTheDatabaseFailsAndTheNextSaveStoresItOnce)
{
    const bool sqlite = db().driver() == lc::Driver::SQLite;
    auto other = lctest::openSecond(db());
    std::optional<lc::Transaction> held;

    const struct Cause {
        const char* name;
        bool onSqlite, onPostgres;
        Kind kind;
        std::function<void(const char* table)> provoke, restore;
    } causes[] = {
        {"busy: the file locked by another connection", true, false, Kind::Busy,
         [&](const char*) {
             held.emplace(*other);
             other->execute("UPDATE Serial SET Seri_Num = Seri_Num WHERE 1 = 0");
             db().exec("PRAGMA busy_timeout = 0");
         },
         [&](const char*) {
             held.reset();
             db().exec("PRAGMA busy_timeout = 5000");
         }},
        {"connection lost midway", false, true, Kind::ConnectionLost,
         [&](const char* table) { lctest::loseConnectionOn(*other, table, "INSERT"); },
         [&](const char* table) { lctest::loseConnectionOn(*other, table, "INSERT", false); }},
        {"server down", false, true, Kind::ConnectionLost,
         [&](const char*) {
             lctest::refuseConnections(*other, true);
             lctest::endOtherSessions(*other);
         },
         [&](const char*) {
             lctest::refuseConnections(*other, false);
             // A failed attempt is not repeated at once.
             QTest::qWait(1200);
         }},
    };

    const MasterWindow windows[] = {
        {"goods", "goodsdetail", [] { return std::make_unique<TfrmGoods>(); },
         [&](QWidget& w) {
             auto& g = static_cast<TfrmGoods&>(w);
             dialogs->answerInput(u"N1"_s);
             QTest::mouseClick(g.s_xinjian, Qt::LeftButton);
             g.Q_List->fieldByName("catavalue")->setValue(1);   // 成品, a seeded category
             type(g.DBEdit7, u"新螺丝"_s);
         },
         [](QWidget& w) { QTest::mouseClick(static_cast<TfrmGoods&>(w).s_baocun, Qt::LeftButton); },
         [](QWidget& w) {
             auto& g = static_cast<TfrmGoods&>(w);
             return g.Q_List->state() == lc::DatasetState::Insert && g.DBEdit1->text() == u"N1"_s
                 && g.DBEdit7->text() == u"新螺丝"_s && g.tsShangPing->currentWidget() == g.ShangPingDetail;
         },
         "SELECT COUNT(*) FROM goodsdetail WHERE ourserial = 'N1' AND goodsnamecn = '新螺丝'"},
        {"company information", "company", [] { return std::make_unique<TfrmCompanyInfo>(); },
         [&](QWidget& w) { type(static_cast<TfrmCompanyInfo&>(w).DBEdit1, u"蓝川五金"_s); },
         [](QWidget& w) { QTest::mouseClick(static_cast<TfrmCompanyInfo&>(w).btnSave, Qt::LeftButton); },
         [](QWidget& w) {
             auto& c = static_cast<TfrmCompanyInfo&>(w);
             return c.T_Company->state() == lc::DatasetState::Insert && c.DBEdit1->text() == u"蓝川五金"_s
                 && c.btnSave->isEnabled();
         },
         "SELECT COUNT(*) FROM company WHERE comp_company = '蓝川五金'"},
        // The answer of 新建's box; saved again by 修改, whose box shows it.
        {"base settings", "zone", [] { return std::make_unique<TfrmBaseSetting>(); }, [](QWidget&) {},
         [&](QWidget& w) {
             auto& b = static_cast<TfrmBaseSetting&>(w);
             const bool pending = b.tabDataset(0)->state() == lc::DatasetState::Insert;
             dialogs->answerInput(pending ? b.tabDataset(0)->fieldByName("zone_name")->asString() : u"华东"_s);
             QTest::mouseClick(b.findChild<QToolButton*>(pending ? "ToolButton3" : "ToolButton1"), Qt::LeftButton);
         },
         [](QWidget& w) {
             lc::TableDataset* ds = static_cast<TfrmBaseSetting&>(w).tabDataset(0);
             return ds->state() == lc::DatasetState::Insert && ds->fieldByName("zone_name")->asString() == u"华东"_s;
         },
         "SELECT COUNT(*) FROM zone WHERE zone_name = '华东'"},
    };

    for (const Cause& cause : causes) {
        if (!(sqlite ? cause.onSqlite : cause.onPostgres))
            continue;
        for (const MasterWindow& m : windows) {
            SCOPED_TRACE(std::string(cause.name) + ", " + m.name);
            db().execute(QString("DELETE FROM %1").arg(m.table));
            std::unique_ptr<QWidget> w = m.open();
            w->show();
            m.typeNew(*w);
            dialogs->clearShown();

            cause.provoke(m.table);
            m.save(*w);
            const QStringList shown = dialogs->messages();
            cause.restore(m.table);
            ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
            EXPECT_EQ(shown[0], lc::DatabaseError::wording(cause.kind));
            EXPECT_TRUE(m.stillTyped(*w));
            EXPECT_EQ(count(m.stored), 0);

            dialogs->clearShown();
            m.save(*w);
            EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
            EXPECT_EQ(count(m.stored), 1);
            EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1").arg(m.table)), 1);
        }
    }
}

// The data refused (a number another goods has): the new goods is given up
// and the list read again, as before.
TEST_P(SaveOutageTest, GoodsRefusedByTheDatabaseAreGivenUp)
{
    db().execute("INSERT INTO goodsdetail (ourserial, catavalue) VALUES ('A1', 1)");
    TfrmGoods w;
    w.show();
    dialogs->answerInput(u"A1"_s);
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
    w.Q_List->fieldByName("catavalue")->setValue(3);
    QTest::mouseClick(w.s_baocun, Qt::LeftButton);
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), u"单位或者商标或者颜色或者类别不正确"_s);
    EXPECT_EQ(w.Q_List->state(), lc::DatasetState::Browse);
    EXPECT_EQ(count("SELECT COUNT(*) FROM goodsdetail"), 1);
    EXPECT_EQ(count("SELECT catavalue FROM goodsdetail"), 1);
}

} // namespace
