/*
 * Reads and writes the tool's command file and turns a read command into the mail's subject and
 * text. ReadToolCommand loads each key with its default, and JobOf maps the Action value onto one
 * of three jobs. WriteToolAction updates Action alone, while WriteMailCommand writes all six keys
 * in order. MailBody and MailSubject build the mail from a command, cutting clip text to a byte
 * limit without splitting a UTF-8 character and dropping control characters from the subject.
 */
#include "tool/command_file.h"

#include "store/ini_file.h"

#include <algorithm>

namespace sb::tool {

// Any value but 1, 2 and 3 selects the backup. That includes -1 from a missing key and the 4
// written back after each job.
Job JobOf(std::int32_t action) {
    switch (action) {
    case 1: return Job::ZipAndMail;
    case 2:
    case 3: return Job::Mail;
    default: return Job::Backup;
    }
}

ToolCommand ReadToolCommand(store::Env& env, const fs::path& file) {
    const store::IniFile ini(env, file);
    ToolCommand c;
    c.action = ini.ReadInteger(kCommandSection, "Action", -1);
    c.zipFile = ini.ReadString(kCommandSection, "ZipFile", "None");
    c.attachmentName = ini.ReadString(kCommandSection, "AttachmentName", "None");
    c.sourceUrl = ini.ReadString(kCommandSection, "SourceUrl", "None");
    c.subject = ini.ReadString(kCommandSection, "Subject", "");
    c.textFile = ini.ReadString(kCommandSection, "TextFile", "None");
    return c;
}

store::Status WriteToolAction(store::Env& env, const fs::path& file, std::int32_t action) {
    store::IniFile ini(env, file);
    return ini.WriteInteger(kCommandSection, "Action", action);
}

store::Status WriteMailCommand(store::Env& env, const fs::path& file, const ToolCommand& command) {
    store::IniFile ini(env, file);
    // Each write stops at the first failure, so the keys after a failing one keep their old
    // values.
    if (auto s = ini.WriteInteger(kCommandSection, "Action", command.action); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "ZipFile", command.zipFile); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "AttachmentName", command.attachmentName); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "SourceUrl", command.sourceUrl); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "Subject", command.subject); !s) return s;
    return ini.WriteString(kCommandSection, "TextFile", command.textFile);
}

std::string MailBody(const ToolCommand& command, const std::string& clipText) {
    std::string body;
    if (!clipText.empty()) {
        std::size_t end = std::min(clipText.size(), kMailTextLimit);
        // Not inside a UTF-8 sequence.
        while (end < clipText.size() && end > 0 && (static_cast<unsigned char>(clipText[end]) & 0xC0) == 0x80) --end;
        body = clipText.substr(0, end);
        // The marker is added only when something was actually cut off.
        if (end < clipText.size()) body += "\n[...]";
        body += "\n\n";
    }
    return body + command.attachmentName + "\nFrom: " + command.sourceUrl;
}

std::string MailSubject(const ToolCommand& command) {
    std::string subject;
    for (const char c : command.subject)
        if (static_cast<unsigned char>(c) >= 0x20) subject.push_back(c);
    return subject.empty() ? kMailSubject : subject;
}

}  // namespace sb::tool
