// The settlement and voucher windows are opened by the class names the main
// window asks for, modally, with their own object names.
#include "app/window_factories.h"
#include "window_test.h"
#include <QWidget>

namespace {

class FinanceFromMainTest : public lctest::WindowTest {};

TEST_F(FinanceFromMainTest, FactoryTableOpensTheFinanceWindows)
{
    lc::app::registerProgramWindows();
    const QList<std::pair<QString, QString>> windows = {{"TfrmFYJiezhang", "frmFYJiezhang"},
                                                        {"TfrmFCYJiezhang", "frmFCYJiezhang"},
                                                        {"TfrmPiaojuDayin", "frmPiaojuDayin"},
                                                        {"TfrmShoukuan", "frmShoukuan"}};
    for (const auto& [cls, instance] : windows) {
        QString shownClass, shownName;
        dialogs->answerModal([&](QWidget* w) {
            shownClass = QString::fromLatin1(w->metaObject()->className());
            shownName = w->objectName();
            return int(lc::ModalCancel);
        });
        lc::app::openModal(cls, nullptr);
        EXPECT_EQ(shownClass, cls);
        EXPECT_EQ(shownName, instance);
    }
    lc::app::clearWindowFactories();
}

} // namespace
