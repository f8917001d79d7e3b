#pragma once
// What the main program's hand-off and export commands decide, without a
// window: the mail jobs written into Ravelin's command file, the programs
// started from the data folder, and the export file's format by clip kind.
#include "store/clip_record.h"
#include "store/env.h"
#include "tool/command_file.h"

#include <filesystem>
#include <string>

namespace sb::exporting {

namespace fs = std::filesystem;

inline constexpr char kMailTextFile[] = "sendto.txt";
inline constexpr char kToolProgram[] = "Ravelin";
inline constexpr char kPublisherProgram[] = "Publish";
inline constexpr char kReadMeFile[] = "readme.txt";
inline constexpr char kHelpFile[] = "help.html";

// The mail location of the support address (Help > "Support"); the
// addresses themselves are settings (section "Links" of option.ini).
std::string SupportMailLocation(const std::string& supportAddress);

// Mail the clip on show: its text goes to "sendto.txt", attached as the
// source window's name + ".txt"; the mail's subject is the clip's title and
// its text starts with the clip's text (from "sendto.txt").
tool::ToolCommand MailClipCommand(const fs::path& dataFolder, const store::ClipRecord& clip);

// Mail the web page of the clip on show: the page folder zipped when the
// page was grabbed, else the view's scratch page; subject and text as for
// a clip (the caller writes the clip's text to "sendto.txt").
tool::ToolCommand MailPageCommand(store::Env& env, const fs::path& dataFolder, const store::ClipRecord& clip);

// A program of the data folder, found in any spelling.
fs::path DataFolderProgram(store::Env& env, const fs::path& dataFolder, const char* name);

enum class ExportContent { RichText, Bitmap, PlainText };

struct ExportFormat {
    ExportContent content;
    std::string filter;     // Qt's "Text files (*.txt);;All files (*)" form
    std::string extension;  // ".txt", given to a name typed without one
};

ExportFormat ExportFormatFor(std::int32_t kind);

// The chosen path, with the format's extension when the name has none.
fs::path WithDefaultExtension(const fs::path& chosen, const ExportFormat& format);

}  // namespace sb::exporting
