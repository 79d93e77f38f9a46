/*
 * Helpers the window tests call to act on widgets as a user would and to check what the windows
 * show: typing into a line edit, clicking grid rows, answering the report preview that a print
 * button opens, and checking a failure message box. Pictures are written only when SHOT_DIR is
 * set, and that folder is created first. The preview answer is registered with the scripted
 * dialogs before the click that opens the preview.
 */
#include "window_test.h"

#include "reports/report_preview.h"
#include "ui/db_grid.h"
#include "reports/report_renderer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace lctest {

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Selecting everything first makes Delete clear the whole text, so the old text never mixes
    // with the new.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}


void failOnUnexpectedDialog(const QString& failure)
{
    ADD_FAILURE() << failure.toStdString();
}

void shot(QWidget& w, const QString& name, bool showFirst)
{
    const QString dir = qEnvironmentVariable("SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    if (showFirst)
        w.show();
    // Pending events are processed first so that layout and paint finish and the grab shows the
    // settled window.
    QApplication::processEvents();
    w.grab().save(dir + "/" + name + ".png");
}

lc::PageModel printThroughPreview(lc::ScriptedDialogs& dialogs, QAbstractButton* button, QWidget* owner,
                                  const QString& name, QSize size)
{
    lc::PageModel shown;
    bool previewed = false;
    dialogs.answerModal([&](QWidget* win) {
        auto* preview = qobject_cast<lc::ReportPreview*>(win);
        EXPECT_NE(preview, nullptr) << "no report preview was shown";
        if (!preview)
            return lc::ModalCancel;
        previewed = true;
        // The model is copied before cancel is returned, so the pages are still known after the
        // preview closes.
        shown = preview->model();
        EXPECT_EQ(preview->parentWidget(), owner);   // the window owns its print
        const QString dir = qEnvironmentVariable("SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            preview->resize(size);
            QApplication::processEvents();
            preview->grab().save(dir + "/" + name + "_preview.png");
            for (int p = 0; p < shown.pageCount(); ++p)
                lc::renderReportPage(shown, p).save(QStringLiteral("%1/%2_p%3.png").arg(dir, name).arg(p + 1));
        }
        // Cancel closes the preview without printing; the test needs only what the preview showed.
        return lc::ModalCancel;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(previewed);
    return shown;
}

int clickRowsByValue(lc::DbGrid& grid, const QString& field, const QStringList& values)
{
    lc::Dataset* q = grid.dataset();
    q->fetchAll();
    const int col = q->fieldByName(field)->index();
    int clicked = 0;
    for (const QString& value : values) {
        int row = -1;
        // The loop stops at the first match, so when a value appears in several rows only the
        // first of them is clicked.
        for (int r = 0; r < q->rowCount() && row < 0; ++r)
            if (q->valueAt(r, col).toString() == value)
                row = r;
        EXPECT_GE(row, 0) << "not in the grid: " << value.toStdString();
        if (row < 0)
            continue;
        const QRect rect = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton,
                          clicked == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier, rect.center());
        ++clicked;
    }
    return clicked;
}

void expectFailureShown(lc::ScriptedDialogs& dialogs, const QString& text, const QString& cause)
{
    const QStringList messages = dialogs.messages();
    const QString details = dialogs.lastDetails();
    // The record is cleared before the assertion, so it is empty even when ASSERT_EQ returns
    // early.
    dialogs.clearShown();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    // The window's text, the cause's Chinese wording beneath it; what the
    // engine said only in the box's details.
    const QString first = messages[0].section(QLatin1Char('\n'), 0, 0);
    // The section from index 1 to the end keeps every line after the first, so a cause worded over
    // several lines is kept whole.
    const QString beneath = messages[0].section(QLatin1Char('\n'), 1);
    EXPECT_EQ(first, text);
    EXPECT_FALSE(beneath.isEmpty()) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(cause)) << messages[0].toStdString();
    EXPECT_TRUE(details.contains(cause)) << details.toStdString();
}

} // namespace lctest
