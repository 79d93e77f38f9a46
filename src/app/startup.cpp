#include "app/startup.h"

#include "app/Formlogin.h"
#include "app/Main.h"
#include "datamodule/Datamodal.h"
#include "datamodule/business_schema.h"
#include "app/program_end.h"
#include "app/window_factories.h"
#include "data/errors.h"
#include "ui/button_keys.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <memory>

// The program's own icon lives in the shell's resources (a static library:
// its resources are registered by hand).
static void registerAppIcons()
{
    Q_INIT_RESOURCE(app_icons);
}

namespace lc::app {

const char* const kApplicationTitle = "岚川企业管理系统";

namespace {

Q_LOGGING_CATEGORY(lcApp, "lc.app")

void showStartupError(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const lc::Abort&) {
        return;   // a silent stop shows nothing
    } catch (...) {
    }
    const QString text = lc::exceptionText(e);
    try {
        lc::Dialogs::instance().message(text, QString::fromUtf8(kApplicationTitle), lc::MessageIcon::Error,
                                        lc::exceptionDetails(e));
    } catch (...) {
        // Nothing more can be shown.
    }
}

} // namespace

QIcon programIcon()
{
    registerAppIcons();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/icons/lanchuan_%1.png").arg(size), QSize(size, size));
    return icon;
}

void prepareApplication()
{
    lc::Dialogs::setApplicationTitle(QString::fromUtf8(kApplicationTitle));
    // Every window shows the program's icon unless it sets its own.
    QApplication::setWindowIcon(programIcon());
    lc::installButtonKeys();

    static bool translated = false;
    if (!translated) {
        translated = true;
        // The calendars and other locale texts of the widgets in Chinese, as
        // the rest of the program, whatever the desk's own setting; numbers
        // keep the program's form (no group separators).
        QLocale chinese(QLocale::Chinese, QLocale::China);
        chinese.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(chinese);
        auto* t = new QTranslator(qApp);
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(t);
        } else {
            qCWarning(lcApp) << "Qt's Chinese translations (qtbase_zh_CN) were not found in" << dir;
            delete t;
        }
    }
}

int runProgram(const std::optional<lc::ConnectionSettings>& settings)
{
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmLogin> login;
    try {
        resetProgramEnding();
        prepareApplication();

        // The data module: the connection and the shared datasets. A new
        // database gets every business table on this first connection.
        lc::registerBusinessSchema();
        dm.reset(settings ? new TDM(*settings) : new TDM());
        dm->open();

        login = std::make_unique<TfrmLogin>();
        const int result = lc::Dialogs::instance().execModal(login.get());

        if (result == lc::ModalOk && !programEnding()) {
            registerProgramWindows();
            QPointer<TfrmMain> main = new TfrmMain();
            // Closing the main window frees it, which ends the message loop.
            QObject::connect(main, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
            // Maximised; the screen's free area also serves where no window
            // manager maximises.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                main->setGeometry(screen->availableGeometry());
            main->showMaximized();
            QApplication::exec();
            if (main)
                delete main.data();
        }

        if (login)
            login->close();
        login.reset();
    } catch (...) {
        showStartupError(std::current_exception());
    }
    // Windows the application still owns go with it.
    closeNonModalWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    login.reset();
    dm.reset();
    return 0;
}

} // namespace lc::app
