#include "tool/mail_job.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace sb::tool {

namespace {
QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Text(const fs::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

QStringList XdgEmailArguments(const MailRequest& request) {
    return {QStringLiteral("--utf8"), QStringLiteral("--subject"), Text(request.subject),   QStringLiteral("--body"),
            Text(request.body),       QStringLiteral("--attach"),  Text(request.attachment)};
}

fs::path AttachmentUnderName(const fs::path& file, const std::string& attachmentName, const fs::path& tempRoot) {
    if (attachmentName.empty() || attachmentName == "." || attachmentName == ".." ||
        attachmentName.find('/') != std::string::npos || attachmentName.find('\0') != std::string::npos)
        return file;
    if (file.filename() == attachmentName) return file;
    // Kept after Ravelin ends: the mail program reads it later.
    QTemporaryDir dir(Text(tempRoot / "ravelin-mail-XXXXXX"));
    if (!dir.isValid()) return file;
    dir.setAutoRemove(false);
    const fs::path copy = fs::path(dir.path().toStdString()) / attachmentName;
    if (!QFile::copy(Text(file), Text(copy))) {
        dir.setAutoRemove(true);
        return file;
    }
    return copy;
}

MailOutcome SendByMail(const MailRequest& request, const QString& program) {
    MailOutcome out;
    const QString where = Text(request.attachment);
    if (!QFile::exists(where)) {
        out.message = QStringLiteral("The file to mail, \"%1\", does not exist.").arg(where);
        return out;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(XdgEmailArguments(request));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        out.message = QStringLiteral("The mail program could not be opened: \"%1\" was not found (it comes with "
                                     "the xdg-utils package).\n\nThe file to mail is \"%2\"; you can attach it "
                                     "to a message by hand.")
                          .arg(program, where);
        return out;
    }
    // Some mail programs keep xdg-email waiting until the message is closed;
    // after a while the hand-off counts as done.
    if (!process.waitForFinished(30000)) {
        out.ok = true;
        return out;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        out.message = QStringLiteral("No mail program could be opened (%1 ended with code %2). Set up a mail "
                                     "program for your desktop.\n\nThe file to mail is \"%3\"; you can attach "
                                     "it to a message by hand.")
                          .arg(program)
                          .arg(process.exitCode())
                          .arg(where);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace sb::tool
