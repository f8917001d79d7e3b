#pragma once
// The command file "ziptool.ini" that the main program writes and Ravelin
// reads at start-up: one section "Publish" with the job ("Action") and what
// it works on. Read and written through the store's INI file, so every
// write replaces the file atomically.
#include "store/env.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sb::tool {

namespace fs = std::filesystem;

inline constexpr char kCommandFileName[] = "ziptool.ini";
inline constexpr char kCommandSection[] = "Publish";

// Action values the programs write.
inline constexpr std::int32_t kActionZipAndMail = 1;
inline constexpr std::int32_t kActionMail = 2;
inline constexpr std::int32_t kActionBackup = 4;

// What a start of Ravelin does.
enum class Job {
    ZipAndMail,  // Action 1
    Mail,        // Actions 2 and 3
    Backup,      // anything else, or no Action at all
};

struct ToolCommand {
    std::int32_t action = -1;
    std::string zipFile = "None";
    std::string attachmentName = "None";
    std::string sourceUrl = "None";
    // Written by this program's main program since mail carries the clip:
    // the mail's subject (the clip's title; empty: kMailSubject) and the
    // file whose text opens the mail's text ("None": no such text).
    std::string subject = "";
    std::string textFile = "None";
};

Job JobOf(std::int32_t action);

// The command in the file; a missing file or key gives the defaults above.
ToolCommand ReadToolCommand(store::Env& env, const fs::path& file);

// Writes "Action" only; the other keys keep what the last mail job left.
store::Status WriteToolAction(store::Env& env, const fs::path& file, std::int32_t action);

// Writes the four keys of a mail job, Action first.
store::Status WriteMailCommand(store::Env& env, const fs::path& file, const ToolCommand& command);

// The mail's text: `clipText` (cut to kMailTextLimit bytes at a character
// boundary) and an empty line when there is one, then the attachment
// name, a line feed, "From: " and the source address.
std::string MailBody(const ToolCommand& command, const std::string& clipText = {});
inline constexpr std::size_t kMailTextLimit = 4000;

// The subject when the command names none.
inline constexpr char kMailSubject[] = "hi ";
std::string MailSubject(const ToolCommand& command);

}  // namespace sb::tool
