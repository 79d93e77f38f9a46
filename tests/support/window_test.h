#pragma once
// The fixture of the window tests of every folder: a fresh database with the
// business schema, the data module (TDM, the global DM) open on it, and
// scripted dialogs under which any dialog the script did not expect fails the
// test. With SHOT_DIR set, shot() saves pictures of the windows.
//
//     class GoodsTest : public lctest::WindowTest { ... };                  // SQLite
//     class CounterTest : public lctest::WindowFixture<lctest::DbTest> {};  // both drivers
//     LC_BOTH_BACKENDS(CounterTest);
//
// The second parameter is the class of the scripted dialogs (one derived from
// lc::ScriptedDialogs with its constructor). Rows the data module must find
// when it opens are added by overriding seed().
#include "datamodule/Datamodal.h"
#include "datamodule/business_schema.h"
#include "reports/page_model.h"
#include "test_db.h"
#include "ui/dialogs.h"

#include <QLineEdit>
#include <QSize>
#include <QString>
#include <memory>

class QAbstractButton;
class QWidget;

namespace lc {
class DbGrid;
}

namespace lctest {

// The failure hook of the window tests' scripted dialogs: fails the test.
void failOnUnexpectedDialog(const QString& failure);

// With SHOT_DIR set, saves a picture of `w` as <SHOT_DIR>/<name>.png, after
// the pending events (layout, paint) are processed; `showFirst` shows a window
// the test drives without showing it. Does nothing without SHOT_DIR.
void shot(QWidget& w, const QString& name, bool showFirst = false);

// Replaces the text of `edit` as a user types it: all of it selected and
// deleted, then key events with the characters as text (so Chinese text
// goes in the same way).
void typeInto(QLineEdit* edit, const QString& text);

// Clicks `button` of `owner` and answers the report preview the click opens:
// the preview must be shown, with `owner` as its parent. Returns the pages it
// showed (an empty model when none was shown). With SHOT_DIR set the preview,
// resized to `size`, is saved as <name>_preview.png and each page as
// <name>_p<N>.png. The preview is closed (cancel).
lc::PageModel printThroughPreview(lc::ScriptedDialogs& dialogs, QAbstractButton* button, QWidget* owner,
                                  const QString& name, QSize size);

// Selects in `grid` the rows whose `field` holds each of `values`, as a user
// does: the first row clicked, the others clicked with Ctrl. A value not
// found fails the test. Returns how many rows were clicked.
int clickRowsByValue(lc::DbGrid& grid, const QString& field, const QStringList& values);

// Expects one message shown since the record was last cleared: the window's
// own `text` with the cause's Chinese wording on the lines beneath it, and the
// engine's text, which contains `cause`, in the box's details only. Clears
// the record.
void expectFailureShown(lc::ScriptedDialogs& dialogs, const QString& text, const QString& cause);

template <class Base, class Dialogs = lc::ScriptedDialogs>
class WindowFixture : public Base {
protected:
    void prepareSchema() override { lc::registerBusinessSchema(); }

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        seed();
        dm = std::make_unique<TDM>(this->db().settings());
        dm->open();
        dialogs = std::make_unique<Dialogs>(failOnUnexpectedDialog);
    }

    void TearDown() override
    {
        dialogs.reset();
        dm.reset();
        Base::TearDown();
    }

    // Runs on the fresh database before the data module opens.
    virtual void seed() {}

    static void shot(QWidget& w, const QString& name) { lctest::shot(w, name); }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<Dialogs> dialogs;
};

using WindowTest = WindowFixture<SqliteTest>;

} // namespace lctest
