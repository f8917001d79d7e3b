/*
 * Decides whether list rows may be dropped on a tree node, and moves or copies clip records from
 * one index file to another. MoveClips reads the whole source index once and filters the requested
 * positions through ChooseLiveRows. For each chosen record it carries the picture, sets the
 * category line, appends the record to the target and re-points or clears its hotkey entry. It
 * then syncs the target, marks the source slots deleted, syncs the source and only then hands the
 * old pictures to RemoveMovedPictures. A target of the search results is a copy, so it stops after
 * the target sync.
 */
#include "organize/clip_moves.h"

#include "organize/clip_files.h"
#include "paste/item_hotkey_entries.h"

#include <string>
#include <unordered_set>

namespace sb::organize {

using store::Status;

bool DropAccepted(const DropCheck& c) {
    if (!c.target || c.target->isHistory()) return false;
    if (*c.target == c.source) return false;
    if (c.clipOnShow) {
        if (*c.target == c.shownFrom) return false;
        // shownCategoryIndex starts at -2, so only a filed clip on show from the history (index 0
        // or more) is held back here, and even that one may still go to the trash.
        if (c.shownFrom.isHistory() && c.shownCategoryIndex >= 0 && !c.target->isTrash()) return false;
    }
    return true;
}

store::ViewRole RoleOf(const NodePlace& place) {
    // Level is tested first, so any level-1 node is a category whatever else it answers. Anything
    // that is not trash or the search results falls through to History.
    if (place.level == 1) return store::ViewRole::Category;
    if (place.isTrash()) return store::ViewRole::Trash;
    if (place.isSearchResults()) return store::ViewRole::SearchResults;
    return store::ViewRole::History;
}

std::vector<std::int64_t> ChooseLiveRows(const std::vector<store::ClipRecord>& records,
                                         const std::vector<std::int64_t>& positions,
                                         const std::function<bool(const store::ClipRecord&)>& stays, int* kept) {
    std::vector<std::int64_t> chosen;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t pos : positions) {
        // Skips positions outside the records and repeats: positions {3, 3, 9, -1} over 5 records
        // look only at 3, once.
        if (pos < 0 || pos >= static_cast<std::int64_t>(records.size()) || !seen.insert(pos).second) continue;
        const store::ClipRecord& r = records[static_cast<std::size_t>(pos)];
        if (r.IsDeleted()) continue;
        if (stays(r)) {
            // Adds to *kept without resetting it, so the caller starts the count; MoveClips passes
            // keptFiled, which begins at 0.
            ++*kept;
            continue;
        }
        chosen.push_back(pos);
    }
    return chosen;
}

MoveResult MoveClips(const store::DataFolder& data, const MoveRequest& request, store::ItemHotkeyTable& hotkeys) {
    MoveResult result;
    store::Env& env = data.env();
    const auto records = store::ReadAllRecords(env, request.sourceIndex);
    if (!records) {
        result.status = Status::Error("Cannot read \"" + request.sourceIndex.string() + "\".");
        return result;
    }
    // Into the search results nothing leaves the source: no slot is marked, no old picture is
    // removed and no hotkey is re-pointed.
    const bool copy = request.target.isSearchResults();
    const store::ViewRole from = RoleOf(request.sourcePlace);
    const store::ViewRole to = RoleOf(request.target);
    // Taken before any append, so the directory is synced below only when this move created the
    // target index.
    const bool targetExisted = env.FileExists(request.targetIndex);

    const std::vector<std::int64_t> chosen =
        ChooseLiveRows(*records, request.positions,
                       [&](const store::ClipRecord& r) {
                           // Stays put only when it comes from the history, its category line is
                           // one the tree files, and the target is not the trash.
                           return request.sourcePlace.isHistory() && request.filed.Files(r.CategoryIndex) &&
                                  !request.target.isTrash();
                       },
                       &result.keptFiled);
    // Pictures other live records name stay where they are.
    const std::unordered_set<std::int64_t> chosenSet(chosen.begin(), chosen.end());
    // Built at most once, on the first carried picture of a move, and never for a copy.
    std::optional<NamedFiles> named;

    std::vector<std::int64_t> appended;
    std::vector<std::optional<fs::path>> oldPictures;
    for (std::int64_t pos : chosen) {
        // A copy, so changing its category does not touch the records read from the source.
        // oldTitle keeps the title as read, for the picture check below.
        store::ClipRecord r = (*records)[static_cast<std::size_t>(pos)];
        const std::string oldTitle = r.Title;
        const CarriedPicture carried = CarryPicture(data, r, from, to);
        if (!carried.status) {
            result.status = carried.status;
            // Stops at the first failure: the records already appended are still synced and marked
            // below, and the rest stay in the source.
            break;
        }
        if (request.categoryLine) {
            r.CategoryIndex = *request.categoryLine;
        } else if (request.target.isHistory()) {
            // Into the history without a category line, a record becomes unfiled: picture clips
            // get ciUnfiledImage, all other kinds ciUnfiledText.
            r.CategoryIndex = r.Kind == store::ckBitmap ? store::ciUnfiledImage : store::ciUnfiledText;
        }
        if (Status s = store::AppendRecord(env, request.targetIndex, r); !s) {
            result.status = s;
            break;
        }
        appended.push_back(pos);
        std::optional<fs::path> old;
        if (carried.source && !copy) {
            if (!named) named = FilesNamedByLiveRecords(data, request.sourceIndex, &chosenSet);
            if (!named->NamesPicture(from, oldTitle)) old = carried.source;
        }
        // oldPictures keeps step with appended, entry i for appended[i], so a prefix of it matches
        // the prefix of appended that gets marked.
        oldPictures.push_back(old);
        // The hotkey follows the record it names to the record just appended;
        // a copy in the search results is no new home, and the trash keeps no
        // hotkeys. Other copies of the clip carry the entry's number too, but
        // moving one of them leaves the entry alone.
        const std::int32_t h = r.HotkeyIndex;
        const bool named = paste::ItemHotkeyNames(hotkeys, h, static_cast<std::uint32_t>(request.sourcePlace.index),
                                                  static_cast<std::uint32_t>(request.sourcePlace.level), pos);
        if (!named) {
            // Not this record's entry.
        } else if (request.target.isTrash()) {
            if (paste::ClearItemHotkeyEntry(hotkeys, h)) {
                result.clearedHotkeys.push_back(h);
                result.hotkeysChanged = true;
            }
        } else if (!copy) {
            // The record just appended is the last one: a target that held 10 records holds 11
            // now, and the entry points at number 10.
            const std::int64_t at = store::CountRecords(env, request.targetIndex) - 1;
            if (paste::PointItemHotkey(hotkeys, h, static_cast<std::uint32_t>(request.target.index),
                                       static_cast<std::uint32_t>(request.target.level), static_cast<std::int32_t>(at)))
                result.hotkeysChanged = true;
        }
    }
    // Nothing in the source is marked until the appended records are synced.
    if (!appended.empty()) {
        Status s = env.SyncFile(request.targetIndex);
        // A newly created index file also needs its directory synced for its name to last.
        if (s && !targetExisted) s = env.SyncDir(request.targetIndex.parent_path());
        if (!s) {
            result.status = s;
            return result;  // not durable in the target: the sources stay
        }
    }
    if (copy) {
        result.moved = appended;
        return result;
    }
    for (std::int64_t pos : appended) {
        if (Status s = store::MarkDeleted(env, request.sourceIndex, pos); !s) {
            // Keeps the first error: a failure already recorded in the append loop is not
            // overwritten. Marking stops here too, so moved stays a prefix of appended.
            if (result.status) result.status = s;
            break;
        }
        result.moved.push_back(pos);
    }
    if (!result.moved.empty()) {
        if (Status s = env.SyncFile(request.sourceIndex); !s) {
            if (result.status) result.status = s;
            return result;  // the marks may not last: the pictures stay
        }
    }
    // Only the pictures of records actually marked deleted are removed.
    RemoveMovedPictures(env, oldPictures, result.moved.size());
    return result;
}

void RemoveMovedPictures(store::Env& env, const std::vector<std::optional<fs::path>>& pictures, std::size_t count) {
    // A path is handled once even when several moved clips name it; a path that no longer exists
    // is skipped. After each removal the picture's directory is synced.
    std::unordered_set<std::string> done;
    for (std::size_t i = 0; i < count && i < pictures.size(); ++i) {
        const auto& p = pictures[i];
        if (!p || !done.insert(p->string()).second || !env.FileExists(*p)) continue;
        // A picture that cannot be removed is only left over, never lost.
        if (env.RemoveFile(*p)) (void)env.SyncDir(p->parent_path());
    }
}

}  // namespace sb::organize
