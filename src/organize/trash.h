#pragma once
// Clips leaving a view: Delete (into the trash), Empty Trash and Purge Clip
// History. Plain rules over the store; the window asks and shows.
#include "organize/category_lines.h"
#include "organize/clip_moves.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "store/index_paths.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sb::organize {

namespace fs = std::filesystem;

// --- Delete Selected Clips -----------------------------------------------------

struct DeleteResult {
    store::Status status;               // the first failure; the clips before it were moved
    std::vector<std::int64_t> deleted;  // record numbers moved to the trash, in order
    std::vector<int> clearedHotkeys;    // item hotkey entries whose hotkey was cleared
    int keptFiled = 0;                  // filed history clips left in place
};

// Moves records `positions` (in list order) of the view's index file into the
// trash: each record is appended to trushclip.inx, a picture clip's file is
// copied from the view's picture folder to Image/Trush (under a new number
// when the trash has a picture of that name; the record then names it), and
// the view's slot is marked deleted. The view's picture is removed last, and
// only when no other live record names it. Item hotkeys naming the moved
// records (the view lies at tree place `viewPlace`) are cleared in
// `hotkeys` (ModifierIndex and KeyIndex -1); the caller saves
// the table and unregisters them. The trash's records are durable before any
// slot is marked, so a crash leaves a clip in both places at worst, never in
// none. From the history a clip filed under a category the tree shows
// (`filed`) is never deleted (Purge Clip History removes those): such
// records stay and are counted in keptFiled.
// One pass over the index file whatever the number of positions.
DeleteResult MoveClipsToTrash(const store::DataFolder& data, const fs::path& viewIndex, NodePlace viewPlace,
                              const std::vector<std::int64_t>& positions, store::ItemHotkeyTable& hotkeys,
                              const FiledLines& filed);

// --- Restore from the Trash ------------------------------------------------------

struct RestoreResult {
    store::Status status;
    std::int64_t toHistory = 0;
    std::int64_t toCategories = 0;
    bool hotkeysChanged = false;
};

// Puts trash records `positions` back: into the category their record names
// when the tree still shows it, otherwise into the history as unfiled clips;
// pictures go back to Image/. Same order of writes as a drop (clip_moves.h).
RestoreResult RestoreFromTrash(const store::DataFolder& data, const std::vector<std::int64_t>& positions,
                               const store::CategoryNameList& names, const std::vector<std::string>& captions,
                               store::ItemHotkeyTable& hotkeys);

// --- Empty Trash ------------------------------------------------------------------

// What Empty Trash needs besides the Env: telling a symbolic link from what
// it names, and removing a folder once it is empty.
class FolderCleaner {
public:
    virtual ~FolderCleaner() = default;
    virtual bool IsLink(const fs::path& path) = 0;    // the path itself is a symbolic link
    virtual bool IsFolder(const fs::path& path) = 0;  // a real folder (not a link to one)
    virtual store::Status RemoveEmptyFolder(const fs::path& path) = 0;
};
FolderCleaner& PosixFolderCleaner();

struct EmptyTrashResult {
    store::Status status;  // the trash index could not be emptied
    int picturesRemoved = 0;
    int pageFoldersRemoved = 0;
    std::vector<std::string> skipped;  // names refused (outside the data folder, links)
};

// What Empty Trash would remove, for its question.
struct TrashCount {
    std::int64_t clips = 0;
    std::int64_t pictures = 0;
    std::int64_t pages = 0;
};
TrashCount CountTrash(const store::DataFolder& data);

// Removes the trashed clips' pictures (Image/Trush/<title>.BMP) and grabbed
// page folders (<data folder>/<page folder name>/, only when it holds
// HTMLBuffer.htm), then empties trushclip.inx. Slots marked deleted (clips
// that left the trash again) are skipped, and so is a page folder that a
// live record outside the trash still names. Nothing outside the data
// folder is touched: names that would reach out of it, the data folder's own
// folders and symbolic links are skipped, never followed.
EmptyTrashResult EmptyTrash(const store::DataFolder& data, FolderCleaner& cleaner);

// --- Purge Clip History --------------------------------------------------------------

struct PurgeResult {
    store::Status status;
    bool purged = false;       // false: the history was left as it was
    std::int64_t kept = 0;     // unfiled records kept, in their order
    std::int64_t removed = 0;  // filed records and deleted slots dropped
    // Old record number -> new one, -1 for a record dropped (filled when purged).
    std::vector<std::int64_t> newPositions;
};

// Records Purge would drop: live ones filed under a category the tree shows.
std::int64_t CountPurgeable(const store::DataFolder& data, const FiledLines& filed);

// Keeps in clip.inx only the unfiled records, in order: CategoryIndex -1 or
// -2, or a line that files nothing now (`filed`: its category was deleted,
// so the history holds the only copy). data/clip.bak holds a copy of the old history while it runs; the new
// history is written to a temporary file, synced and renamed over clip.inx,
// so a crash at any point leaves the old history or the new one whole.
// A leftover clip.bak from an earlier run is replaced.
PurgeResult PurgeHistory(const store::DataFolder& data, const FiledLines& filed);

fs::path PurgeBackupPath(const store::DataFolder& data);

}  // namespace sb::organize
