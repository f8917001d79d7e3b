#pragma once
// The data folder: every path the program uses inside it, and store objects
// bound to its Env. Index paths follow index_paths.h, so a view's index
// prefix and its ClipIndex name the same file; the named data files (buffer,
// rule files, hotkeys, options) are found without regard to case.
#include "clip_buffer.h"
#include "clip_index_file.h"
#include "env.h"
#include "hotkey_file.h"
#include "image_files.h"
#include "index_paths.h"
#include "ini_file.h"
#include "line_list.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

// One index file bound to an Env: a small value, cheap to copy. Each call
// opens and closes the file (see clip_index_file.h for the contracts).
class ClipIndex {
public:
    ClipIndex(Env& env, fs::path path) : env_(&env), path_(std::move(path)) {}

    const fs::path& path() const { return path_; }
    Env& env() const { return *env_; }

    std::int64_t Count() const { return CountRecords(*env_, path_); }
    std::optional<ClipRecord> Read(std::int64_t i) const { return ReadRecord(*env_, path_, i); }
    std::optional<std::vector<ClipRecord>> ReadAll() const { return ReadAllRecords(*env_, path_); }
    bool ForEach(const std::function<void(std::int64_t, const ClipRecord&)>& visit) const {
        return ForEachRecord(*env_, path_, visit);
    }
    Status Append(const ClipRecord& record, Durability durability = Durability::Buffered) const {
        return AppendRecord(*env_, path_, record, durability);
    }
    Status Rewrite(std::int64_t i, const ClipRecord& record, Durability durability = Durability::Buffered) const {
        return RewriteRecord(*env_, path_, i, record, durability);
    }
    Status MarkDeleted(std::int64_t i) const { return store::MarkDeleted(*env_, path_, i); }
    Status CreateEmpty() const { return CreateEmptyIndex(*env_, path_); }

private:
    Env* env_;
    fs::path path_;
};

// A captured clip made durable: the buffer's new bytes are synced first, then
// the record is appended and synced. So a record that survives a power cut
// never points at buffer bytes that did not. On success the clip is on disk.
Status AppendClipDurably(ClipBuffer& buffer, const ClipIndex& index, const ClipRecord& record);

// The same for an edit: the new blocks are synced, then record i is
// rewritten to point at them and synced.
Status RewriteClipDurably(ClipBuffer& buffer, const ClipIndex& index, std::int64_t i, const ClipRecord& record);

// Where the next picture of a view goes: "Image<n>.BMP" with the smallest free n.
struct NewImage {
    std::int64_t number = 0;
    std::string title;  // "Image<n>", the record's title
    fs::path path;
};

class DataFolder {
public:
    DataFolder(Env& env, fs::path root) : env_(&env), root_(std::move(root)) {}

    Env& env() const { return *env_; }
    const fs::path& root() const { return root_; }

    // A named file of the folder ("clipsave.buf", "List.dat", ...): the
    // existing entry in any spelling, else root / name.
    fs::path File(std::string_view name) const { return env_->ResolveCaseInsensitive(root_, name); }

    // --- clip indexes -----------------------------------------------------------
    std::string IndexPrefix(ViewRole role, std::string_view categoryName = {}) const {
        return IndexPrefixFor(root_, role, categoryName);
    }
    // Index files too are found in any spelling ("Clip.inx" from a folder
    // copied off another system), before reading and before creating: an
    // index is never made anew beside one spelled otherwise.
    ClipIndex IndexOfPrefix(std::string_view indexPrefix) const;
    ClipIndex History() const { return {*env_, File(kHistoryIndexFile)}; }
    ClipIndex Trash() const { return {*env_, File(kTrashIndexFile)}; }
    ClipIndex SearchResults() const { return {*env_, File(kSearchIndexFile)}; }
    // None for a name that is not a plain file name (see IsSafeCategoryName).
    std::optional<ClipIndex> Category(std::string_view name) const;

    // --- content ----------------------------------------------------------------
    ClipBuffer Buffer() const { return ClipBuffer(*env_, File(kBufferFile)); }
    fs::path CategoryFolder() const { return root_ / "data"; }
    // "Image" for every view but the trash, "Image/Trush" for the trash.
    fs::path ImageFolder(ViewRole role) const {
        return role == ViewRole::Trash ? root_ / "Image" / "Trush" : root_ / "Image";
    }
    // The number is free in "Image" and "Image/Trush" alike and named by no
    // picture record of any index, so that a picture never takes the name of
    // one a row still shows (or that a move between the two folders carries).
    NewImage NextImage(ViewRole role = ViewRole::History) const;
    // Every index file: history, trash, search results and each category's
    // ("data/*clip.inx", whether or not the tree shows it).
    std::vector<fs::path> IndexFiles() const;
    std::optional<fs::path> ImageOfTitle(ViewRole role, const std::string& title) const {
        return ImagePathForTitle(*env_, ImageFolder(role), title);
    }

    // --- whole files ------------------------------------------------------------
    // `damaged` as for LoadLineList (a file far too large to be a rule file).
    std::optional<LineList> LoadList(std::string_view name, Status* damaged = nullptr) const {
        return LoadLineList(*env_, File(name), damaged);
    }
    Status SaveList(std::string_view name, const LineList& lines) const {
        return SaveLineList(*env_, File(name), lines);
    }
    ItemHotkeyTable LoadHotkeys(Status* status = nullptr, Status* damaged = nullptr) const {
        return LoadItemHotkeys(*env_, File(kHotkeyFile), status, damaged);
    }
    Status SaveHotkeys(const ItemHotkeyTable& table) const { return SaveItemHotkeys(*env_, File(kHotkeyFile), table); }
    IniFile Options() const { return IniFile(*env_, root_ / kOptionFile); }

    // Creates the root, "data", "Image" and "Image/Trush" folders (existing
    // ones are fine).
    Status CreateFolders() const;
    // Refuses "data", "Image" and "Image/Trush" when one of them is a
    // symbolic link (or not a folder): clips would be kept outside the
    // data folder. Missing folders are fine (they are created).
    Status CheckFolders() const;

private:
    Env* env_;
    fs::path root_;
};

}  // namespace sb::store
