#pragma once
// The page folder of a clip: where a grabbed web page is kept.
#include "store/clip_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::web {

// The page file inside every page folder (and the view's scratch copy in the
// data folder itself).
inline constexpr const char* kPageFileName = "HTMLBuffer.htm";

// SourceWindow cut right after its first "-" (empty when it has none),
// followed by DateText, without the characters : ? * / \ | < > ".
std::string PageFolderName(const sb::store::ClipRecord& record);

// dataFolder / name, or nothing when the name could reach outside the data
// folder or is no usable folder name (empty, ".", "..", a path separator or a
// NUL in it, longer than a file name may be).
std::optional<std::filesystem::path> PageFolderPath(const std::filesystem::path& dataFolder, std::string_view name);

// PageFolderPath / "HTMLBuffer.htm".
std::optional<std::filesystem::path> PageFilePath(const std::filesystem::path& dataFolder, std::string_view name);

}  // namespace sb::web
