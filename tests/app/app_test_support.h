#pragma once
// Shared by the shell's tests: the window-test fixture (a fresh database
// with the business schema, an open data module, scripted dialogs, pictures
// when SHOT_DIR is set) with a recorded "end the program" instead of the
// real one and users added directly. AppTest runs on SQLite; AppFixture over
// lctest::DbTest runs on both drivers.
#include "app/password.h"
#include "app/program_end.h"
#include "app/window_factories.h"
#include "masterdata/Formsearchgoods.h"
#include "ui/db_grid.h"
#include "window_test.h"

#include <QSqlQuery>
#include <functional>

namespace apptest {

using lctest::shot;

template <class Base>
class AppFixture : public lctest::WindowFixture<Base> {
protected:
    void SetUp() override
    {
        lctest::WindowFixture<Base>::SetUp();
        if (this->IsSkipped())
            return;
        lc::app::superUserAttempt() = 1;
        lc::app::clearWindowFactories();
        previousHook = lc::app::setEndProgramHook([this] { ++programEnds; });
    }
    void TearDown() override
    {
        lc::app::setEndProgramHook(previousHook);
        lc::app::clearWindowFactories();
        lctest::WindowFixture<Base>::TearDown();
    }

    // Adds a user row as user management stores it.
    void addUser(const QString& name, const QString& password, int rights)
    {
        this->db().execute(QStringLiteral("insert into staff (user_Name, user_Pwd, user_Pri) values (?, ?, ?)"),
                     {name, Encrypt(password), rights});
    }

    // Queues the goods picker's answer: the rows of `goods` are clicked in
    // its grid (the later ones with Ctrl) and OK is given.
    void pickGoods(const QStringList& goods)
    {
        this->dialogs->answerModal([goods](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods*>(w);
            EXPECT_NE(f, nullptr) << "the goods picker was not shown";
            if (!f)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, QStringLiteral("ourserial"), goods);
            return lc::ModalOk;
        });
    }

    // "name|scrambled password|rights" of every user, in table order.
    QStringList users()
    {
        QSqlQuery q = this->db().exec(QStringLiteral("select user_Name, user_Pwd, user_Pri from staff order by id"));
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                     + (q.value(2).isNull() ? QStringLiteral("<null>") : q.value(2).toString());
        return r;
    }

    std::function<void()> previousHook;
    int programEnds = 0;
};

class AppTest : public AppFixture<lctest::SqliteTest> {};

} // namespace apptest
