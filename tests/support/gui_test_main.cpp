// Entry point of the test executables that show windows: the program's own
// application (offscreen unless the environment says otherwise), so that
// each event is one action of the user as in the program, around GoogleTest.
#include "ui/exception_handler.h"
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lc::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanchuan-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
