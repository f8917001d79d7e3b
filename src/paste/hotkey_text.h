#pragma once
// Item hotkeys as the user sees them ("Ctrl + Alt + K") and as they are
// registered (modifier value and virtual-key code).
#include "store/hotkey_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sb::paste {

// Modifier values: the sum of these for the keys held.
inline constexpr std::int32_t kModAlt = 1;
inline constexpr std::int32_t kModControl = 2;
inline constexpr std::int32_t kModShift = 4;

// Modifier index (the choice in the Item Manager) -> modifier value registered:
// "Ctrl", "Alt", "Ctrl + Alt", "Ctrl + Shift", "Alt + Shift".
inline constexpr std::array<std::int32_t, 5> kItemHotkeyModifierValues = {
    kModControl,
    kModAlt,
    kModControl | kModAlt,
    kModControl | kModShift,
    kModAlt | kModShift,
};

// Key index 0-25 are the letters A-Z, 26-35 the digits 0-9.
inline constexpr std::int32_t kItemHotkeyKeyCount = 36;

// Modifier value registered for a modifier index; nullopt for -1 (no hotkey)
// and any other index outside the table.
std::optional<std::int32_t> ItemHotkeyModifierValue(std::int32_t modifierIndex);

// Virtual-key code of a key index ('A'-'Z' = 65-90, '0'-'9' = 48-57);
// nullopt for -1 and any other index outside 0-35.
std::optional<std::int32_t> ItemHotkeyVirtualKey(std::int32_t keyIndex);

// The text of the clip list's "HotKey" column for one entry, for example
// "Ctrl + Alt + K". Empty when the entry has no hotkey (modifier index -1)
// or holds an index that no combination stands for.
std::string ItemHotkeyText(const sb::store::ItemHotkey& entry);

}  // namespace sb::paste
