#pragma once
// Shared by the base-settings and company-information tests: a fresh SQLite
// database with the business schema, an open data module, scripted dialogs
// that also remember the default text of every input box, and pictures of
// the windows when SHOT_DIR is set.
#include "app/datamodule/Datamodal.h"
#include "app/datamodule/business_schema.h"
#include "test_db.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QSqlQuery>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace settingstest {

class RecordingDialogs : public lc::ScriptedDialogs {
public:
    RecordingDialogs()
        : lc::ScriptedDialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); })
    {
    }
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override
    {
        defaults << value;
        return lc::ScriptedDialogs::inputQuery(caption, prompt, value);
    }
    // Input boxes shown so far as "caption|prompt".
    QStringList inputs() const
    {
        QStringList r;
        for (const Shown& s : shown())
            if (s.kind == Shown::Input)
                r << s.caption + "|" + s.text;
        return r;
    }
    QStringList defaults;
};

class WindowTest : public lctest::SqliteTest {
protected:
    void prepareSchema() override { lc::registerBusinessSchema(); }
    void SetUp() override
    {
        lctest::SqliteTest::SetUp();
        dm = std::make_unique<TDM>(db().settings());
        dm->open();
        dialogs = std::make_unique<RecordingDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        dm.reset();
        lctest::SqliteTest::TearDown();
    }

    // Every value of `column` in `table`, in id order (NULL as "<null>").
    QStringList column(const QString& table, const QString& column)
    {
        QSqlQuery q = db().exec(QStringLiteral("select %1 from %2 order by id").arg(column, table));
        QStringList r;
        while (q.next())
            r << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return r;
    }

    static void shot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w.grab().save(dir + "/" + name + ".png");
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<RecordingDialogs> dialogs;
};

} // namespace settingstest
