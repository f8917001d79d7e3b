#pragma once
// The organising commands as the main window runs them, without a window:
// what the random sequences of organize_model.h drive. Clips are written the
// way the capture writes them (a category's copy first, then the history),
// with raw content "clip#<id>" so that each record tells whose it is.
#include "store/ascii_case.h"
#include "store/category_tree.h"
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "web/page_folder.h"

#include "organize/category_commands.h"
#include "organize/category_lines.h"
#include "organize/clip_moves.h"
#include "organize/trash.h"
#include "paste/item_hotkey_entries.h"
#include "paste/item_manager.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sb::test::model {

// A live row of a view: its record number, the clip it holds and the item
// hotkey entry its record carries (-1 for none).
struct Row {
    std::int64_t pos = 0;
    int id = -1;
    int hotkey = -1;
};

struct View {
    store::ViewRole role = store::ViewRole::History;
    std::string categoryName;
    int categoryPlace = -1;
};

class Driver {
public:
    Driver(store::Env& env, std::filesystem::path root) : data_(env, std::move(root)) {}

    const store::DataFolder& data() const { return data_; }

    organize::CategorySet Load() const { return organize::LoadCategorySet(data_).value_or(organize::CategorySet{}); }

    void CaptureClip(int id, int kind, const std::string& category) {
        store::Env& env = data_.env();
        const std::string content = "clip#" + std::to_string(id);
        std::uint64_t at = 0;
        const auto buffer = data_.File(store::kBufferFile);
        if (!env.AppendBytes(buffer, content, &at)) return;
        store::ClipRecord r;
        r.Kind = kind;
        r.ContentOffset = static_cast<std::int32_t>(at);
        r.HtmlOffset = static_cast<std::int32_t>(at + content.size());
        r.Title = "clip " + std::to_string(id);
        r.DateText = "d" + std::to_string(id);
        r.SourceWindow = "Browser - page";
        r.CategoryIndex = kind == store::ckBitmap ? store::ciUnfiledImage : store::ciUnfiledText;
        if (kind == store::ckBitmap) {
            const store::NewImage image = data_.NextImage();
            r.Title = image.title;
            if (!env.ReplaceFileAtomically(image.path, "pic#" + std::to_string(id))) return;
        }
        if (kind == store::ckHtml) {
            const auto folder = web::PageFolderPath(data_.root(), web::PageFolderName(r));
            if (!env.CreateDirectories(*folder) ||
                !env.ReplaceFileAtomically(*folder / web::kPageFileName, "page#" + std::to_string(id)))
                return;
        }
        if (!category.empty()) {
            const organize::CategorySet t = Load();
            if (const auto index = data_.Category(category)) {
                r.CategoryIndex = store::CategoryNameNumber(t.names, category);
                if (!index->Append(r, store::Durability::Synced)) r.CategoryIndex = store::ciUnfiledText;
            }
        }
        (void)data_.History().Append(r, store::Durability::Synced);
    }

    bool NewCategory(const std::string& name, bool ok) {
        // Opening the dialog writes nothing; Cancel leaves everything as it was.
        if (!ok) return false;
        organize::CategorySet set = Load();
        return organize::AddCategory(data_, set, name, store::NewCategoryBlock()).ok();
    }

    bool RenameCategory(std::size_t k, const std::string& name) {
        organize::CategorySet set = Load();
        const store::LineList rule(set.table.begin() + static_cast<std::ptrdiff_t>(store::RuleBlockStart(k)),
                                   set.table.begin() + static_cast<std::ptrdiff_t>(store::RuleBlockStart(k + 1)));
        return organize::RenameCategory(data_, set, k, name, rule).ok();
    }

    // Returns the clips the command put back into the history.
    std::vector<int> DeleteCategory(std::size_t k) {
        organize::CategorySet set = Load();
        const std::int64_t before = data_.History().Count();
        store::ItemHotkeyTable hotkeys = hotkeys_;
        (void)paste::ForgetCategoryHotkeys(hotkeys, static_cast<std::uint32_t>(k));
        const std::size_t shown = set.captions.size();
        const organize::DeleteCategoryResult r = organize::DeleteCategory(data_, set, k);
        if (r.status || set.captions.size() != shown) {
            hotkeys_ = std::move(hotkeys);
            SaveHotkeys();
        }
        std::vector<int> back;
        data_.History().ForEach([&](std::int64_t i, const store::ClipRecord& r) {
            if (i >= before && !r.IsDeleted()) back.push_back(ClipOf(r));
        });
        return back;
    }

    organize::FiledLines Filed() const {
        const organize::CategorySet set = Load();
        return organize::FiledLines(set.names, set.captions);
    }

    // The index a view lists (the list finds it in any spelling).
    std::filesystem::path ListedIndex(const View& v) const {
        return data_.IndexOfPrefix(data_.IndexPrefix(v.role, v.categoryName)).path();
    }
    // The index the commands act on: the same file the list shows.
    std::filesystem::path CommandIndex(const View& v) const { return ListedIndex(v); }

    static organize::NodePlace PlaceOf(const View& v) {
        switch (v.role) {
        case store::ViewRole::History: return {0, 0};
        case store::ViewRole::Trash: return {1, 0};
        case store::ViewRole::SearchResults: return {2, 0};
        default: return {v.categoryPlace, 1};
        }
    }

    void Drop(const View& from, const std::vector<std::int64_t>& positions, const View& to) {
        const organize::CategorySet t = Load();
        organize::MoveRequest request;
        request.filed = organize::FiledLines(t.names, t.captions);
        request.sourceIndex = CommandIndex(from);
        request.positions = positions;
        request.sourcePlace = PlaceOf(from);
        request.target = PlaceOf(to);
        if (to.role == store::ViewRole::Trash) {
            request.targetIndex = data_.Trash().path();
        } else if (to.role == store::ViewRole::SearchResults) {
            request.targetIndex = data_.SearchResults().path();
        } else {
            request.targetIndex = data_.Category(to.categoryName)->path();
            if (const auto line = organize::CategoryLine(t.names, to.categoryName))
                request.categoryLine = static_cast<std::int32_t>(*line);
        }
        (void)organize::MoveClips(data_, request, hotkeys_);
        SaveHotkeys();
    }

    void DeleteRows(const View& from, const std::vector<std::int64_t>& positions) {
        (void)organize::MoveClipsToTrash(data_, CommandIndex(from), PlaceOf(from), positions, hotkeys_, Filed());
        SaveHotkeys();
    }
    void EmptyTrash() { (void)organize::EmptyTrash(data_, organize::PosixFolderCleaner()); }
    void Purge() {
        const organize::PurgeResult r = organize::PurgeHistory(data_, Filed());
        if (r.purged) {
            (void)paste::RenumberHistoryHotkeys(hotkeys_, r.newPositions);
            SaveHotkeys();
        }
    }

    bool CanRestore() const { return true; }
    // The category each trash row names when the tree shows it, else "".
    std::vector<std::string> RestoreHomes(const std::vector<std::int64_t>& positions) const {
        const organize::CategorySet set = Load();
        const organize::FiledLines filed(set.names, set.captions);
        std::vector<std::string> out;
        for (std::int64_t p : positions) {
            const auto r = data_.Trash().Read(p);
            out.push_back(r && filed.Files(r->CategoryIndex) ? set.names[static_cast<std::size_t>(r->CategoryIndex)]
                                                             : std::string());
        }
        return out;
    }
    void Restore(const std::vector<std::int64_t>& positions) {
        const organize::CategorySet set = Load();
        (void)organize::RestoreFromTrash(data_, positions, set.names, set.captions, hotkeys_);
        SaveHotkeys();
    }

    // OK on the Item Manager's hotkey page for row `pos` of a view shown at
    // tree place `place`, as the window applies it.
    paste::ItemHotkeyOutcome SetHotkey(const View& v, std::int64_t pos, bool ticked, int modifier, int key) {
        const store::ClipIndex index = data_.IndexOfPrefix(data_.IndexPrefix(v.role, v.categoryName));
        std::optional<store::ClipRecord> record = index.Read(pos);
        if (!record) return paste::ItemHotkeyOutcome::Unchanged;
        paste::ItemHotkeyRequest request;
        request.ticked = ticked;
        request.modifierIndex = modifier;
        request.keyIndex = key;
        const organize::NodePlace place = PlaceOf(v);
        request.nodeIndex = static_cast<std::uint32_t>(place.index);
        request.nodeLevel = static_cast<std::uint32_t>(place.level);
        request.recordNumber = static_cast<std::int32_t>(pos);
        const paste::ItemHotkeyChange change = paste::ApplyItemHotkey(hotkeys_, record->HotkeyIndex, request);
        if (change.outcome != paste::ItemHotkeyOutcome::Duplicate && change.outcome != paste::ItemHotkeyOutcome::Full &&
            change.outcome != paste::ItemHotkeyOutcome::Unchanged) {
            record->HotkeyIndex = change.newHotkeyIndex;
            SaveHotkeys();
        }
        (void)index.Rewrite(pos, *record);
        return change.outcome;
    }

    // Clear User Hotkey: every entry loses its hotkey, the clips stay.
    void ClearAllHotkeys() {
        for (store::ItemHotkey& e : hotkeys_) e.ModifierIndex = -1;
        SaveHotkeys();
    }

    // The entries as Hotkey.dat holds them.
    store::ItemHotkeyTable SavedHotkeys() const {
        return store::LoadItemHotkeys(data_.env(), data_.File(store::kHotkeyFile));
    }

    std::vector<std::string> TreeCategories() const { return Load().captions; }

    // The clip id a record's content names, or -1.
    int ClipOf(const store::ClipRecord& r) const {
        const auto bytes =
            data_.env().ReadAt(data_.File(store::kBufferFile), static_cast<std::uint64_t>(r.ContentOffset),
                               static_cast<std::uint64_t>(std::max<std::int64_t>(0, r.ContentLength())));
        if (!bytes || bytes->rfind("clip#", 0) != 0) return -1;
        return std::stoi(bytes->substr(5));
    }

    std::vector<Row> LiveRows(const View& v) const {
        std::vector<Row> out;
        store::ForEachRecord(data_.env(), ListedIndex(v), [&](std::int64_t i, const store::ClipRecord& r) {
            if (!r.IsDeleted()) out.push_back({i, ClipOf(r), r.HotkeyIndex});
        });
        return out;
    }

    // The record entry `e` names, when its view exists.
    std::optional<store::ClipRecord> RecordOfEntry(const store::ItemHotkey& e) const {
        const organize::CategorySet set = Load();
        std::optional<store::ClipIndex> index;
        if (e.NodeLevel == 0 && e.NodeIndex == 0)
            index = data_.History();
        else if (e.NodeLevel == 1 && e.NodeIndex < set.captions.size())
            index = data_.Category(set.captions[e.NodeIndex]);
        if (!index) return std::nullopt;
        return index->Read(e.RecordNumber);
    }

    // Every live record of the view has its picture and page, byte for byte.
    std::string CheckFiles(const View& v) const {
        std::string bad;
        store::Env& env = data_.env();
        store::ForEachRecord(env, ListedIndex(v), [&](std::int64_t i, const store::ClipRecord& r) {
            if (r.IsDeleted() || !bad.empty()) return;
            const std::string id = std::to_string(ClipOf(r));
            if (r.Kind == store::ckBitmap) {
                const auto path = data_.ImageOfTitle(v.role, r.Title);
                const auto bytes = path ? env.ReadWholeFile(*path) : std::nullopt;
                if (!bytes || *bytes != "pic#" + id)
                    bad = "row " + std::to_string(i) + " (#" + id + ") shows picture \"" +
                          (bytes ? *bytes : std::string("(missing)")) + "\" from " + r.Title;
            } else if (r.Kind == store::ckHtml) {
                const auto path = web::PageFilePath(data_.root(), web::PageFolderName(r));
                const auto bytes = path ? env.ReadWholeFile(*path) : std::nullopt;
                if (!bytes || *bytes != "page#" + id)
                    bad = "row " + std::to_string(i) + " (#" + id + ") has page \"" +
                          (bytes ? *bytes : std::string("(missing)")) + "\"";
            }
        });
        return bad;
    }

private:
    void SaveHotkeys() { (void)data_.SaveHotkeys(hotkeys_); }

    store::DataFolder data_;
    store::ItemHotkeyTable hotkeys_;
};

}  // namespace sb::test::model
