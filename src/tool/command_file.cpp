#include "tool/command_file.h"

#include "store/ini_file.h"

namespace sb::tool {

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
    return c;
}

store::Status WriteToolAction(store::Env& env, const fs::path& file, std::int32_t action) {
    store::IniFile ini(env, file);
    return ini.WriteInteger(kCommandSection, "Action", action);
}

store::Status WriteMailCommand(store::Env& env, const fs::path& file, const ToolCommand& command) {
    store::IniFile ini(env, file);
    if (auto s = ini.WriteInteger(kCommandSection, "Action", command.action); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "ZipFile", command.zipFile); !s) return s;
    if (auto s = ini.WriteString(kCommandSection, "AttachmentName", command.attachmentName); !s) return s;
    return ini.WriteString(kCommandSection, "SourceUrl", command.sourceUrl);
}

std::string MailBody(const ToolCommand& command) { return command.attachmentName + "\nFrom: " + command.sourceUrl; }

}  // namespace sb::tool
