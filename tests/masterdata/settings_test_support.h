#pragma once
// Shared by the base-settings and company-information tests: the window-test
// fixture (a fresh SQLite database with the business schema, an open data
// module, pictures when SHOT_DIR is set) with scripted dialogs that also
// remember the default text of every input box.
#include "window_test.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace settingstest {

class RecordingDialogs : public lc::ScriptedDialogs {
public:
    using lc::ScriptedDialogs::ScriptedDialogs;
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

class WindowTest : public lctest::WindowFixture<lctest::SqliteTest, RecordingDialogs> {
protected:
    // Every value of `column` in `table`, in id order (NULL as "<null>").
    QStringList column(const QString& table, const QString& column)
    {
        QSqlQuery q = db().exec(QStringLiteral("select %1 from %2 order by id").arg(column, table));
        QStringList r;
        while (q.next())
            r << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return r;
    }
};

} // namespace settingstest
