/*
 * Keeps item hotkey entries naming the right clip record as records move or go. An entry is
 * addressed by its table index, which is the clip's HotkeyIndex, and names a view by node index
 * and level plus a record number. Every helper checks that index against both the table size and
 * kMaxItemHotkeyIndex first. Clearing drops only the modifier and key, so an entry keeps its place
 * and the indices of the others never shift.
 */
#include "paste/item_hotkey_entries.h"

#include <algorithm>

namespace sb::paste {

bool IsItemHotkeyEntry(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex) {
    // Both limits apply: an index past kMaxItemHotkeyIndex is refused even when the table is
    // longer.
    return hotkeyIndex >= 0 && hotkeyIndex <= store::kMaxItemHotkeyIndex &&
           static_cast<std::size_t>(hotkeyIndex) < table.size();
}

bool PointItemHotkey(store::ItemHotkeyTable& table, std::int32_t hotkeyIndex, std::uint32_t nodeIndex,
                     std::uint32_t nodeLevel, std::int32_t recordNumber) {
    if (!IsItemHotkeyEntry(table, hotkeyIndex)) return false;
    store::ItemHotkey& e = table[static_cast<std::size_t>(hotkeyIndex)];
    // False when nothing changed, so the caller can skip saving the table.
    if (e.NodeIndex == nodeIndex && e.NodeLevel == nodeLevel && e.RecordNumber == recordNumber) return false;
    e.NodeIndex = nodeIndex;
    e.NodeLevel = nodeLevel;
    e.RecordNumber = recordNumber;
    return true;
}

bool ItemHotkeyNames(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex, std::uint32_t nodeIndex,
                     std::uint32_t nodeLevel, std::int64_t recordNumber) {
    if (!IsItemHotkeyEntry(table, hotkeyIndex)) return false;
    const store::ItemHotkey& e = table[static_cast<std::size_t>(hotkeyIndex)];
    return e.NodeIndex == nodeIndex && e.NodeLevel == nodeLevel && e.RecordNumber == recordNumber;
}

bool ClearItemHotkeyEntry(store::ItemHotkeyTable& table, std::int32_t hotkeyIndex) {
    if (!IsItemHotkeyEntry(table, hotkeyIndex)) return false;
    store::ItemHotkey& e = table[static_cast<std::size_t>(hotkeyIndex)];
    // Node, level and record number are left as they were; only the combination goes.
    const bool had = e.ModifierIndex >= 0;
    e.ModifierIndex = -1;
    e.KeyIndex = -1;
    return had;
}

bool RecordCarriesItemHotkey(const store::ClipRecord& record, std::int32_t hotkeyIndex) {
    return !record.IsDeleted() && record.HotkeyIndex == hotkeyIndex;
}

std::vector<std::int32_t> ForgetCategoryHotkeys(store::ItemHotkeyTable& table, std::uint32_t place) {
    std::vector<std::int32_t> cleared;
    for (std::size_t i = 0; i < table.size(); ++i) {
        store::ItemHotkey& e = table[i];
        // Only category entries (level 1) change. Example: deleting place 2 clears the entries at
        // node 2 that had a hotkey and moves those at node 3 to node 2. An entry at node 2 without
        // a hotkey keeps node 2 and is not returned.
        if (e.NodeLevel != 1) continue;
        if (e.NodeIndex == place) {
            if (ClearItemHotkeyEntry(table, static_cast<std::int32_t>(i)))
                cleared.push_back(static_cast<std::int32_t>(i));
        } else if (e.NodeIndex > place) {
            --e.NodeIndex;
        }
    }
    return cleared;
}

std::vector<std::int32_t> RenumberHistoryHotkeys(store::ItemHotkeyTable& table,
                                                 const std::vector<std::int64_t>& newPosition) {
    std::vector<std::int32_t> cleared;
    // Entries past kMaxItemHotkeyIndex are neither renumbered nor cleared.
    const auto last = std::min<std::size_t>(table.size(), store::kMaxItemHotkeyIndex + 1);
    for (std::size_t i = 0; i < last; ++i) {
        store::ItemHotkey& e = table[i];
        if (e.ModifierIndex < 0 || e.NodeLevel != 0 || e.NodeIndex != 0 || e.RecordNumber < 0) continue;
        const auto old = static_cast<std::size_t>(e.RecordNumber);
        // Example: with newPosition {0, -1, 1}, an entry naming record 2 moves to 1, one naming
        // record 1 is cleared, and one naming record 5, past the vector, is cleared too.
        const std::int64_t now = old < newPosition.size() ? newPosition[old] : -1;
        if (now >= 0) {
            e.RecordNumber = static_cast<std::int32_t>(now);
        } else if (ClearItemHotkeyEntry(table, static_cast<std::int32_t>(i))) {
            cleared.push_back(static_cast<std::int32_t>(i));
        }
    }
    return cleared;
}

}  // namespace sb::paste
