// The program: the application object around the start-up steps.
#include "app/startup.h"
#include "ui/exception_handler.h"

int main(int argc, char** argv)
{
    lc::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lanchuan"));
    const int result = lc::app::runProgram();
    lc::Database::instance().close();
    return result;
}
