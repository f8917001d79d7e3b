// The window program: one instance per data folder, the splash, the main
// window. The Scrapbinder launcher (launcher_main.cpp) answers the command
// line itself and starts this program only to open the window, so that a
// command-line call never loads the widget and web engine libraries.
#include "platform/desktop.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/termination_signals.h"
#include "remote/command_line.h"
#include "remote/command_socket.h"
#include "shell/about_box.h"
#include "shell/guarded_application.h"
#include "shell/data_folder_choice.h"
#include "shell/data_folder_setup.h"
#include "shell/logon_command.h"
#include "shell/main_window.h"
#include "settings/option_controller.h"
#include "web/html_view.h"
#include "shell/remote_actions.h"
#include "store/env.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Only these two of Xlib: its header's macros (Status, None, Bool) clash
// with the program's names.
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Everything the program says on the terminal starts with its name.
void Say(const std::string& text) { std::fputs(("Scrapbinder: " + text + "\n").c_str(), stderr); }

// Qt aborts without a display; say so in one line instead. The program works
// with X11 only (under Wayland through XWayland).
bool DisplayReachable() {
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") return true;  // offscreen and the like need none
    _XDisplay* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using sb::remote::ProgramArguments;
    const ProgramArguments arguments = sb::remote::ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.action != ProgramArguments::Action::Run) {
        Say("this program only opens the window; use Scrapbinder for the command line.");
        return sb::remote::kStatusUsage;
    }

    const std::filesystem::path programFolder = sb::shell::RunningProgramFolder();
    const sb::shell::DataFolderChoice choice = sb::shell::ChooseDataFolder(
        {arguments.dataFolder, Env("SCRAPBINDER_DATA_FOLDER"), programFolder, Env("XDG_DATA_HOME"), Env("HOME")});
    const std::filesystem::path& dataFolder = choice.folder;
    // No link below the data folder is followed.
    (void)sb::store::DefaultEnv().ConfineTo(dataFolder);

    // The program works with X11 (clipboard, hotkeys, key injection); under
    // Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The web view's sandbox cannot run as root.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // A new data folder gets the delivered files before anything looks at it
    // (a folder that cannot be written is told about below).
    sb::store::DataFolder data(sb::store::DefaultEnv(), dataFolder);
    std::error_code ec;
    if (choice.delivered != dataFolder &&
        (!std::filesystem::exists(dataFolder, ec) || sb::platform::FolderWritable(dataFolder))) {
        const sb::shell::SetupResult made = sb::shell::CopyMissingDeliveredFiles(data, choice.delivered, programFolder);
        if (!made.status) Say(made.status.message());
    }

    // A second start on the same data folder leaves the first one alone.
    sb::platform::FlockInstanceLock lock;
    if (!lock.acquire(dataFolder)) {
        if (!lock.refused().empty()) {
            Say(lock.refused());
            return 1;
        }
        Say("already running on the data folder \"" + dataFolder.string() + "\".");
        return 0;
    }
    const bool writable = sb::platform::FolderWritable(dataFolder);
    const QString readOnlyText =
        QStringLiteral("The data folder \"%1\" cannot be written: clips cannot be stored there. "
                       "Start Scrapbinder with --data-folder on a folder you can write.")
            .arg(QString::fromStdString(dataFolder.string()));
    if (!writable) Say(readOnlyText.toStdString());
    if (!DisplayReachable()) {
        Say("cannot open the X display \"" + Env("DISPLAY") +
            "\" (DISPLAY must name a running X server; it is a desktop program).");
        return 1;
    }

    // The HTML tab's web engine opens OpenGL when it is first shown, not at
    // every start.
    sb::web::HtmlView::deferEngineStartUp();
    // An exception escaping a handler is shown, not lost.
    sb::shell::GuardedApplication app(argc, argv);
    std::unique_ptr<sb::platform::Platform> platform = sb::platform::CreateDesktopPlatform();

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
    // The log-on entry starts the program the user starts (the launcher next
    // to this one) on this folder, however it was started.
    if (const auto self = sb::shell::RunningProgram(); !self.empty())
        form.optionController().setLogonCommand(sb::shell::LogonCommandFor(
            self.parent_path() / sb::shell::kLauncherProgram, dataFolder,
            {std::nullopt, "", programFolder, Env("XDG_DATA_HOME"), Env("HOME")}));
    // A start-up that failed has told the user; ending releases the lock.
    if (!form.InitialiseMainWindow()) return 1;
    if (!writable) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Scrapbinder"), readOnlyText, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    // Logout, shutdown and the signals that end a program run the exit
    // routine once, as "Exit" does.
    sb::platform::TerminationSignals endSignals;
    QObject::connect(&endSignals, &sb::platform::TerminationSignals::received, &form, [&form] { form.EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form] { form.SaveSessionState(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.EndSession(); });
    sb::shell::RemoteCommands remote(form, *platform->clipboard, dataFolder);
    if (sb::store::Status s = remote.Listen(); !s) Say(s.message() + " Commands from the command line cannot reach it.");
    return app.exec();
}
