#pragma once
// Shared by the shell's tests: a fresh SQLite database with the business
// schema and an open data module, scripted dialogs, a recorded "end the
// program" instead of the real one, users added directly, and pictures of
// the windows when SHOT_DIR is set.
#include "app/datamodule/Datamodal.h"
#include "app/datamodule/business_schema.h"
#include "app/password.h"
#include "app/program_end.h"
#include "app/window_factories.h"
#include "test_db.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QSqlQuery>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

inline void shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + "/" + name + ".png");
}

class AppTest : public lctest::SqliteTest {
protected:
    void prepareSchema() override { lc::registerBusinessSchema(); }
    void SetUp() override
    {
        lctest::SqliteTest::SetUp();
        dm = std::make_unique<TDM>(db().settings());
        dm->open();
        dialogs = std::make_unique<lc::ScriptedDialogs>([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        lc::app::superUserAttempt() = 1;
        lc::app::clearWindowFactories();
        previousHook = lc::app::setEndProgramHook([this] { ++programEnds; });
    }
    void TearDown() override
    {
        lc::app::setEndProgramHook(previousHook);
        lc::app::clearWindowFactories();
        dialogs.reset();
        dm.reset();
        lctest::SqliteTest::TearDown();
    }

    // Adds a user row as user management stores it.
    void addUser(const QString& name, const QString& password, int rights)
    {
        db().execute(QStringLiteral("insert into staff (user_Name, user_Pwd, user_Pri) values (?, ?, ?)"),
                     {name, Encrypt(password), rights});
    }

    // "name|scrambled password|rights" of every user, in table order.
    QStringList users()
    {
        QSqlQuery q = db().exec(QStringLiteral("select user_Name, user_Pwd, user_Pri from staff order by id"));
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                     + (q.value(2).isNull() ? QStringLiteral("<null>") : q.value(2).toString());
        return r;
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<lc::ScriptedDialogs> dialogs;
    std::function<void()> previousHook;
    int programEnds = 0;
};

} // namespace apptest
