#pragma once
// The mail hand-off: the desktop's "xdg-email" opens the user's mail program
// with a new message carrying the subject, the text and one attachment.
// Every value is its own argument; no shell ever sees them.
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace sb::tool {

namespace fs = std::filesystem;

struct MailRequest {
    std::string subject;
    std::string body;
    fs::path attachment;
};

QStringList XdgEmailArguments(const MailRequest& request);

// The file to attach under the name the mail should show: a copy named
// `attachmentName` in a new folder below `tempRoot`, because xdg-email
// attaches files under their own names. The file itself when it already
// has that name, when the name is not a plain file name, or when the copy
// cannot be made.
fs::path AttachmentUnderName(const fs::path& file, const std::string& attachmentName, const fs::path& tempRoot);

// The desktop's program for "mailto:" addresses, as
// "xdg-mime query default x-scheme-handler/mailto" names it (a desktop
// entry's id); empty when none is set or the query fails.
std::string QueryMailtoHandler(const QString& program = QStringLiteral("xdg-mime"));

// Why the mail cannot go through the desktop's mail hand-off, or empty when
// it can: no program takes mail addresses, or a web browser does (it drops
// the attachment). `entryText` is the handler's desktop entry ("" when it
// was not found).
QString MailHandlerProblem(const std::string& handler, const std::string& entryText);

// The handler's desktop entry from the XDG data folders; "" when not found.
std::string ReadDesktopEntry(const std::string& id);

// Removes the mail folders ("ravelin-mail-*") of earlier jobs below
// `tempRoot` that are older than `hours`: their mail program has long read
// them.
void RemoveOldMailFolders(const fs::path& tempRoot, int hours = 24);

struct MailOutcome {
    bool ok = false;
    QString message;  // for the user when !ok
};

// Runs `program` (normally "xdg-email", found on PATH) and waits for its
// answer. A missing program or a failure says so and where the file is, so
// that it can be attached by hand.
MailOutcome SendByMail(const MailRequest& request, const QString& program = QStringLiteral("xdg-email"));

}  // namespace sb::tool
