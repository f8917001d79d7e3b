#include "tool/tool_startup.h"

#include "tool/command_file.h"
#include "tool/mail_job.h"
#include "tool/zip_job.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace sb::tool {

StartupOutcome RunToolStartup(const StartupContext& c) {
    StartupOutcome out;
    const std::filesystem::path commandFile = c.env.ResolveCaseInsensitive(c.dataFolder, kCommandFileName);
    const ToolCommand command = ReadToolCommand(c.env, commandFile);
    const Job job = JobOf(command.action);

    if (job == Job::Backup) {
        out.backupWindow = true;
    } else {
        std::filesystem::path attachment = command.zipFile;
        if (job == Job::ZipAndMail) {
            if (c.showProgress) c.showProgress(true);
            const std::filesystem::path archive = c.tempFolder / "send.zip";
            const ZipResult zipped = ZipForSending(command.zipFile, archive, c.zipPercent);
            if (c.showProgress) c.showProgress(false);
            if (!zipped.ok) {
                out.error = QString::fromStdString(zipped.error);
                return out;
            }
            attachment = archive;
        }
        MailRequest request{kMailSubject, MailBody(command),
                            AttachmentUnderName(attachment, command.attachmentName, c.tempFolder)};
        const MailOutcome mailed = SendByMail(request, c.mailProgram);
        if (!mailed.ok) {
            out.error = mailed.message;
            return out;
        }
    }
    if (store::Status s = WriteToolAction(c.env, commandFile, kActionBackup); !s && !out.backupWindow)
        out.error = QString::fromStdString(s.message());
    return out;
}

std::filesystem::path ChooseToolDataFolder(const QStringList& arguments) {
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--data-folder")) return QDir(arguments[i + 1]).absolutePath().toStdString();
    const QByteArray env = qgetenv("SCRAPBINDER_DATA_FOLDER");
    if (!env.isEmpty()) return QDir(QString::fromLocal8Bit(env)).absolutePath().toStdString();
    return QFileInfo(arguments.value(0)).absoluteDir().absolutePath().toStdString();
}

}  // namespace sb::tool
