// A grid over a half-read list while the PostgreSQL server refuses
// connections, and right after it takes them again.
#include "data/errors.h"
#include "data/schema.h"
#include "ui/db_grid.h"
#include "ui/exception_handler.h"
#include "ui_test_util.h"
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace lc;

namespace {

constexpr int kRows = 3000;

class GridOutage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!lctest::postgresConfigured())
            GTEST_SKIP() << "PostgreSQL is not configured (LC_PG_HOST)";
        Schema::global().addTable({QStringLiteral("og_goods"), {textCol("ourserial", 30), intCol("num")}, {}, {}});
        Schema::global().addTable({QStringLiteral("og_names"), {intCol("num"), textCol("name", 20)}, {}, {}});
        lctest::openFresh(lctest::Backend::PostgreSQL);
        db().execute(QStringLiteral("INSERT INTO og_goods (ourserial, num) SELECT 'G' || lpad(n::text, 5, '0'), n "
                                    "FROM generate_series(1, %1) n")
                         .arg(kRows));
        db().execute(QStringLiteral("INSERT INTO og_names (num, name) SELECT n, 'N' || n FROM generate_series(1, %1) n")
                         .arg(kRows));
        dialogs = uitest::scriptedDialogs();
        ds.setSql(QStringLiteral("SELECT * FROM og_goods ORDER BY ourserial"));
        ds.addLookupField(QStringLiteral("name"), QStringLiteral("num"), &names, QStringLiteral("num"),
                          QStringLiteral("name"));
        ds.open();
        grid = new DbGrid(&window);
        grid->setDataSource(&ds);
        grid->setColumns({DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("编号"), 80),
                          DbGridColumn(QStringLiteral("name"), QStringLiteral("名称"), 80)});
        layout->addWidget(grid);
        window.resize(300, 300);
        uitest::showAndWait(&window);
        other = lctest::openSecond(db());
    }
    void TearDown() override
    {
        if (other)
            lctest::refuseConnections(*other, false);
        ds.close();
        other.reset();
        dialogs.reset();
        db().close();
    }
    Database& db() { return Database::instance(); }

    // What the user does, then what the program does by itself right after.
    // (Ctrl+End from the first row, so that it has rows to go to.)
    void ctrlEnd()
    {
        ds.first();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(100);
    }
    void scrollDown()
    {
        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QTest::qWait(100);
    }
    // Boxes shown by `action`.
    QStringList boxesOf(const std::function<void()>& action)
    {
        dialogs->clearShown();
        action();
        return dialogs->messages();
    }
    void serverDown()
    {
        lctest::refuseConnections(db(), true);
        lctest::endOtherSessions(*other);
    }

    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    TableDataset names{QStringLiteral("og_names")};
    QueryDataset ds;
    DbGrid* grid = nullptr;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Database> other;
};

// During the outage each key press and each scroll tells the lost connection
// in one box, whatever parts of the list it tried to read; the rows held
// stay. 300 ms after the server takes connections again the same actions
// read on, without a box.
TEST_F(GridOutage, OneKeyOrScrollIsOneBoxAndTheFirstActionAfterTheOutageGoesOn)
{
    const int held = grid->model()->rowCount();
    ASSERT_LT(held, kRows);
    serverDown();
    const QStringList lost{DatabaseError::wording(DatabaseError::Kind::ConnectionLost)};
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(boxesOf([&] { ctrlEnd(); }), lost);
        EXPECT_EQ(boxesOf([&] { scrollDown(); }), lost);
    }
    EXPECT_EQ(grid->model()->rowCount(), held);

    lctest::refuseConnections(db(), false);
    QThread::msleep(300);
    EXPECT_EQ(boxesOf([&] { scrollDown(); }), QStringList());
    const int scrolled = grid->model()->rowCount();
    EXPECT_GT(scrolled, held);
    EXPECT_EQ(boxesOf([&] { ctrlEnd(); }), QStringList());
    EXPECT_EQ(grid->model()->rowCount(), kRows);   // the real last row
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        ASSERT_EQ(grid->model()->index(r, 0).data().toString(), QStringLiteral("G%1").arg(r + 1, 5, 10, QLatin1Char('0')));
}

// A paint shows the values held: with the connection lost, a name not read
// yet shows empty, without a box and without making the connection again,
// even once the server takes connections (the paint waits for no server).
// The user's next action on the grid makes the connection again, and the
// name shows.
TEST_F(GridOutage, APaintShowsWhatIsHeldAndNeverConnects)
{
    ds.fetchMore(1000);   // rows held whose names no paint has read yet
    QCoreApplication::processEvents();
    const int row = grid->model()->rowCount() - 100;
    ASSERT_GT(row, 900);
    const QModelIndex name = grid->model()->index(row, 1);
    const QModelIndex first = grid->model()->index(0, 1);
    EXPECT_EQ(first.data().toString(), QStringLiteral("N1"));
    serverDown();
    for (const bool refusing : {true, false}) {
        SCOPED_TRACE(refusing ? "server refusing" : "server back");
        if (!refusing)
            lctest::refuseConnections(db(), false);
        EXPECT_EQ(boxesOf([&] {
                      EXPECT_EQ(name.data().toString(), QString());
                      EXPECT_EQ(first.data().toString(), QStringLiteral("N1"));
                      grid->scrollTo(name);
                      grid->viewport()->repaint();
                  }),
                  QStringList());
    }
    uitest::shot(&window, QStringLiteral("grid_paint_during_outage"));
    EXPECT_EQ(boxesOf([&] { scrollDown(); }), QStringList());
    EXPECT_EQ(name.data().toString(), QStringLiteral("N%1").arg(row + 1));
    uitest::shot(&window, QStringLiteral("grid_paint_after_the_users_action"));
}

} // namespace
