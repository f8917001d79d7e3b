#pragma once
// The viewer's scratch files in the data folder. Each is rewritten whole on
// every use, byte for byte, and never deleted.
#include "store/status.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace sb::web {

inline constexpr const char* kHtmlBufferFile = "HTMLBuffer.htm";
inline constexpr const char* kTextBufferFile = "TextBuffer.htm";
inline constexpr const char* kRtfBufferFile = "RTFBuffer.RTF";

// The scratch file's path. The program creates these files itself, so they
// always have exactly these names.
std::filesystem::path ScratchFilePath(const std::filesystem::path& dataFolder, std::string_view name);
std::filesystem::path HtmlBufferPath(const std::filesystem::path& dataFolder);
std::filesystem::path TextBufferPath(const std::filesystem::path& dataFolder);
std::filesystem::path RtfBufferPath(const std::filesystem::path& dataFolder);

// Replaces the scratch file with exactly these bytes.
sb::store::Status WriteScratchFile(const std::filesystem::path& dataFolder, std::string_view name,
                                   std::string_view bytes);
sb::store::Status WriteHtmlBuffer(const std::filesystem::path& dataFolder, std::string_view bytes);
// "HTMLBuffer.htm" becomes an empty file.
sb::store::Status ClearHtmlBuffer(const std::filesystem::path& dataFolder);

// Whether the clip whose page folder is named `pageFolderName` was grabbed:
// its page file exists (a name unsafe as a folder name never counts).
// The page file as it is spelled on disk (folder and file names matched
// without regard to case), or nothing when it does not exist.
std::optional<std::filesystem::path> FindPageFile(const std::filesystem::path& dataFolder,
                                                  std::string_view pageFolderName);
bool PageFileExists(const std::filesystem::path& dataFolder, std::string_view pageFolderName);

}  // namespace sb::web
