#pragma once
// Which clip an item hotkey entry names, and keeping that true while clips
// move, leave a view or are numbered anew. An entry names one clip in one
// view: the history (top-level node 0) or a category (a child of it). Copies
// of a record in the trash or the search results never re-point it.
#include "store/clip_record.h"
#include "store/hotkey_file.h"

#include <cstdint>
#include <vector>

namespace sb::paste {

// The first item hotkey's number; entry i of the table is number i + 4.
inline constexpr int kFirstItemHotkey = 4;
inline constexpr int ItemHotkeyNumber(std::int32_t entry) { return kFirstItemHotkey + entry; }

// A HotkeyIndex that names an entry of the table (0 to 108 and present).
bool IsItemHotkeyEntry(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex);

// Points entry `hotkeyIndex` at a record of a view; false when the index
// names no entry or the entry already pointed there.
bool PointItemHotkey(store::ItemHotkeyTable& table, std::int32_t hotkeyIndex, std::uint32_t nodeIndex,
                     std::uint32_t nodeLevel, std::int32_t recordNumber);

// Whether entry `hotkeyIndex` names record `recordNumber` of the view at
// tree place (nodeIndex, nodeLevel). Only that record takes the entry along
// when it moves or is deleted: other copies of the clip carry the same
// HotkeyIndex (search results, the trash) but are not the one it pastes.
bool ItemHotkeyNames(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex, std::uint32_t nodeIndex,
                     std::uint32_t nodeLevel, std::int64_t recordNumber);

// Takes the hotkey off entry `hotkeyIndex` (modifier and key -1); true when
// it had one, so that its number is to be unregistered.
bool ClearItemHotkeyEntry(store::ItemHotkeyTable& table, std::int32_t hotkeyIndex);

// Whether `record` is the clip entry `hotkeyIndex` was given to: not
// deleted, and still carrying that entry.
bool RecordCarriesItemHotkey(const store::ClipRecord& record, std::int32_t hotkeyIndex);

// Before category `place` (its place among the categories) is deleted:
// entries naming its clips lose their hotkey, and entries naming a later
// category follow it up one place. Returns the entries cleared (to
// unregister).
std::vector<std::int32_t> ForgetCategoryHotkeys(store::ItemHotkeyTable& table, std::uint32_t place);

// After the history was rewritten without some records: `newPosition[r]`
// is the new number of old record r, -1 when it was removed. Entries naming
// a history record follow it; entries whose record was removed lose their
// hotkey. Returns the entries cleared (to unregister).
std::vector<std::int32_t> RenumberHistoryHotkeys(store::ItemHotkeyTable& table,
                                                 const std::vector<std::int64_t>& newPosition);

}  // namespace sb::paste
