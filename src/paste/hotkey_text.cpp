#include "paste/hotkey_text.h"

namespace sb::paste {

namespace {

// Prefix per modifier index. "ALT" in capitals for index 4 is how the list
// has always shown that combination; users' habits and screenshots rely on it.
constexpr std::array<const char*, 5> kModifierPrefixes = {
    "Ctrl + ", "Alt + ", "Ctrl + Alt + ", "Ctrl + Shift + ", "ALT + Shift + ",
};

}  // namespace

std::optional<std::int32_t> ItemHotkeyModifierValue(std::int32_t modifierIndex) {
    if (modifierIndex < 0 || modifierIndex >= static_cast<std::int32_t>(kItemHotkeyModifierValues.size()))
        return std::nullopt;
    return kItemHotkeyModifierValues[static_cast<std::size_t>(modifierIndex)];
}

std::optional<std::int32_t> ItemHotkeyVirtualKey(std::int32_t keyIndex) {
    if (keyIndex >= 0 && keyIndex <= 25) return keyIndex + 65;  // 'A'..'Z'
    if (keyIndex >= 26 && keyIndex <= 35) return keyIndex + 22;  // '0'..'9'
    return std::nullopt;
}

std::string ItemHotkeyText(const sb::store::ItemHotkey& entry) {
    const std::int32_t m = entry.ModifierIndex;
    if (m < 0 || m >= static_cast<std::int32_t>(kModifierPrefixes.size())) return {};
    // The virtual-key codes of letters and digits are their ASCII characters.
    const auto key = ItemHotkeyVirtualKey(entry.KeyIndex);
    if (!key) return {};
    std::string text = kModifierPrefixes[static_cast<std::size_t>(m)];
    text += static_cast<char>(*key);
    return text;
}

}  // namespace sb::paste
