#pragma once
// Who owns a picture or a page folder: every live record that names it. A
// picture ("Image/<title>.BMP", "Image/Trush/<title>.BMP" in the trash) or a
// grabbed page folder is removed, or moved out of its folder, only when no
// other live record of any index names it; a copy of a clip in another view
// (a search result, the history's copy of a filed clip) keeps it alive.
#include "store/data_folder.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

namespace sb::organize {

namespace fs = std::filesystem;

// What identifies a clip in any index: a move or a copy keeps these fields.
std::string ClipKey(const store::ClipRecord& record);
// Keys of the live records of one index.
std::unordered_set<std::string> LiveClipKeys(store::Env& env, const fs::path& index);

// Files named by the live records of every index but the ones left out.
class NamedFiles {
public:
    bool NamesPicture(store::ViewRole role, const std::string& title) const;
    bool NamesPage(const std::string& pageFolderName) const;

    void Add(store::ViewRole role, const store::ClipRecord& record);

private:
    std::unordered_set<std::string> pictures_;  // "<folder>/<title>", lowered
    std::unordered_set<std::string> pages_;     // page folder names, lowered
};

// Reads every index of the data folder. Records of `leftOut` are skipped:
// all of them when `positions` is null, else those at the given numbers.
NamedFiles FilesNamedByLiveRecords(const store::DataFolder& data, const fs::path& leftOut,
                                   const std::unordered_set<std::int64_t>* positions);

// The picture folder a view's records name.
store::ViewRole PictureRole(store::ViewRole role);

// Copies the picture of a clip going from view `from` to view `to` into the
// target's picture folder when the two differ: under its own name when that
// is free there, otherwise under a new number, and `record.Title` then
// names it. `source` is the picture to remove once the clip's move is
// durable (nothing when there is none to move). A clip whose picture is
// missing moves without one.
struct CarriedPicture {
    store::Status status;
    std::optional<fs::path> source;
};
CarriedPicture CarryPicture(const store::DataFolder& data, store::ClipRecord& record, store::ViewRole from,
                            store::ViewRole to);

}  // namespace sb::organize
