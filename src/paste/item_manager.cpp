/*
 * Implements the Item Manager's rules on two tables: the title-rule table, a flat list of three
 * texts per rule (first line, line number, fixed title), and the item hotkey table. Rule k always
 * sits at texts 3k to 3k+2, which the choice list, line-number lookup, appending and deleting all
 * rely on. ApplyItemHotkey decides, for one clip's HotkeyIndex, whether a request clears its
 * entry, is refused as a duplicate or for a full table, rewrites the entry in place or appends a
 * new one.
 */
#include "paste/item_manager.h"

#include "store/text_fit.h"

namespace sb::paste {

std::vector<std::string> LineChoices(const std::vector<std::string>& lines) {
    const std::size_t n = lines.size();
    // Entry k shows lines[k]. With n = 3 and step 1 there are four entries, and the last (k = 3)
    // has an empty text; with n = 60 and step 3 there are 21 entries, k = 0 to 20.
    const std::size_t step = n > 50 ? 3 : 1;
    std::vector<std::string> out;
    for (std::size_t k = 0; k <= n / step; ++k) {
        const std::string line = k < n ? store::TrimControl(lines[k]) : std::string();
        out.push_back("The " + std::to_string(k) + "th Line: " + line);
    }
    return out;
}

std::vector<std::string> RuleChoices(const store::TitleRuleTable& table) {
    std::vector<std::string> out;
    // Texts that do not make a whole rule get no entry: 7 texts give Ruler1 and Ruler2.
    for (std::size_t i = 1; i <= table.size() / 3; ++i) out.push_back("Ruler" + std::to_string(i));
    return out;
}

std::optional<int> RuleLineNumber(const store::TitleRuleTable& table, std::size_t rule) {
    // The line-number text sits at 3*rule + 1; a fixed title stores "-1", which the negative check
    // turns into nullopt.
    if (3 * rule + 1 >= table.size()) return std::nullopt;
    const auto n = store::ParseDecimal(table[3 * rule + 1]);
    if (!n || *n < 0) return std::nullopt;
    return *n;
}

void AppendTitleRule(store::TitleRuleTable& table, const std::string& firstLine, std::optional<int> lineNumber,
                     const std::string& fixedTitle) {
    table.push_back(firstLine);
    if (lineNumber) {
        table.push_back(std::to_string(*lineNumber));
        // Both forms append exactly three texts, so later rules stay on multiples of three.
        table.push_back({});
    } else {
        table.push_back("-1");
        table.push_back(fixedTitle);
    }
}

bool DeleteTitleRule(store::TitleRuleTable& table, std::size_t rule) {
    // The rule's third text must exist, so a trailing part-rule cannot be deleted.
    if (3 * rule + 2 >= table.size()) return false;
    const auto at = table.begin() + static_cast<std::ptrdiff_t>(3 * rule);
    table.erase(at, at + 3);
    return true;
}

// True only for an index inside both limits whose entry's modifier index is not -1.
bool HasItemHotkey(const store::ItemHotkeyTable& table, std::int32_t hotkeyIndex) {
    return hotkeyIndex >= 0 && hotkeyIndex <= store::kMaxItemHotkeyIndex &&
           static_cast<std::size_t>(hotkeyIndex) < table.size() && table[hotkeyIndex].ModifierIndex != -1;
}

ItemHotkeyChange ApplyItemHotkey(store::ItemHotkeyTable& table, std::int32_t clipHotkeyIndex,
                                 const ItemHotkeyRequest& request) {
    // The clip already owns an entry, with or without a combination; a set request rewrites it in
    // place.
    const bool ownEntry = clipHotkeyIndex >= 0 && clipHotkeyIndex <= store::kMaxItemHotkeyIndex &&
                          static_cast<std::size_t>(clipHotkeyIndex) < table.size();
    ItemHotkeyChange change;
    change.newHotkeyIndex = clipHotkeyIndex;
    if (!request.ticked) {
        if (!HasItemHotkey(table, clipHotkeyIndex)) return change;
        change.unregister = clipHotkeyIndex + 4;
        // Reset to node 0, level 0, record -1, key -1, modifier -1; the entry stays so that no
        // other clip's index shifts.
        table[clipHotkeyIndex] = store::ItemHotkey{0, 0, -1, -1, -1};
        change.outcome = ItemHotkeyOutcome::Cleared;
        change.newHotkeyIndex = -1;
        return change;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The clip's own entry is skipped, so saving its present combination again is no
        // duplicate.
        if (ownEntry && i == static_cast<std::size_t>(clipHotkeyIndex)) continue;
        if (table[i].KeyIndex == request.keyIndex && table[i].ModifierIndex == request.modifierIndex) {
            change.outcome = ItemHotkeyOutcome::Duplicate;
            return change;
        }
    }
    const store::ItemHotkey entry{request.nodeIndex, request.nodeLevel, request.recordNumber, request.keyIndex,
                                  request.modifierIndex};
    if (ownEntry) {
        // The old number is unregistered even when the entry had no combination; the caller
        // registers the table again afterwards.
        change.unregister = clipHotkeyIndex + 4;
        table[clipHotkeyIndex] = entry;
    } else if (table.size() > static_cast<std::size_t>(store::kMaxItemHotkeyIndex)) {
        change.outcome = ItemHotkeyOutcome::Full;
        return change;
    } else {
        table.push_back(entry);
        change.newHotkeyIndex = static_cast<std::int32_t>(table.size()) - 1;
    }
    change.outcome = ItemHotkeyOutcome::Set;
    return change;
}

}  // namespace sb::paste
