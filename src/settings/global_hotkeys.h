#pragma once
// The four global hotkeys as the user sees and sets them: key names, the
// texts of the Option dialog's key boxes and of the tray menu, and what a
// key press in a box leaves pending for OK.
#include "settings/options.h"

#include <array>
#include <cstdint>
#include <string>

namespace sb::settings {

// The display name of a virtual-key code: fixed names for the named keys
// ("BACK", "RETURN", "Page Up", "F9", "NUMPAD0", ...), the character of a
// US layout for letters, digits and punctuation; empty for the bare
// modifiers, mouse buttons and codes without a character.
std::string HotkeyKeyName(int virtualKey);

// The prefix of one key press ("Ctrl + Shift + Alt + ", in that order, for
// the modifiers held) and its modifier value (2 Ctrl + 4 Shift + 1 Alt).
struct ModifierPrefixResult {
    std::string text;
    std::int32_t value = 0;
};
ModifierPrefixResult ModifierPrefix(bool ctrl, bool shift, bool alt);

// A slot's box text when the dialog opens. The prefix for Ctrl + Alt has no
// blank before the key ("Ctrl + Alt +Q"); any modifier value outside 1..7
// reads "None" and no key name.
std::string GlobalHotkeyBoxText(const GlobalHotkey& hotkey);

// One key box: its text and the combination it holds for OK. Pending value
// -1 means nothing to take over (not touched, or cleared again), 0 a key
// without a modifier (shown, never taken over).
struct HotkeyBox {
    std::string text;
    std::int32_t pendingModifiers = -1;
    std::int32_t pendingKey = -1;

    static HotkeyBox Opened(const GlobalHotkey& hotkey) { return {GlobalHotkeyBoxText(hotkey), -1, -1}; }
    // A key went down with these modifiers held.
    void KeyDown(int virtualKey, bool ctrl, bool shift, bool alt);
    // A key came up: a text ending in "+ " (only modifiers were pressed)
    // empties the box and its pending combination.
    void KeyUp();
};
using HotkeyBoxes = std::array<HotkeyBox, 4>;

// OK: the slots whose box holds a combination with a modifier take it;
// the others keep theirs.
void TakeOverPendingHotkeys(GlobalHotkeyTable& table, const HotkeyBoxes& boxes);

// The tray menu's texts after the four captions (slots 0 Disable1, 1 Show1,
// 2 MoveDownClip1, 3 MoveUp1): the texts saved under "Menu" once the Option
// dialog has written them; before that the hotkeys' real combinations,
// since the built-in texts name keys that are not the hotkeys.
struct MenuLabelTexts {
    std::string Disable1;
    std::string Show1;
    std::string MoveDownClip1;
    std::string MoveUp1;
};
MenuLabelTexts MenuLabelsFor(const Options& options);

}  // namespace sb::settings
