#pragma once
// Where the index file and pictures of each view live in the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::store {

namespace fs = std::filesystem;

enum class ViewRole { History, Category, Trash, SearchResults };

// Index file prefix of a view; the index file is the prefix + "clip.inx".
// History: DataFolder + "/", category: DataFolder + "/data/" + name,
// trash: DataFolder + "/trush", search results: DataFolder + "/search".
std::string IndexPrefixFor(const fs::path& dataFolder, ViewRole role, std::string_view categoryName = {});
fs::path IndexPathFromPrefix(std::string_view indexPrefix);

fs::path HistoryIndexPath(const fs::path& dataFolder);
fs::path TrashIndexPath(const fs::path& dataFolder);
fs::path SearchIndexPath(const fs::path& dataFolder);

// A category name may come from a damaged or hostile rule file. It is used
// in a path only when name + "clip.inx" is a plain file name directly inside
// the "data" folder; otherwise there is no index path for it.
bool IsSafeCategoryName(std::string_view name);
std::optional<fs::path> CategoryIndexPath(const fs::path& dataFolder, std::string_view categoryName);

// Picture folder of a view: DataFolder + "/Image/Trush/" for the trash,
// DataFolder + "/Image/" for every other view (with the trailing separator).
std::string ImageFolderFor(const fs::path& dataFolder, ViewRole role);

// Names of the data folder's files.
inline constexpr const char* kBufferFile = "clipsave.buf";
inline constexpr const char* kOldBufferIndexFile = "clipsave.inx";
inline constexpr const char* kHistoryIndexFile = "clip.inx";
inline constexpr const char* kTrashIndexFile = "trushclip.inx";
inline constexpr const char* kSearchIndexFile = "searchclip.inx";
inline constexpr const char* kTreeFile = "List.dat";
inline constexpr const char* kCategoryNameFile = "CategoryName.dat";
inline constexpr const char* kKeywordFile = "keyword.dat";
inline constexpr const char* kTitleSetupFile = "TitleSetup.dat";
inline constexpr const char* kExtensionFile = "HFileExt.dat";
inline constexpr const char* kHotkeyFile = "Hotkey.dat";
inline constexpr const char* kOptionFile = "option.ini";

}  // namespace sb::store
