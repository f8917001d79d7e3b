/*
 * Builds the paths of each view's index file and picture folder under the data folder. An index
 * path is a prefix plus "clip.inx", joined as plain strings.
 */
#include "index_paths.h"

namespace sb::store {

std::string IndexPrefixFor(const fs::path& dataFolder, ViewRole role, std::string_view categoryName) {
    const std::string df = dataFolder.string();
    switch (role) {
    case ViewRole::History:
        // Prefixes are joined as strings, not as path parts. History "D/" gives D/clip.inx and
        // trash "D/trush" gives D/trushclip.inx, matching HistoryIndexPath and TrashIndexPath.
        return df + "/";
    case ViewRole::Category:
        return df + "/data/" + std::string(categoryName);
    case ViewRole::Trash:
        return df + "/trush";
    case ViewRole::SearchResults:
        return df + "/search";
    }
    // Reached only for a value outside the enum, which falls back to the history prefix.
    return df + "/";
}

fs::path IndexPathFromPrefix(std::string_view indexPrefix) { return fs::path(std::string(indexPrefix) + "clip.inx"); }

fs::path HistoryIndexPath(const fs::path& dataFolder) { return dataFolder / "clip.inx"; }
fs::path TrashIndexPath(const fs::path& dataFolder) { return dataFolder / "trushclip.inx"; }
fs::path SearchIndexPath(const fs::path& dataFolder) { return dataFolder / "searchclip.inx"; }

bool IsSafeCategoryName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\0' || c == '\\') return false;
    // name + "clip.inx" can never be "." or "..", but a name of only dots is
    // still refused to keep the data folder's names plain.
    return name.find_first_not_of('.') != std::string_view::npos;
}

std::optional<fs::path> CategoryIndexPath(const fs::path& dataFolder, std::string_view categoryName) {
    // Checked first because the name goes into the path unchanged.
    if (!IsSafeCategoryName(categoryName)) return std::nullopt;
    return dataFolder / "data" / (std::string(categoryName) + "clip.inx");
}

std::string ImageFolderFor(const fs::path& dataFolder, ViewRole role) {
    return dataFolder.string() + (role == ViewRole::Trash ? "/Image/Trush/" : "/Image/");
}

}  // namespace sb::store
