#include "organize/clip_moves.h"

#include "paste/item_hotkey_entries.h"

#include <unordered_set>

namespace sb::organize {

using store::Status;

bool DropAccepted(const DropCheck& c) {
    if (!c.target || c.target->isHistory()) return false;
    if (*c.target == c.source) return false;
    if (c.clipOnShow) {
        if (*c.target == c.shownFrom) return false;
        if (c.shownFrom.isHistory() && c.shownCategoryIndex >= 0 && !c.target->isTrash()) return false;
    }
    return true;
}

MoveResult MoveClips(const store::DataFolder& data, const MoveRequest& request, store::ItemHotkeyTable& hotkeys) {
    MoveResult result;
    store::Env& env = data.env();
    const auto records = store::ReadAllRecords(env, request.sourceIndex);
    if (!records) {
        result.status = Status::Error("Cannot read \"" + request.sourceIndex.string() + "\".");
        return result;
    }
    const bool copy = request.target.isSearchResults();
    const bool targetExisted = env.FileExists(request.targetIndex);
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> appended;
    for (std::int64_t pos : request.positions) {
        if (pos < 0 || pos >= static_cast<std::int64_t>(records->size()) || !seen.insert(pos).second) continue;
        store::ClipRecord r = (*records)[static_cast<std::size_t>(pos)];
        if (r.IsDeleted()) continue;
        if (request.sourcePlace.isHistory() && r.IsFiled() && !request.target.isTrash()) {
            ++result.keptFiled;
            continue;
        }
        if (request.categoryLine) r.CategoryIndex = *request.categoryLine;
        if (Status s = store::AppendRecord(env, request.targetIndex, r); !s) {
            result.status = s;
            break;
        }
        appended.push_back(pos);
        // The hotkey follows its clip to the record just appended; a copy in
        // the search results is no new home, and the trash keeps no hotkeys.
        const std::int32_t h = r.HotkeyIndex;
        if (request.target.isTrash()) {
            if (paste::ClearItemHotkeyEntry(hotkeys, h)) {
                result.clearedHotkeys.push_back(h);
                result.hotkeysChanged = true;
            }
        } else if (!copy) {
            const std::int64_t at = store::CountRecords(env, request.targetIndex) - 1;
            if (paste::PointItemHotkey(hotkeys, h, static_cast<std::uint32_t>(request.target.index),
                                       static_cast<std::uint32_t>(request.target.level), static_cast<std::int32_t>(at)))
                result.hotkeysChanged = true;
        }
    }
    if (!appended.empty()) {
        Status s = env.SyncFile(request.targetIndex);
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
            if (result.status) result.status = s;
            break;
        }
        result.moved.push_back(pos);
    }
    if (!result.moved.empty()) {
        if (Status s = env.SyncFile(request.sourceIndex); !s && result.status) result.status = s;
    }
    return result;
}

}  // namespace sb::organize
