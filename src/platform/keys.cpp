/*
 * Translates between virtual key codes from 1 to 255 and their readable names, and between
 * KeyCombo values and their text or stored integers. KeyName and VirtualKeyNamed look through the
 * same tables: letters and digits by their ASCII value, the numeric pad's digits and F keys by a
 * fixed offset, and the rest through kNamedKeys. KeyCombo::text writes the modifiers in
 * kModifierNames order, followed by the key name or "Key <code>". KeyCombo::Parse reads those
 * spellings back, and it also reads the other spellings in kOtherKeyNames and kOtherModifierNames.
 */
#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace sb::platform {

namespace {

struct NamedKey {
    int code;
    std::string_view name;
};

// The keys besides letters, digits, the numeric pad's digits and F1..F24.
// The same codes have a key on the X11 desktop (x11/virtual_keys.cpp).
constexpr std::array<NamedKey, 46> kNamedKeys = {{
    {8, "Backspace"},   {9, "Tab"},          {12, "Clear"},    {13, "Enter"},       {19, "Pause"},    {20, "CapsLock"},
    {27, "Esc"},        {32, "Space"},       {33, "PgUp"},     {34, "PgDown"},      {35, "End"},      {36, "Home"},
    {37, "Left"},       {38, "Up"},          {39, "Right"},    {40, "Down"},        {41, "Select"},   {42, "Print"},
    {43, "Execute"},    {44, "PrintScreen"}, {45, "Insert"},   {46, "Delete"},      {47, "Help"},     {91, "LeftSuper"},
    {92, "RightSuper"}, {93, "Menu"},        {106, "Num *"},   {107, "Num +"},      {108, "Num Sep"}, {109, "Num -"},
    {110, "Num ."},     {111, "Num /"},      {144, "NumLock"}, {145, "ScrollLock"}, {186, ";"},       {187, "="},
    {188, ","},         {189, "-"},          {190, "."},       {191, "/"},          {192, "`"},       {219, "["},
    {220, "\\"},        {221, "]"},          {222, "'"},       {226, "<"},
}};
// Other spellings, read but never written.
constexpr std::array<NamedKey, 4> kOtherKeyNames = {{
    {13, "Return"},
    {27, "Escape"},
    {33, "PageUp"},
    {34, "PageDown"},
}};

// Index i stands for code 112 + i, so F1 is 112 and F24 is 135.
constexpr std::array<std::string_view, 24> kFKeys = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
};
// Index i stands for code 96 + i, so "Num 0" is 96 and "Num 9" is 105.
constexpr std::array<std::string_view, 10> kPadDigits = {
    "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7", "Num 8", "Num 9",
};
// A letter or digit's code equals the ASCII value of its upper-case character, so 'A' is 65;
// KeyName returns one-character views into this constant.
constexpr std::string_view kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Written in this order.
constexpr std::array<std::pair<Modifier, std::string_view>, 4> kModifierNames = {{
    {Modifier::Ctrl, "Ctrl"},
    {Modifier::Alt, "Alt"},
    {Modifier::Shift, "Shift"},
    {Modifier::Super, "Super"},
}};
// Like kOtherKeyNames, these names are accepted when parsing but never produced by text(); both
// "Win" and "Meta" map to Super.
constexpr std::array<std::pair<Modifier, std::string_view>, 3> kOtherModifierNames = {{
    {Modifier::Ctrl, "Control"},
    {Modifier::Super, "Win"},
    {Modifier::Super, "Meta"},
}};

// The trailing space belongs to the prefix, so text() writes "Key 200" and UnnamedKey expects that
// same form.
constexpr std::string_view kUnnamedPrefix = "Key ";

// Compares case-insensitively, one byte at a time, so "ctrl" matches "Ctrl" and "pgup" matches
// "PgUp".
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Only spaces are removed, so that Parse accepts "Ctrl + V".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::optional<Modifier> ModifierNamed(std::string_view name) {
    for (const auto& [m, n] : kModifierNames) {
        if (SameText(n, name)) return m;
    }
    for (const auto& [m, n] : kOtherModifierNames) {
        if (SameText(n, name)) return m;
    }
    return std::nullopt;
}

// "Key 123" as text() writes a code without a name.
std::optional<int> UnnamedKey(std::string_view name) {
    // The name must be longer than the prefix, so a bare "Key " is rejected.
    if (name.size() <= kUnnamedPrefix.size() || !SameText(name.substr(0, kUnnamedPrefix.size()), kUnnamedPrefix))
        return std::nullopt;
    const std::string_view digits = name.substr(kUnnamedPrefix.size());
    int code = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // from_chars takes no sign or trailing text, so "Key +5" and "Key 12x" fail, as do codes
    // outside 1 to 255.
    if (ec != std::errc() || end != digits.data() + digits.size() || code < 1 || code > 255) return std::nullopt;
    return code;
}

}  // namespace

std::optional<Modifiers> Modifiers::FromStored(int sum) {
    // Only sums from 0 to 15 are accepted; anything else returns nullopt.
    if (sum < 0 || sum > 15) return std::nullopt;
    return Modifiers(sum);
}

std::string_view KeyName(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return kLettersAndDigits.substr(kLettersAndDigits.find(static_cast<char>(vk)), 1);
    }
    // After the letter and digit check come the pad digits and F keys, worked out by offset; any
    // other code is looked up in kNamedKeys, and a code found nowhere, such as 200, gives an empty
    // name.
    if (vk >= 96 && vk <= 105) return kPadDigits[static_cast<std::size_t>(vk - 96)];
    if (vk >= 112 && vk <= 135) return kFKeys[static_cast<std::size_t>(vk - 112)];
    for (const NamedKey& k : kNamedKeys) {
        if (k.code == vk) return k.name;
    }
    return {};
}

std::optional<int> VirtualKeyNamed(std::string_view name) {
    if (name.size() == 1) {
        // A single letter in either case maps to its upper-case code, so "v" gives 86. Single
        // characters such as ";" fall through to the named table.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    for (std::size_t i = 0; i < kFKeys.size(); ++i) {
        if (SameText(kFKeys[i], name)) return static_cast<int>(112 + i);
    }
    for (std::size_t i = 0; i < kPadDigits.size(); ++i) {
        if (SameText(kPadDigits[i], name)) return static_cast<int>(96 + i);
    }
    for (const NamedKey& k : kNamedKeys) {
        if (SameText(k.name, name)) return k.code;
    }
    for (const NamedKey& k : kOtherKeyNames) {
        if (SameText(k.name, name)) return k.code;
    }
    return std::nullopt;
}

std::optional<KeyCombo> KeyCombo::FromStored(int modifierSum, int virtualKey) {
    const auto modifiers = Modifiers::FromStored(modifierSum);
    // Both stored values are checked, and one out of range rejects the whole combo.
    if (!modifiers || virtualKey < 1 || virtualKey > 255) return std::nullopt;
    return KeyCombo{*modifiers, virtualKey};
}

std::string KeyCombo::text() const {
    std::string text;
    // Modifiers always come out as Ctrl, Alt, Shift, Super in that order, whichever way they were
    // set, so Shift with Ctrl and V is written "Ctrl+Shift+V".
    for (const auto& [m, name] : kModifierNames) {
        if (!modifiers.has(m)) continue;
        text += name;
        text += '+';
    }
    const std::string_view key = KeyName(virtualKey);
    if (key.empty()) {
        text += kUnnamedPrefix;
        text += std::to_string(virtualKey);
    } else {
        text += key;
    }
    return text;
}

std::optional<KeyCombo> KeyCombo::Parse(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t plus = text.find('+');
        // Every '+' splits the text, and each part is trimmed, so "Ctrl + V" gives "Ctrl" and "V".
        parts.push_back(Trim(text.substr(0, plus)));
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    // "Num +" is one key whose name holds the separator.
    if (parts.size() >= 2 && parts.back().empty() && SameText(parts[parts.size() - 2], "Num")) {
        parts.pop_back();
        parts.back() = "Num +";
    }
    KeyCombo combo;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto m = ModifierNamed(parts[i]);
        // Every part but the last must be a modifier, and naming one twice is rejected, even by
        // another spelling as in "Ctrl+Control+V".
        if (!m || combo.modifiers.has(*m)) return std::nullopt;
        combo.modifiers |= *m;
    }
    const std::string_view key = parts.back();
    // An empty last part, as in "Ctrl+" or empty text, matches neither lookup and ends in nullopt.
    if (const auto code = VirtualKeyNamed(key)) {
        combo.virtualKey = *code;
    } else if (const auto unnamed = UnnamedKey(key)) {
        combo.virtualKey = *unnamed;
    } else {
        return std::nullopt;
    }
    return combo;
}

}  // namespace sb::platform
