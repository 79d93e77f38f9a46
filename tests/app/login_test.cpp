// The login window: the user list, matching name and scrambled password in
// table order, the error label, Enter in the password box, and exit.
#include "app/Formlogin.h"
#include "app_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LoginTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        lc::app::currentUserName.clear();
        lc::app::currentUserRights = 0;
    }

    // Types name and password and presses "登  陆"; the dialog's result.
    int login(TfrmLogin& w, const QString& name, const QString& password)
    {
        w.setResult(0);
        w.ComboBox1->setEditText(name);
        w.Edit1->setText(password);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        return w.result();
    }
};

TEST_F(LoginTest, ListsTheUserNamesSortedUnderThePrompt)
{
    addUser("wang", "1", 0);
    addUser("ann", "2", 0);
    addUser("li", "3", 0);
    TfrmLogin w;
    QStringList items;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        items << w.ComboBox1->itemText(i);
    EXPECT_EQ(items, QStringList({"ann", "li", "wang"}));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("请选择用户名"));
    EXPECT_FALSE(w.Table->isActive());   // read once and closed again
    EXPECT_TRUE(w.Label4->isHidden());
    w.show();
    apptest::shot(w, "login");
}

TEST_F(LoginTest, MatchesNameAndPasswordInTableOrder)
{
    addUser(QStringLiteral("张三"), "abc", 2);
    addUser(QStringLiteral("李四"), "", 1);
    addUser(QStringLiteral("王五"), "x1", 3);
    addUser(QStringLiteral("王五"), "x2", 4);
    addUser("alice", "pw", 0);
    addUser("long", "abcdefghijklmnopqrst", 5);

    struct Case {
        QString name, password;
        bool ok;
        int rights;
    } cases[] = {
        {QStringLiteral("张三"), "abc", true, 2},
        {QStringLiteral("张三"), "abd", false, 0},
        {QStringLiteral("张三"), "", false, 0},
        {QStringLiteral("李四"), "", true, 1},            // an empty password logs in with an empty box
        {QStringLiteral("王五"), "x1", true, 3},
        {QStringLiteral("王五"), "x2", true, 4},          // two rows, one name: the one whose password fits
        {"Alice", "pw", false, 0},                        // case counts
        {"alice ", "pw", false, 0},                       // and spaces
        {"long", "abcdefghijklmnopqrst", true, 5},
        {"long", "abcdefghijklmnopqrs", false, 0},
        {QStringLiteral("请选择用户名"), "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        lc::app::currentUserName.clear();
        lc::app::currentUserRights = -99;
        TfrmLogin w;
        w.show();
        const int r = login(w, c.name, c.password);
        if (c.ok) {
            EXPECT_EQ(r, lc::ModalOk);
            EXPECT_EQ(lc::app::currentUserName, c.name);
            EXPECT_EQ(lc::app::currentUserRights, c.rights);
            EXPECT_TRUE(w.Table->isActive());
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.Label4->isHidden());
            EXPECT_EQ(lc::app::currentUserName, QString());
        }
    }
}

TEST_F(LoginTest, WrongPasswordShowsTheErrorUntilThePasswordChanges)
{
    addUser("ann", "secret", 0);
    TfrmLogin w;
    w.show();
    w.activateWindow();
    EXPECT_EQ(login(w, "ann", "wrong"), 0);
    EXPECT_FALSE(w.Label4->isHidden());
    EXPECT_EQ(w.Label4->text(), QStringLiteral("密码错误"));
    apptest::shot(w, "login_wrong_password");

    // Any change of the password hides the error; tries are not limited.
    QTest::keyClick(w.Edit1, Qt::Key_Backspace);
    EXPECT_TRUE(w.Label4->isHidden());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login(w, "ann", "nope"), 0);

    // Enter in the password box logs in.
    w.Edit1->clear();
    QTest::keyClicks(w.Edit1, "secret");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.result(), lc::ModalOk);
}

TEST_F(LoginTest, TypedNameNotInTheListLogsIn)
{
    addUser("ann", "1", 0);
    TfrmLogin w;
    w.show();
    // Added after the list was filled (another desk, or user management).
    addUser("bob", "2", 3);
    EXPECT_EQ(w.ComboBox1->findText("bob"), -1);
    EXPECT_EQ(login(w, "ann", "x"), 0);   // the table is open from here on
    addUser("carl", "3", 4);
    EXPECT_EQ(login(w, "carl", "3"), lc::ModalOk);
    EXPECT_EQ(lc::app::currentUserRights, 4);
}

// A user who works with the keyboard alone logs in: the name picked with
// the arrow keys, in the closed box or in its open list, then Tab, the
// password and Enter. A name picked with the mouse leads on to the password
// box by itself.
TEST_F(LoginTest, KeyboardAloneLogsIn)
{
    addUser("ann", "12", 0);
    addUser("bob", "34", 0);
    const struct {
        const char* path;
        QList<int> keys;   // in the user box, before Tab
    } cases[] = {
        {"arrow", {Qt::Key_Down}},
        {"arrow, Enter", {Qt::Key_Down, Qt::Key_Return}},
        {"list, arrow, Enter", {Qt::Key_F4, Qt::Key_Down, Qt::Key_Return}},
        {"list, arrows, Enter", {Qt::Key_F4, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        lc::app::currentUserName.clear();
        TfrmLogin w;
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(QApplication::focusWidget(), w.ComboBox1);
        for (int key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const QString name = w.ComboBox1->currentText();
        ASSERT_TRUE(name == "ann" || name == "bob") << name.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w.ComboBox1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.Edit1);
        QTest::keyClicks(w.Edit1, name == "ann" ? "12" : "34");
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(w.result(), lc::ModalOk);
        EXPECT_EQ(lc::app::currentUserName, name);
    }

    TfrmLogin w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.ComboBox1->showPopup();
    QAbstractItemView* list = w.ComboBox1->view();
    const QModelIndex bob = list->model()->index(1, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(bob).center());
    EXPECT_EQ(w.ComboBox1->currentText(), "bob");
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
}

// On a fresh window the name typed into the user box replaces the prompt:
// a name of the list, one added after the list was read (the first user,
// just made in user management), and one typed through an input method.
TEST_F(LoginTest, TypedNameReplacesThePrompt)
{
    addUser("ann", "12", 0);
    addUser("bob", "34", 2);
    const struct {
        QString name, password;
        bool inputMethod;
        int rights;
    } cases[] = {
        {"bob", "34", false, 2},
        {"clerk1", "pw", false, 5},
        {QStringLiteral("王五"), "x1", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        lc::app::currentUserName.clear();
        TfrmLogin w;
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (w.ComboBox1->findText(c.name) < 0)
            addUser(c.name, c.password, c.rights);
        ASSERT_EQ(QApplication::focusWidget(), w.ComboBox1);
        if (c.inputMethod) {
            for (QChar ch : c.name) {
                QInputMethodEvent e;
                e.setCommitString(QString(ch));
                QApplication::sendEvent(QApplication::focusWidget(), &e);
            }
        } else {
            QTest::keyClicks(QApplication::focusWidget(), c.name);
        }
        EXPECT_EQ(w.ComboBox1->currentText(), c.name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.Edit1);
        QTest::keyClicks(w.Edit1, c.password);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(w.result(), lc::ModalOk);
        EXPECT_TRUE(w.Label4->isHidden());
        EXPECT_EQ(lc::app::currentUserName, c.name);
        EXPECT_EQ(lc::app::currentUserRights, c.rights);
    }
}

TEST_F(LoginTest, ExitButtonAndEscapeGiveCancel)
{
    {
        TfrmLogin w;
        w.show();
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(w.result(), lc::ModalCancel);
        EXPECT_FALSE(w.isVisible());
    }
    {
        TfrmLogin w;
        dialogs->answerModal([](QWidget* win) {
            QTest::keyClick(win, Qt::Key_Escape);
            return lc::ScriptedDialogs::UseWindowResult;
        });
        EXPECT_EQ(lc::Dialogs::instance().execModal(&w), lc::ModalCancel);
    }
}

} // namespace
