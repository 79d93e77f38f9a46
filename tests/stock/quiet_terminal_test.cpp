// The session of the desk ended by the server (pg_terminate_backend) while a
// statement of it waits: the action fails with one box, and the terminal
// stays quiet (the driver is asked to do nothing on the connection that is
// gone, so it has nothing to complain about).
#include "data/errors.h"
#include "stock/Formruku.h"
#include "stock_window_fixture.h"

#include "ui/exception_handler.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <thread>

namespace {

class QuietTerminalTest : public StockWindowFixture<lctest::DbTest> {
protected:
    // Every message Qt or the program writes while it lives.
    struct Messages {
        Messages() { previous = qInstallMessageHandler(&Messages::capture); }
        ~Messages() { qInstallMessageHandler(previous); }
        static void capture(QtMsgType, const QMessageLogContext&, const QString& text) { seen() << text; }
        static QStringList& seen()
        {
            static QStringList s;
            return s;
        }
        // The driver's complaints about a connection that is gone.
        QStringList complaints() const
        {
            QStringList out;
            for (const QString& s : seen())
                if (s.contains("Unable to free statement") || s.contains("database not open")
                    || s.contains("still in use"))
                    out << s;
            return out;
        }
        QtMessageHandler previous;
    };

    // Ends, from a thread of its own, the session of this desk that waits
    // for a lock, as soon as one does.
    std::thread endWaitingSession()
    {
        const lc::ConnectionSettings s = db().settings();
        return std::thread([s] {
            const QString name = QStringLiteral("lctest_ender");
            {
                QSqlDatabase ender = lctest::plainConnection(s, name);
                for (int i = 0; ender.open() && i < 200; ++i) {
                    QSqlQuery q(ender);
                    q.exec(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                          "WHERE datname = current_database() AND wait_event_type = 'Lock'"));
                    if (q.next() && q.value(0).toInt() > 0)
                        break;
                    QThread::msleep(20);
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
};

LC_BOTH_BACKENDS(QuietTerminalTest);

TEST_P(QuietTerminalTest, SessionEndedWhileAStatementWaitsLeavesTheTerminalQuiet)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite has no sessions";
    addGoods("G1", QVariant());
    TfrmRuku w;
    newDocumentWithLines(w, {"G1"});
    w.s_tuichuClick();
    auto other = lctest::openSecond(db());
    const QStringList lost{lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost)};

    const struct {
        const char* name;
        const char* lock;                        // held by the other desk meanwhile
        std::function<void(TfrmRuku&)> action;   // waits for it
    } cases[] = {
        {"the lines of a document read", "LOCK TABLE crukugoodsinfo IN ACCESS EXCLUSIVE MODE",
         [](TfrmRuku& r) { lc::guard([&] { r.DBGrid1DblClick(); }); }},
        {"a list read whole inside a transaction", "SELECT * FROM Serial WHERE seri_cata = 'CRK' FOR UPDATE",
         [](TfrmRuku&) {
             lc::guard([] {
                 lc::Transaction tx;
                 lc::QueryDataset counter;
                 counter.setSql(QStringLiteral("select * from Serial where seri_cata = 'CRK' for update"));
                 counter.open();
             });
         }},
        {"新建 waiting for the counter", "SELECT * FROM Serial WHERE seri_cata = 'CRK' FOR UPDATE",
         [](TfrmRuku& r) { QTest::mouseClick(r.s_xinjian, Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmRuku r;
        dialogs->clearShown();
        Messages messages;
        {
            lc::Transaction held(*other);
            other->exec(QString::fromLatin1(c.lock));
            std::thread ender = endWaitingSession();
            const auto join = qScopeGuard([&] { ender.join(); });
            c.action(r);
        }
        EXPECT_EQ(dialogs->messages(), lost);
        // The next action goes on, quietly too.
        QTest::mouseClick(r.s_xinjian, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages(), lost);
        EXPECT_FALSE(r.numberOnShow().isEmpty());
        r.s_tuichuClick();
        EXPECT_EQ(messages.complaints(), QStringList()) << Messages::seen().join("\n").toStdString();
        Messages::seen().clear();
    }
}

} // namespace
