#pragma once
// The rules behind the Item Manager: the line chooser's entries, the rule
// chooser's entries, a new title rule, and giving a clip an item hotkey or
// taking it away (with the refusal of a combination another clip has).
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb::paste {

inline constexpr const char* kDuplicateHotkeyText = "This Hotkey had been used,please select another!";
inline constexpr const char* kNewRuleEntry = "New Ruler";
inline constexpr const char* kHotkeyTableFullText =
    "No more item hotkeys can be given: all 109 places of the hotkey table are used. Take the hotkey off a clip "
    "first (Clear User Hotkey clears them all).";

// "The <k>th Line: <line k>" for k = 0 .. n / step, where n is the number of
// lines and step 3 when n > 50, else 1; each line trimmed of blanks and
// control characters, a number past the last line with an empty text.
std::vector<std::string> LineChoices(const std::vector<std::string>& lines);

// "Ruler1" .. "RulerN" for the rules of the table (three texts each).
std::vector<std::string> RuleChoices(const store::TitleRuleTable& table);

// A rule's line-number text as the viewer shows it ("The 3th Line"), or
// nullopt for a fixed title (-1) or a text that is no number.
std::optional<int> RuleLineNumber(const store::TitleRuleTable& table, std::size_t rule);

// Appends a rule: the first-line text, then the line number and an empty
// text, or "-1" and the fixed title when `lineNumber` is empty.
void AppendTitleRule(store::TitleRuleTable& table, const std::string& firstLine, std::optional<int> lineNumber,
                     const std::string& fixedTitle);

// Removes rule `rule` (0-based); false when there is no such rule.
bool DeleteTitleRule(store::TitleRuleTable& table, std::size_t rule);

// Whether a clip's HotkeyIndex points at an entry that has a hotkey.
bool HasItemHotkey(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex);

// What OK on the "Item Hot Key" page asks for.
struct ItemHotkeyRequest {
    bool ticked = false;
    std::int32_t modifierIndex = -1;
    std::int32_t keyIndex = -1;
    std::uint32_t nodeIndex = 0;
    std::uint32_t nodeLevel = 0;
    std::int32_t recordNumber = -1;
};

enum class ItemHotkeyOutcome {
    Unchanged,  // unticked on a clip without a hotkey
    Duplicate,  // another entry has the combination: refused, nothing changed
    Set,        // the entry at newHotkeyIndex holds the combination
    Cleared,    // the clip's entry lost its hotkey
    Full,       // a new entry would lie past 108, where no clip can name it: refused
};

struct ItemHotkeyChange {
    ItemHotkeyOutcome outcome = ItemHotkeyOutcome::Unchanged;
    std::optional<int> unregister;  // hotkey number to unregister before registering again
    std::int32_t newHotkeyIndex = -1;  // the clip's HotkeyIndex afterwards
};

// Applies the request to the table. Entries are never removed: a clip that
// had an entry keeps its place, a new one is appended.
ItemHotkeyChange ApplyItemHotkey(store::ItemHotkeyTable& table, std::int32_t clipHotkeyIndex,
                                 const ItemHotkeyRequest& request);

}  // namespace sb::paste
