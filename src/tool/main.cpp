// Ravelin: the tool program that backs up Scrapbinder's data and mails
// clips and web pages for it. Its jobs arrive through "ziptool.ini" in the
// data folder.
#include "store/env.h"
#include "tool/tool_dialogs.h"
#include "tool/tool_startup.h"
#include "tool/tool_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

int main(int argc, char** argv) {
    // Selects the X11 platform plugin unless the user chose one. It must be set before
    // QApplication is built, since that is when the variable is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QStringList arguments;
    // Arguments are copied first because QApplication may remove the options it handles from argv.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QApplication app(argc, argv);

    sb::tool::QtToolDialogs dialogs;
    sb::tool::TForm1 window(sb::store::DefaultEnv(), sb::tool::ChooseToolDataFolder(arguments), dialogs);
    // The dialogs exist before the window, so they get it as their owner only afterwards.
    dialogs.setOwner(&window);
    sb::tool::TForm2 progress;
    const auto outcome = sb::tool::RunToolStartup({
        sb::store::DefaultEnv(),
        sb::tool::ChooseToolDataFolder(arguments),
        QDir::tempPath().toStdString(),
        QStringLiteral("xdg-email"),
        [&progress](int percent) { progress.setPercent(percent); },
        [&progress](bool show) {
            progress.setVisible(show);
            if (show) QApplication::processEvents();
        },
        {},
    });
    // Mail jobs end the program here: exit code 1 after an error box, 0 on success. Only a backup
    // enters the event loop.
    if (!outcome.backupWindow) {
        if (!outcome.error.isEmpty()) {
            // The attachment's folder is opened first so the user can attach the file by hand.
            if (!outcome.folderToOpen.empty())
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(outcome.folderToOpen.string())));
            // Detached from the window, which is not shown on this path, so the error box stands
            // alone.
            dialogs.setOwner(nullptr);
            dialogs.error(outcome.error);
            return 1;
        }
        return 0;
    }
    window.ShowBackupWindow();
    return app.exec();
}
