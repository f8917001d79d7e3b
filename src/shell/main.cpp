// StartProgram: one instance per data folder, the splash, the main window.
#include "platform/desktop.h"
#include "shell/about_box.h"
#include "shell/guarded_application.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <unistd.h>

namespace {

// The data folder is the program's own folder; "--data-folder" or the
// environment variable SCRAPBINDER_DATA_FOLDER point it elsewhere.
std::filesystem::path ChooseDataFolder(const QStringList& arguments) {
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--data-folder")) return QDir(arguments[i + 1]).absolutePath().toStdString();
    const QByteArray env = qgetenv("SCRAPBINDER_DATA_FOLDER");
    if (!env.isEmpty()) return QDir(QString::fromLocal8Bit(env)).absolutePath().toStdString();
    return QFileInfo(arguments.value(0)).absoluteDir().absolutePath().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // The program works with X11 (clipboard, hotkeys, key injection); under
    // Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The web view's sandbox cannot run as root.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const std::filesystem::path dataFolder = ChooseDataFolder(arguments);

    // The web view of the HTML tab needs this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // An exception escaping a handler is shown, not lost.
    sb::shell::GuardedApplication app(argc, argv);
    std::unique_ptr<sb::platform::Platform> platform = sb::platform::CreateDesktopPlatform();
    // A second start on the same data folder ends at once, silently.
    if (!platform->instanceLock->acquire(dataFolder)) return 0;

    app.setQuitOnLastWindowClosed(false);  // the program lives in the tray
    {
        sb::shell::TAboutBox splash;
        splash.show();
        splash.repaint();
        QApplication::processEvents();
    }
    app.setApplicationName(QStringLiteral("Scrapbinder 4.0"));
    app.setWindowIcon(QIcon(QStringLiteral(":/scrapbinder.png")));
    app.setApplicationDisplayName(QString());

    sb::shell::TForm1 form(*platform, dataFolder);
    // A start-up that failed has told the user; ending releases the lock.
    if (!form.InitialiseMainWindow()) return 1;
    const int code = app.exec();
    return code;
}
