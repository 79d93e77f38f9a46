// User management: the super-user gate with its three tries per run, and
// adding, changing and deleting users.
#include "app/Formlogin.h"
#include "app/Staff.h"
#include "app/Staff1.h"
#include "app_test_support.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "ui/db_grid.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace {

class StaffTest : public apptest::AppTest {
protected:
    // Answers the next super-user dialog with `password`; remembers the red
    // message the dialog showed when it opened.
    void superUser(const QString& password, int result = lc::ModalOk)
    {
        dialogs->answerModal([this, password, result](QWidget* w) {
            auto* d = qobject_cast<Tfrmstaff1*>(w);
            EXPECT_NE(d, nullptr);
            if (!d)
                return int(lc::ModalCancel);
            gateMessages << d->Label4->text();
            EXPECT_TRUE(d->Edit1->text().isEmpty());
            QTest::keyClicks(d->Edit1, password);
            if (result == lc::ModalOk) {
                QTest::keyClick(d->Edit1, Qt::Key_Return);
                return lc::ScriptedDialogs::UseWindowResult;
            }
            QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
            return lc::ScriptedDialogs::UseWindowResult;
        });
    }
    // Answers user management itself: just closes it, counting the opening.
    void management()
    {
        dialogs->answerModal([this](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("frmstaff"));
            ++managementShown;
            return int(lc::ModalCancel);
        });
    }

    void add(Tfrmstaff& w, const QString& name, const QString& password, int rights)
    {
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        w.Edit1->setText(name);
        w.Edit2->setText(password);
        w.ComboBox1->setCurrentIndex(rights);
        QTest::mouseClick(w.Button5, Qt::LeftButton);
    }

    QStringList gateMessages;
    int managementShown = 0;
    QWidget owner;
};

TEST_F(StaffTest, GateAllowsThreeTriesThenEndsTheProgram)
{
    superUser("wrong1");
    superUser("wrong2");
    superUser("wrong3");
    Tfrmstaff::openManagement(&owner);
    EXPECT_EQ(gateMessages, QStringList({"", QStringLiteral("密码错误，您还有 2 次机会"),
                                         QStringLiteral("密码错误，您还有 1 次机会")}));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(managementShown, 0);
}

TEST_F(StaffTest, GateCancelEndsTheProgram)
{
    superUser("lc888", lc::ModalCancel);
    Tfrmstaff::openManagement(&owner);
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(managementShown, 0);
}

TEST_F(StaffTest, GateCountsTriesOverTheWholeRun)
{
    superUser("nope");
    superUser("lc888");
    management();
    Tfrmstaff::openManagement(&owner);
    EXPECT_EQ(managementShown, 1);
    EXPECT_EQ(programEnds, 0);

    // The second opening starts where the first left off: two tries remain.
    gateMessages.clear();
    superUser("nope");
    superUser("nope");
    Tfrmstaff::openManagement(&owner);
    EXPECT_EQ(gateMessages, QStringList({"", QStringLiteral("密码错误，您还有 1 次机会")}));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(managementShown, 1);
}

TEST_F(StaffTest, LoginButtonOpensManagementBehindTheGate)
{
    TfrmLogin login;
    login.show();
    superUser("lc888");
    dialogs->answerModal([this, &login](QWidget* w) {
        auto* staff = qobject_cast<Tfrmstaff*>(w);
        EXPECT_NE(staff, nullptr);
        if (staff) {
            EXPECT_EQ(staff->parentWidget(), &login);   // owned by the login window
            EXPECT_EQ(staff->windowTitle(), QStringLiteral("用户管理"));
            apptest::shot(*staff, "staff");
            if (staff->frmstaff1) {
                staff->frmstaff1->show();
                apptest::shot(*staff->frmstaff1, "staff1");
            }
        }
        ++managementShown;
        return int(lc::ModalCancel);
    });
    QTest::mouseClick(login.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(managementShown, 1);
    EXPECT_TRUE(login.isVisible());   // the login stays as it was
    EXPECT_EQ(login.findChildren<Tfrmstaff*>().size(), 0);   // deleted after closing
}

TEST_F(StaffTest, AddModifyAndDeleteUsers)
{
    Tfrmstaff w;
    w.show();
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_FALSE(w.Button5->isEnabled());

    add(w, "ann", "pw1", -1);      // no rights chosen: -1
    add(w, QStringLiteral("李四"), QStringLiteral("岚川"), 2);
    EXPECT_EQ(users(), QStringList({"ann|" + Encrypt("pw1") + "|-1",
                                    QStringLiteral("李四|") + Encrypt(QStringLiteral("岚川")) + "|2"}));
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_FALSE(w.Edit2->isEnabled());
    EXPECT_FALSE(w.Button5->isEnabled());
    EXPECT_EQ(w.adot->recordCount(), 2);

    // Modify: password and rights of the current row; the name stays.
    w.adot->first();
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_TRUE(w.Edit2->isEnabled());
    EXPECT_TRUE(w.Button5->isEnabled());
    w.Edit1->setText("ignored");
    w.Edit2->setText("new");
    w.ComboBox1->setCurrentIndex(5);
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    EXPECT_EQ(users().value(0), "ann|" + Encrypt("new") + "|5");

    // Delete asks first; "no" keeps the user.
    w.adot->first();
    dialogs->answerQuestion(false, QStringLiteral("你确认删除用户 ann 吗？"));
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(users().size(), 2);
    dialogs->answerQuestion(true, QStringLiteral("你确认删除用户 ann 吗？"));
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(users().size(), 1);
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("警告"));

    dialogs->answerQuestion(true);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_TRUE(users().isEmpty());
    // On an empty list the question has an empty name and nothing is deleted.
    dialogs->answerQuestion(true, QStringLiteral("你确认删除用户  吗？"));
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_TRUE(users().isEmpty());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(StaffTest, PasswordsThatCannotBeStoredAreRefusedAtSubmit)
{
    Tfrmstaff w;
    w.show();
    for (const QString& bad : {QStringLiteral("user1"), QStringLiteral("abcdefghijklmnopqrstu")}) {
        dialogs->clearShown();
        add(w, "ann", bad, 1);
        ASSERT_EQ(dialogs->messages().size(), 1) << bad.toStdString();
        EXPECT_TRUE(users().isEmpty());
        // The row is still being added, so the user can correct the password.
        EXPECT_EQ(w.adot->state(), lc::DatasetState::Insert);
        EXPECT_TRUE(w.Edit2->isEnabled());
        w.adot->cancel();
    }
    // An empty name is refused too.
    dialogs->clearShown();
    add(w, "", "pw", 1);
    EXPECT_EQ(dialogs->messages(), QStringList({QStringLiteral("请输入用户名。")}));
    EXPECT_TRUE(users().isEmpty());
    w.adot->cancel();
}

TEST_F(StaffTest, EveryStorablePasswordLogsInAfterwards)
{
    // Passwords up to 20 bytes whose scrambled characters take more room
    // than one byte each in GBK.
    const QStringList passwords = {"abcdefghijklmnopqrst", QStringLiteral("岚川岚川岚川岚川岚川"),
                                   QStringLiteral("仓库a1"), "~!@#$%^&*()"};
    {
        Tfrmstaff w;
        w.show();
        for (int i = 0; i < passwords.size(); ++i)
            add(w, QStringLiteral("u%1").arg(i), passwords[i], 0);
        EXPECT_TRUE(dialogs->messages().isEmpty());
        // The list shows the stored rows.
        w.adot->first();
        EXPECT_EQ(w.adot->fieldByName("user_Pwd")->asString(), Encrypt(passwords[0]));
    }
    for (int i = 0; i < passwords.size(); ++i) {
        EXPECT_EQ(users().value(i), QStringLiteral("u%1|").arg(i) + Encrypt(passwords[i]) + "|0");
        TfrmLogin login;
        login.show();
        login.ComboBox1->setEditText(QStringLiteral("u%1").arg(i));
        login.Edit1->setText(passwords[i]);
        login.SpeedButton1Click();
        EXPECT_EQ(login.result(), lc::ModalOk) << passwords[i].toStdString();
    }
}

TEST_F(StaffTest, FailedSubmitShowsTheMessageAndReloads)
{
    addUser("ann", "1", 0);
    Tfrmstaff w;
    w.show();
    w.adot->beforePost = [](lc::Dataset&) { throw lc::DataError("refused"); };
    add(w, "bob", "pw", 1);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(dialogs->lastMessage(), QStringLiteral("操作失败，请与软件开发者或系统管理员联系！\nrefused"));
    EXPECT_EQ(w.adot->state(), lc::DatasetState::Browse);
    EXPECT_EQ(w.adot->recordCount(), 1);
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_FALSE(w.Edit2->isEnabled());
    EXPECT_FALSE(w.ComboBox1->isEnabled());
    EXPECT_EQ(users().size(), 1);
}

// "添加用户" after a user with rights starts from empty inputs with no rights
// chosen, so a user without rights (-1) can follow; the list names the rights.
TEST_F(StaffTest, AddingStartsEmptyAfterAUserWithRights)
{
    Tfrmstaff w;
    w.show();
    add(w, "ann", "pw1", 2);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    EXPECT_TRUE(w.Edit2->text().isEmpty());
    EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(w.ComboBox1->placeholderText(), QStringLiteral("请选择用户权限"));
    QTest::keyClicks(w.Edit1, "bob");
    QTest::keyClick(w.Edit1, Qt::Key_Return);   // on to the password
    QTest::keyClicks(w.Edit2, "pw2");
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    EXPECT_EQ(users(), QStringList({"ann|" + Encrypt("pw1") + "|2", "bob|" + Encrypt("pw2") + "|-1"}));

    const int col = w.DBGrid1->columnIndex("user_PriName");
    ASSERT_GE(col, 0);
    QAbstractItemModel* m = w.DBGrid1->model();
    EXPECT_EQ(m->headerData(col, Qt::Horizontal).toString(), QStringLiteral("权限"));
    EXPECT_EQ(m->index(0, col).data().toString(), QStringLiteral("仓库管理"));
    EXPECT_EQ(m->index(1, col).data().toString(), QString());
}

} // namespace

namespace {

// The database busy (the file held by another connection) when a new user is
// submitted: the cause alone is said, the typed user stays in the boxes,
// still unsaved, and submitting again stores it once.
TEST_F(StaffTest, NewUserStaysWhenTheDatabaseIsBusyAndIsStoredOnce)
{
    Tfrmstaff w;
    auto other = lctest::openSecond(db());
    std::optional<lc::Transaction> held(std::in_place, *other);
    other->execute("UPDATE staff SET user_Pri = user_Pri WHERE 1 = 0");
    db().exec("PRAGMA busy_timeout = 0");
    add(w, QStringLiteral("赵六"), "pw", 1);
    held.reset();
    db().exec("PRAGMA busy_timeout = 5000");
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_EQ(dialogs->lastMessage(), lc::DatabaseError::wording(lc::DatabaseError::Kind::Busy));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("赵六"));
    EXPECT_TRUE(w.Edit1->isEnabled());
    EXPECT_TRUE(w.Button5->isEnabled());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM staff").toInt(), 0);

    QTest::mouseClick(w.Button5, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM staff WHERE user_Name = ? AND user_Pri = 1",
                          {QStringLiteral("赵六")})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM staff").toInt(), 1);
}

} // namespace
