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

struct MailOutcome {
    bool ok = false;
    QString message;  // for the user when !ok
};

// Runs `program` (normally "xdg-email", found on PATH) and waits for its
// answer. A missing program or a failure says so and where the file is, so
// that it can be attached by hand.
MailOutcome SendByMail(const MailRequest& request, const QString& program = QStringLiteral("xdg-email"));

}  // namespace sb::tool
