// Every window of the program's factory table opens on an empty database and
// closes again without a message, as the main window opens it: created with
// the main window's stand-in as owner, run modally, deleted.
#include "app_test_support.h"

#include <QStringList>
#include <QWidget>

namespace {

class ProgramWindowsTest : public apptest::AppTest {};

TEST_F(ProgramWindowsTest, EveryRegisteredWindowOpensAndClosesQuietlyOnAnEmptyDatabase)
{
    lc::app::registerProgramWindows();
    const QStringList windows = lc::app::registeredWindows();
    ASSERT_FALSE(windows.isEmpty());
    QWidget owner;
    for (const QString& cls : windows) {
        SCOPED_TRACE(cls.toStdString());
        dialogs->clearShown();
        QString shownClass;
        dialogs->answerModal([&](QWidget* w) {
            shownClass = QString::fromLatin1(w->metaObject()->className());
            shot(*w, cls);
            return int(lc::ModalCancel);
        });
        EXPECT_NE(lc::app::openModal(cls, &owner), 0);
        EXPECT_EQ(shownClass, cls);
        EXPECT_EQ(dialogs->messages(), QStringList{});
        EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join(" | ").toStdString();
    }
    EXPECT_TRUE(owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());   // every one deleted
}

} // namespace
