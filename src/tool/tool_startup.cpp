/*
 * Decides what a start of the tool does from the command file in the data folder and carries mail
 * jobs through to the end. RunToolStartup reads the command and either asks for the backup window
 * or, for a mail job, zips when Action is 1, builds the mail and hands it to the desktop.
 * Afterwards it writes Action 4 back, so a later start without a new command opens the backup.
 * ChooseToolDataFolder takes the data folder from an option, an environment variable or the
 * executable's folder, using DefaultToolDataFolder for the last.
 */
#include "tool/tool_startup.h"

#include "tool/command_file.h"
#include "tool/mail_job.h"
#include "tool/zip_job.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace sb::tool {

StartupOutcome RunToolStartup(const StartupContext& c) {
    StartupOutcome out;
    // The command file's name is matched in the data folder without regard to case.
    const std::filesystem::path commandFile = c.env.ResolveCaseInsensitive(c.dataFolder, kCommandFileName);
    const ToolCommand command = ReadToolCommand(c.env, commandFile);
    const Job job = JobOf(command.action);

    if (job == Job::Backup) {
        out.backupWindow = true;
    } else {
        // Clears folders of past jobs older than a day before this job makes its own.
        RemoveOldMailFolders(c.tempFolder);
        // The archive and the attachment's copy live in a folder only this
        // user can enter, never under a fixed name another user could take.
        QTemporaryDir work(QString::fromStdString((c.tempFolder / "ravelin-mail-XXXXXX").string()));
        if (!work.isValid()) {
            out.error = QStringLiteral("Cannot make a folder for the mail in \"%1\": %2")
                            .arg(QString::fromStdString(c.tempFolder.string()), work.errorString());
            return out;
        }
        const std::filesystem::path private_ = work.path().toStdString();
        // For a mail-only job the file named by ZipFile is attached as it is.
        std::filesystem::path attachment = command.zipFile;
        if (job == Job::ZipAndMail) {
            if (c.showProgress) c.showProgress(true);
            const std::filesystem::path archive = private_ / "send.zip";
            const ZipResult zipped = ZipForSending(command.zipFile, archive, c.zipPercent);
            // The progress window is hidden whether or not zipping succeeded.
            if (c.showProgress) c.showProgress(false);
            if (!zipped.ok) {
                out.error = QString::fromStdString(zipped.error);
                return out;
            }
            attachment = archive;
        }
        std::string clipText;
        if (command.textFile != "None") {
            const std::filesystem::path textFile = command.textFile;
            // A text file over 64 MiB (64 << 20 bytes), or one that cannot be read, leaves the
            // body without clip text.
            if (const auto size = c.env.FileSize(textFile); size && *size <= 64u << 20) {
                if (auto text = c.env.ReadWholeFile(textFile)) clipText = std::move(*text);
            }
        }
        MailRequest request{MailSubject(command), MailBody(command, clipText),
                            AttachmentUnderName(attachment, command.attachmentName, private_)};
        if (!std::filesystem::exists(request.attachment)) {
            out.error = QStringLiteral("The file to mail, \"%1\", does not exist.")
                            .arg(QString::fromStdString(request.attachment.string()));
            return out;
        }
        // Whatever happens next, the file stays for the mail program or
        // for the user; earlier jobs' folders go at a later job.
        work.setAutoRemove(false);
        // A caller-supplied hook can name the handler; otherwise xdg-mime is asked.
        const std::string handler = c.mailtoHandler ? c.mailtoHandler() : QueryMailtoHandler();
        if (const QString problem = MailHandlerProblem(handler, ReadDesktopEntry(handler)); !problem.isEmpty()) {
            out.error = problem + QStringLiteral("\n\nThe file to mail is \"%1\"; its folder is opened so that "
                                                 "you can attach it to a message by hand.")
                                      .arg(QString::fromStdString(request.attachment.string()));
            // main opens this folder before showing the error.
            out.folderToOpen = request.attachment.parent_path();
            return out;
        }
        const MailOutcome mailed = SendByMail(request, c.mailProgram);
        if (!mailed.ok) {
            out.error = mailed.message;
            return out;
        }
    }
    // Reached only after a successful mail or on the backup path; every earlier failure returns
    // with Action unchanged. A failed write is reported only for mail jobs, because main ignores
    // the error when the backup window is wanted.
    if (store::Status s = WriteToolAction(c.env, commandFile, kActionBackup); !s && !out.backupWindow)
        out.error = QString::fromStdString(s.message());
    return out;
}

std::filesystem::path ChooseToolDataFolder(const QStringList& arguments) {
    // The bound i + 1 < size guarantees a value after the option. The first --data-folder wins,
    // and a relative value resolves against the current folder.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--data-folder")) return QDir(arguments[i + 1]).absolutePath().toStdString();
    const QByteArray env = qgetenv("SCRAPBINDER_DATA_FOLDER");
    if (!env.isEmpty()) return QDir(QString::fromLocal8Bit(env)).absolutePath().toStdString();
    // Started through a link on PATH, argv[0] names no folder: the
    // executable's own path does.
    std::error_code ec;
    // The error_code overload does not throw. On failure the path is empty, so its parent is empty
    // too.
    std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // Fallback: the folder of argv[0], made absolute.
    if (ec || own.empty()) own = QFileInfo(arguments.value(0)).absoluteDir().absolutePath().toStdString();
    return DefaultToolDataFolder(own, qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
}

std::filesystem::path DefaultToolDataFolder(const std::filesystem::path& ownFolder, const QString& xdgDataHome,
                                            const QString& home) {
    store::Env& env = store::DefaultEnv();
    // A List.dat in any letter case beside the executable makes that folder the data folder.
    if (env.FileSize(env.ResolveCaseInsensitive(ownFolder, "List.dat"))) return ownFolder;
    const std::filesystem::path base = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
                                           ? std::filesystem::path(xdgDataHome.toStdString())
                                           : std::filesystem::path(home.toStdString()) / ".local/share";
    // E.g. with XDG_DATA_HOME unset and HOME "/home/u", the result is
    // "/home/u/.local/share/Scrapbinder".
    return (base / "Scrapbinder").lexically_normal();
}

}  // namespace sb::tool
