// Start-up: an unreachable database gives one message and no window; a
// cancelled login ends the program; a login shows the main window
// maximised and closing it ends the program.
#include "app/Formlogin.h"
#include "app/Main.h"
#include "app/startup.h"
#include "app_test_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <QTimer>

namespace {

// Top-level windows that are visible (the test runner itself has none).
QStringList visibleWindows()
{
    QStringList r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            r << w->objectName();
    return r;
}

TEST(Startup, UnreachableDatabaseShowsOneMessageAndNoWindow)
{
    lc::ScriptedDialogs dialogs(lctest::failOnUnexpectedDialog);
    lc::ConnectionSettings s;
    s.driver = lc::Driver::PostgreSQL;
    s.host = "127.0.0.1";
    s.port = 1;   // nothing listens there
    s.database = "nothing";

    EXPECT_EQ(lc::app::runProgram(s), 0);

    ASSERT_EQ(dialogs.shown().size(), 1);
    const auto& shown = dialogs.shown().first();
    EXPECT_EQ(shown.kind, lc::ScriptedDialogs::Shown::Message);
    EXPECT_EQ(shown.caption, QStringLiteral("岚川企业管理系统"));
    // Said in Chinese; what the client library said is in the details.
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("无法打开数据库"))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << shown.text.toStdString();
    EXPECT_FALSE(shown.details.isEmpty());
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_TRUE(visibleWindows().isEmpty());
    lc::Database::instance().close();
}

class StartupTest : public lctest::SqliteTest {
protected:
    void prepareSchema() override { lc::registerBusinessSchema(); }
    void SetUp() override
    {
        lctest::SqliteTest::SetUp();
        dialogs = std::make_unique<lc::ScriptedDialogs>(lctest::failOnUnexpectedDialog);
        db().execute("insert into staff (user_Name, user_Pwd, user_Pri) values (?, ?, ?)",
                     {QStringLiteral("仓管"), Encrypt("pw"), 2});
    }
    void TearDown() override
    {
        dialogs.reset();
        lctest::SqliteTest::TearDown();
    }
    std::unique_ptr<lc::ScriptedDialogs> dialogs;
};

TEST_F(StartupTest, CancelledLoginEndsWithoutFurtherWindow)
{
    dialogs->answerModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmLogin");
        EXPECT_NE(DM, nullptr);   // the data module is open before the login
        QTest::mouseClick(static_cast<TfrmLogin*>(w)->SpeedButton2, Qt::LeftButton);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::app::runProgram(db().settings()), 0);
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_TRUE(visibleWindows().isEmpty());
}

TEST_F(StartupTest, LoginShowsTheMainWindowUntilItIsClosed)
{
    for (const char* way : {"Label9", "N10"}) {
        SCOPED_TRACE(way);
        dialogs->answerModal([](QWidget* w) {
            auto* login = static_cast<TfrmLogin*>(w);
            login->ComboBox1->setEditText(QStringLiteral("仓管"));
            login->Edit1->setText("pw");
            login->SpeedButton1Click();
            return lc::ScriptedDialogs::UseWindowResult;
        });
        bool sawMain = false;
        bool maximised = false;
        QTimer::singleShot(0, [&] {
            sawMain = frmMain && frmMain->isVisible();
            maximised = frmMain && frmMain->isMaximized();
            if (!frmMain)
                return QCoreApplication::exit(0);
            if (QString(way) == "Label9")
                frmMain->Label9Click();
            else
                frmMain->N10->trigger();
        });
        EXPECT_EQ(lc::app::runProgram(db().settings()), 0);
        EXPECT_TRUE(sawMain);
        EXPECT_TRUE(maximised);
        EXPECT_EQ(frmMain, nullptr);
        EXPECT_EQ(lc::app::currentUserName, QStringLiteral("仓管"));
        EXPECT_EQ(lc::app::currentUserRights, 2);
        EXPECT_TRUE(visibleWindows().isEmpty());
        EXPECT_TRUE(dialogs->messages().isEmpty());
    }
}

// The window system appends the application's display name to every window
// title once one is set; the program sets none, so a window's title is its
// caption alone, while messages without a caption still carry the program's
// title.
TEST_F(StartupTest, WindowTitlesAreTheirCaptionsAlone)
{
    QString displayName;
    dialogs->answerModal([&](QWidget* w) {
        displayName = QGuiApplication::applicationDisplayName();
        QTest::mouseClick(static_cast<TfrmLogin*>(w)->SpeedButton2, Qt::LeftButton);
        return lc::ScriptedDialogs::UseWindowResult;
    });
    EXPECT_EQ(lc::app::runProgram(db().settings()), 0);
    EXPECT_EQ(displayName, QCoreApplication::applicationName());   // none of its own
    EXPECT_EQ(lc::Dialogs::applicationTitle(), QStringLiteral("岚川企业管理系统"));
}

// The program's windows show its own icon, read from its resources in every
// size, not the toolkit's.
TEST_F(StartupTest, WindowsShowTheProgramsOwnIcon)
{
    const QIcon icon = lc::app::programIcon();
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        const QPixmap p = icon.pixmap(QSize(size, size));
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.size(), QSize(size, size));
    }
    lc::app::prepareApplication();
    TfrmLogin login;
    EXPECT_EQ(login.windowIcon().pixmap(QSize(32, 32)).toImage(), icon.pixmap(QSize(32, 32)).toImage());
}

} // namespace
