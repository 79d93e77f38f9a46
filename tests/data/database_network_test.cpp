// A PostgreSQL server that vanishes from the network (switched off, a cable
// pulled) answers nothing at all. The packets between one desk's connection
// and the test server are dropped on loopback to play that: the statement
// must fail as a lost connection within seconds, not after the minutes the
// operating system would retry (a list reading on no later than any other
// statement), and the next action connects again.
#include "fixtures.h"

#include "data/errors.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

using namespace lc;
using datatest::DataTest;
using Kind = DatabaseError::Kind;

namespace {

// Drops every packet between 127.0.0.1:clientPort and 127.0.0.1:serverPort,
// through an nftables table of this process's own, removed again by stop()
// and when the object goes.
class PacketDrop {
public:
    ~PacketDrop() { stop(); }

    // Why rules cannot be made here (no nft, no permission), or "" when they
    // are in place.
    QString start(int serverPort, int clientPort)
    {
        m_nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
        if (m_nft.isEmpty())
            m_nft = QStandardPaths::findExecutable(QStringLiteral("nft"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (m_nft.isEmpty())
            return QStringLiteral("nft (the nftables tool) is not installed");
        m_table = QStringLiteral("lc_test_drop_%1").arg(QCoreApplication::applicationPid());
        stop();
        const QString match = QStringLiteral("ip saddr 127.0.0.1 ip daddr 127.0.0.1 tcp sport %1 tcp dport %2 drop\n");
        const QString script = QStringLiteral("table inet %1 {\n chain input {\n"
                                              "  type filter hook input priority -10; policy accept;\n  ")
                                   .arg(m_table)
            + match.arg(clientPort).arg(serverPort) + QStringLiteral("  ") + match.arg(serverPort).arg(clientPort)
            + QStringLiteral(" }\n}\n");
        QString error;
        if (!nft({QStringLiteral("-f"), QStringLiteral("-")}, script.toUtf8(), &error))
            return QStringLiteral("nft cannot make rules here: ") + error;
        m_active = true;
        return {};
    }

    void stop()
    {
        if (m_table.isEmpty())
            return;
        nft({QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), m_table}, {}, nullptr);
        m_active = false;
    }

private:
    bool nft(const QStringList& args, const QByteArray& input, QString* error)
    {
        QProcess p;
        p.start(m_nft, args);
        if (!p.waitForStarted(5000)) {
            if (error)
                *error = p.errorString();
            return false;
        }
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(10000);
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_nft, m_table;
    bool m_active = false;
};

class VanishedServerTest : public DataTest {};

TEST_P(VanishedServerTest, StatementFailsAsLostConnectionSoonAndTheNextActionConnectsAgain)
{
    if (GetParam() == lctest::Backend::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    const ConnectionSettings settings = db().settings();
    if (settings.host != QLatin1String("127.0.0.1"))
        GTEST_SKIP() << "the test server is not on 127.0.0.1";
    // Longer than the connection takes to notice (about 12 s) by a margin;
    // without the connection's settings the statement would wait minutes.
    constexpr auto kDeadline = std::chrono::seconds(30);

    const struct {
        const char* name;
        bool waiting;   // the server goes while the statement waits for its answer
        const char* sql;   // "" for a list that reads on
    } cases[] = {
        {"a statement sent to a server that is gone", false, "SELECT COUNT(*) FROM dt_goods"},
        {"the server goes while a statement waits for its answer", true, "SELECT pg_sleep(60)"},
        {"a list reads on from a server that is gone", false, ""},
    };
    {
        Transaction tx;
        for (int i = 0; i < 100; ++i)
            addGoods(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("货"), i);
        tx.commit();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<int> port;
        std::promise<bool> dropping, sending, dropped;
        std::promise<std::optional<Kind>> statement;
        std::promise<QString> again;
        // One desk in a thread of its own: its connection is made and used there.
        std::thread desk([&] {
            bool connected = false;
            try {
                Database conn;
                conn.open(settings);
                QueryDataset list(nullptr, &conn);
                list.setSql(QStringLiteral("SELECT * FROM dt_goods"));
                list.open();
                port.set_value(conn.scalar(QStringLiteral("SELECT inet_client_port()")).toInt());
                connected = true;
                if (!c.waiting && !dropping.get_future().get())
                    return;
                sending.set_value(true);
                std::optional<Kind> kind;
                try {
                    if (*c.sql)
                        conn.scalar(QString::fromLatin1(c.sql));
                    else
                        list.fetchAll();
                } catch (const DatabaseError& e) {
                    kind = e.kind();
                }
                statement.set_value(kind);
                dropped.get_future().get();
                // The network is back: the next action makes the connection again.
                QString failure;
                try {
                    if (conn.scalar(QStringLiteral("SELECT 1")).toInt() != 1)
                        failure = QStringLiteral("no answer");
                } catch (const DataError& e) {
                    failure = e.message();
                }
                again.set_value(failure);
            } catch (const DataError& e) {
                if (!connected)
                    port.set_value(-1);
                ADD_FAILURE() << e.what();
            }
        });
        PacketDrop drop;
        const int clientPort = port.get_future().get();
        if (clientPort <= 0) {
            if (!c.waiting)
                dropping.set_value(false);
            desk.join();
            return;
        }
        auto sent = sending.get_future();
        if (c.waiting) {
            sent.get();
            std::this_thread::sleep_for(std::chrono::seconds(1));   // the statement is at the server
        }
        const QString cannot = drop.start(settings.port, clientPort);
        if (!c.waiting)
            dropping.set_value(cannot.isEmpty());
        if (!cannot.isEmpty()) {
            drop.stop();
            if (c.waiting) {
                // The statement ends by itself after its minute; cancel it instead.
                db().scalar(QStringLiteral("SELECT COUNT(pg_cancel_backend(pid)) FROM pg_stat_activity "
                                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
                statement.get_future().get();
                dropped.set_value(true);
            }
            desk.join();
            GTEST_SKIP() << cannot.toStdString();
        }
        const auto t0 = std::chrono::steady_clock::now();
        auto done = statement.get_future();
        const bool inTime = done.wait_for(kDeadline) == std::future_status::ready;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        drop.stop();   // (a statement still waiting gets through now)
        const std::optional<Kind> kind = done.get();
        dropped.set_value(true);
        auto reconnect = again.get_future();
        const QString failure = reconnect.get();
        desk.join();
        std::printf("%s: told after %.1f s\n", c.name, seconds);
        EXPECT_TRUE(inTime) << "still waiting after " << kDeadline.count() << " s";
        ASSERT_TRUE(kind.has_value()) << "the statement succeeded";
        EXPECT_EQ(*kind, Kind::ConnectionLost) << "after " << seconds << " s";
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
}

LC_BOTH_BACKENDS(VanishedServerTest);

} // namespace
