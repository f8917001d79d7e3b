/*
 * Builds a clip's page folder name from its record, and turns a name into a path under the data
 * folder. A name that could mean anything but one entry directly in that folder is refused.
 * PageFilePath adds the page file to that folder path.
 */
#include "web/page_folder.h"

#include "web/replace_all.h"

namespace sb::web {

std::string PageFolderName(const sb::store::ClipRecord& record) {
    std::string name = record.SourceWindow;
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos)
        name.clear();
    else
        name.resize(dash + 1);
    name += record.DateText;
    // The listed characters are removed, not replaced.
    for (std::string_view bad : {":", "?", "*", "/", "\\", "|", "<", ">", "\""}) ReplaceAll(name, bad, "");
    return name;
}

std::optional<std::filesystem::path> PageFolderPath(const std::filesystem::path& dataFolder, std::string_view name) {
    constexpr std::size_t kMaxFileName = 255;
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxFileName) return std::nullopt;
    // The explicit length 3 keeps the NUL in the set; the bare literal would end at it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
    return dataFolder / std::filesystem::path(std::string(name));
}

std::optional<std::filesystem::path> PageFilePath(const std::filesystem::path& dataFolder, std::string_view name) {
    auto folder = PageFolderPath(dataFolder, name);
    if (!folder) return std::nullopt;
    return *folder / kPageFileName;
}

}  // namespace sb::web
