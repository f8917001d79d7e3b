/*
 * Turns virtual-key codes and modifier flags into the texts shown in the hotkey boxes and the tray
 * menu, and tracks each box's pending combination. KeyDown and KeyUp update a HotkeyBox as keys
 * move. TakeOverPendingHotkeys copies the pending combinations into the table on OK.
 */
#include "settings/global_hotkeys.h"

#include <array>
#include <utility>

namespace sb::settings {
namespace {

constexpr std::array<std::pair<int, const char*>, 37> kNamedKeys = {{
    {1, ""},           {2, ""},           {3, ""},
    {4, ""},           {8, "BACK"},       {9, "TAB"},
    {12, "CLEAR"},     {13, "RETURN"},    {16, ""},
    {17, ""},          {18, ""},          {19, "PAUSE"},
    {20, "CAPITAL"},   {27, "ESCAPE"},    {32, "SPACE"},
    {33, "Page Up"},   {34, "Page Down"}, {35, "END"},
    {36, "HOME"},      {37, "LEFT"},      {38, "UP"},
    {39, "RIGHT"},     {40, "DOWN"},      {41, "SELECT"},
    {42, "PRINT"},     {43, "EXECUTE"},   {44, "SNAPSHOT"},
    {45, "INSERT"},    {46, "DELETE"},    {47, "HELP"},
    {106, "MULTIPLY"}, {107, "ADD"},      {108, "SEPARATOR"},
    {109, "SUBTRACT"}, {110, "DECIMAL"},  {111, "DIVIDE"},
    {144, "NUMLOCK"},
}};

// What a US layout types for the punctuation keys pressed alone.
constexpr std::array<std::pair<int, char>, 12> kPunctuation = {{
    {186, ';'},
    {187, '='},
    {188, ','},
    {189, '-'},
    {190, '.'},
    {191, '/'},
    {192, '`'},
    {219, '['},
    {220, '\\'},
    {221, ']'},
    {222, '\''},
    {226, '\\'},
}};

}  // namespace

std::string HotkeyKeyName(int vk) {
    // Checked before the table, which has no entry for this code.
    if (vk == 145) return "SCROLL";
    for (const auto& [code, name] : kNamedKeys)
        if (code == vk) return name;
    // For example, 99 gives NUMPAD3 and 120 gives F9. Codes for letters and digits equal their
    // ASCII characters, so 65 gives A.
    if (vk >= 96 && vk <= 105) return "NUMPAD" + std::to_string(vk - 96);
    if (vk >= 112 && vk <= 135) return "F" + std::to_string(vk - 111);
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    for (const auto& [code, c] : kPunctuation)
        if (code == vk) return std::string(1, c);
    return {};
}

ModifierPrefixResult ModifierPrefix(bool ctrl, bool shift, bool alt) {
    ModifierPrefixResult r;
    // The comma operator does both steps under one if. For example, Ctrl and Alt give "Ctrl + Alt
    // + " and value 3.
    if (ctrl) r.text += "Ctrl + ", r.value += 2;
    if (shift) r.text += "Shift + ", r.value += 4;
    if (alt) r.text += "Alt + ", r.value += 1;
    return r;
}

std::string GlobalHotkeyBoxText(const GlobalHotkey& h) {
    const char* prefix = nullptr;
    switch (h.Modifiers) {
    case 1: prefix = "Alt + "; break;
    case 2: prefix = "Ctrl + "; break;
    case 3: prefix = "Ctrl + Alt +"; break;
    case 4: prefix = "Shift + "; break;
    case 5: prefix = "Alt + Shift + "; break;
    case 6: prefix = "Ctrl + Shift + "; break;
    case 7: prefix = "Ctrl + Alt + Shift + "; break;
    default: return "None";
    }
    return prefix + HotkeyKeyName(h.VirtualKey);
}

void HotkeyBox::KeyDown(int virtualKey, bool ctrl, bool shift, bool alt) {
    const ModifierPrefixResult p = ModifierPrefix(ctrl, shift, alt);
    // A key without a name, pressed with a modifier held, leaves the text ending in "+ ", which
    // KeyUp looks for.
    text = p.text + HotkeyKeyName(virtualKey);
    pendingModifiers = p.value;
    pendingKey = virtualKey;
}

void HotkeyBox::KeyUp() {
    // pendingKey is left as it is; with pendingModifiers at -1 it is never taken over.
    if (text.size() >= 2 && text[text.size() - 2] == '+') {
        text.clear();
        pendingModifiers = -1;
    }
}

void TakeOverPendingHotkeys(GlobalHotkeyTable& table, const HotkeyBoxes& boxes) {
    for (std::size_t s = 0; s < table.size(); ++s) {
        if (boxes[s].pendingModifiers <= 0) continue;
        table[s].Modifiers = boxes[s].pendingModifiers;
        // The key code is narrowed to 16 bits when stored.
        table[s].VirtualKey = static_cast<std::uint16_t>(boxes[s].pendingKey);
    }
}

MenuLabelTexts MenuLabelsFor(const Options& o) {
    // Once saved texts exist they are used even if the hotkeys have changed since.
    if (o.MenuSaved) return {o.MenuDisable1, o.MenuShow1, o.MenuMoveDownClip1, o.MenuMoveUp1};
    const auto& h = o.GlobalHotkeys;
    return {GlobalHotkeyBoxText(h[0]), GlobalHotkeyBoxText(h[1]), GlobalHotkeyBoxText(h[2]), GlobalHotkeyBoxText(h[3])};
}

}  // namespace sb::settings
