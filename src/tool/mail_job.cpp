/*
 * Hands a mail to the desktop through external programs run with QProcess, passing each value as
 * its own argument. Before sending, the caller can ask xdg-mime which desktop entry takes mailto
 * addresses, read that entry from the XDG data folders and check that it is not a web browser.
 * AttachmentUnderName copies the attachment into a new temporary folder under the wanted name, and
 * RemoveOldMailFolders clears such folders left by earlier jobs. SendByMail runs the mail program
 * and turns its start, exit status and code into a MailOutcome with a message for the user.
 */
#include "tool/mail_job.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace sb::tool {

namespace {
QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Text(const fs::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

// --utf8 marks the subject and body as UTF-8; exactly one file is attached.
QStringList XdgEmailArguments(const MailRequest& request) {
    return {QStringLiteral("--utf8"), QStringLiteral("--subject"), Text(request.subject),   QStringLiteral("--body"),
            Text(request.body),       QStringLiteral("--attach"),  Text(request.attachment)};
}

fs::path AttachmentUnderName(const fs::path& file, const std::string& attachmentName, const fs::path& tempRoot) {
    // Only a plain file name is used. An empty name, a dot name, or one with a slash or NUL byte
    // sends the original file under its own name.
    if (attachmentName.empty() || attachmentName == "." || attachmentName == ".." ||
        attachmentName.find('/') != std::string::npos || attachmentName.find('\0') != std::string::npos)
        return file;
    // The file already has the wanted name, so no copy is needed.
    if (file.filename() == attachmentName) return file;
    // Kept after Ravelin ends: the mail program reads it later.
    QTemporaryDir dir(Text(tempRoot / "ravelin-mail-XXXXXX"));
    if (!dir.isValid()) return file;
    // Auto-removal is turned off before copying and back on only on failure. A failed copy
    // therefore deletes the folder when dir goes out of scope, while a good one keeps it.
    dir.setAutoRemove(false);
    const fs::path copy = fs::path(dir.path().toStdString()) / attachmentName;
    if (!QFile::copy(Text(file), Text(copy))) {
        dir.setAutoRemove(true);
        return file;
    }
    return copy;
}

std::string QueryMailtoHandler(const QString& program) {
    QProcess process;
    process.start(program,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // A wait over 10 seconds, a crash or a nonzero exit code all count as no handler and give an
    // empty id.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // Trimming drops the trailing line feed, leaving just the entry id.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toStdString();
}

QString MailHandlerProblem(const std::string& handler, const std::string& entryText) {
    if (handler.empty()) return QStringLiteral("No mail program is set up for your desktop.");
    for (const QString& line : QString::fromStdString(entryText).split(QLatin1Char('\n'))) {
        // Only the first Categories line is examined. Its value after the 11-character key is
        // split on semicolons and must hold the exact item WebBrowser.
        if (!line.startsWith(QLatin1String("Categories="))) continue;
        if (line.mid(11).split(QLatin1Char(';')).contains(QLatin1String("WebBrowser")))
            return QStringLiteral("Mail addresses open in a web browser (%1), which cannot take the attachment.")
                .arg(Text(handler));
        break;  // the main group's key comes first
    }
    return {};
}

std::string ReadDesktopEntry(const std::string& id) {
    // An id containing a slash could point outside the applications folders, so it is refused.
    if (id.empty() || id.find('/') != std::string::npos) return {};
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // The user's data folder comes first, so a user entry wins over a system one. A relative
    // XDG_DATA_HOME is ignored.
    dirs << (!home.isEmpty() && QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.local/share"));
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    dirs << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        QFile file(dir + QStringLiteral("/applications/") + Text(id));
        // A missing file reports size 0 and then fails to open. Entries over 256 KiB are skipped,
        // and the first readable one is returned.
        if (file.size() > 256 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
        return file.readAll().toStdString();
    }
    return {};
}

void RemoveOldMailFolders(const fs::path& tempRoot, int hours) {
    // E.g. hours 24 goes back 86400 seconds; only folders last modified before that moment are
    // removed.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600LL * hours);
    const QDir root(Text(tempRoot));
    // Symbolic links are excluded so that recursive removal never follows a link into another
    // folder.
    for (const QFileInfo& info :
         root.entryInfoList({QStringLiteral("ravelin-mail-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // Only this user's own folders, and only old ones.
        if (info.ownerId() != ::getuid() || info.lastModified() > before) continue;
        QDir(info.absoluteFilePath()).removeRecursively();
    }
}

MailOutcome SendByMail(const MailRequest& request, const QString& program) {
    MailOutcome out;
    const QString where = Text(request.attachment);
    // Checked before starting the program, so the user sees which file is missing rather than a
    // mail program error.
    if (!QFile::exists(where)) {
        out.message = QStringLiteral("The file to mail, \"%1\", does not exist.").arg(where);
        return out;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(XdgEmailArguments(request));
    // The child's output goes straight to this process's own stdout and stderr.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // Not starting within 10 seconds is reported as the program not being found.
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
    // A crash or nonzero code within the 30 seconds means no mail program took the message.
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
