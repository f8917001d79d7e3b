/*
 * Checks how global hotkeys become text: key codes to names, a modifier set plus key to what a box
 * shows when the dialog opens, key presses in the dialog's four boxes to what OK copies into the
 * table, and the menu labels derived from the options. As the cases show, modifiers act as bits: 2
 * is Ctrl, 1 Alt and 4 Shift, so 3 reads "Ctrl + Alt" and 7 all three.
 */
#include "settings/global_hotkeys.h"

#include <gtest/gtest.h>

using namespace sb::settings;

TEST(GlobalHotkeysTest, KeyNames) {
    // Modifier keys alone (16, 17, 18) and codes outside the named ranges, such as 0, 1, 91, 136
    // and 255, have an empty name.
    const std::vector<std::pair<int, std::string>> cases = {
        {8, "BACK"},     {13, "RETURN"},    {16, ""},         {17, ""},        {18, ""},         {1, ""},
        {33, "Page Up"}, {34, "Page Down"}, {44, "SNAPSHOT"}, {96, "NUMPAD0"}, {105, "NUMPAD9"}, {106, "MULTIPLY"},
        {111, "DIVIDE"}, {112, "F1"},       {120, "F9"},      {135, "F24"},    {144, "NUMLOCK"}, {145, "SCROLL"},
        {65, "A"},       {90, "Z"},         {48, "0"},        {57, "9"},       {187, "="},       {189, "-"},
        {0, ""},         {91, ""},          {136, ""},        {255, ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(HotkeyKeyName(code), name) << code;
}

TEST(GlobalHotkeysTest, BoxTextsWhenTheDialogOpens) {
    EXPECT_EQ(GlobalHotkeyBoxText({3, 81}), "Ctrl + Alt +Q");  // no blank before the key
    EXPECT_EQ(GlobalHotkeyBoxText({2, 80}), "Ctrl + P");
    EXPECT_EQ(GlobalHotkeyBoxText({5, 112}), "Alt + Shift + F1");
    EXPECT_EQ(GlobalHotkeyBoxText({7, 48}), "Ctrl + Alt + Shift + 0");
    // Negative, zero, 8 and 15 as modifiers all show "None" whatever the key.
    for (int m : {-1, 0, 8, 15}) EXPECT_EQ(GlobalHotkeyBoxText({m, 65}), "None") << m;
}

// The presses of the dialog's edge cases, and what OK takes over from them.
TEST(GlobalHotkeysTest, KeyPressesInABoxAndWhatOkTakes) {
    // Slots 2 and 3 start unset, with -1 as modifiers.
    GlobalHotkeyTable table{{{2, 81}, {2, 80}, {-1, 0}, {-1, 0}}};
    HotkeyBoxes boxes;
    for (std::size_t s = 0; s < 4; ++s) boxes[s] = HotkeyBox::Opened(table[s]);

    boxes[0].KeyDown(17, true, false, false);  // Ctrl alone
    EXPECT_EQ(boxes[0].text, "Ctrl + ");
    boxes[0].KeyUp();
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(boxes[0].pendingModifiers, -1);

    boxes[1].KeyDown(65, true, true, false);  // Ctrl+Shift+A
    EXPECT_EQ(boxes[1].text, "Ctrl + Shift + A");
    boxes[1].KeyUp();
    EXPECT_EQ(boxes[1].text, "Ctrl + Shift + A");

    boxes[2].KeyDown(120, false, false, false);  // F9 alone
    boxes[2].KeyUp();
    EXPECT_EQ(boxes[2].text, "F9");
    // A key without modifiers is shown but leaves 0 pending, which OK does not take over.
    EXPECT_EQ(boxes[2].pendingModifiers, 0);

    boxes[3].KeyDown(65, true, false, true);  // Ctrl+Alt+A, then Shift alone replaces it
    boxes[3].KeyDown(16, false, true, false);
    boxes[3].KeyUp();
    EXPECT_EQ(boxes[3].text, "");

    // Only a box whose pending combination has at least one modifier changes its slot: slot 1
    // becomes 6 (Ctrl 2 plus Shift 4) with key 65, while pending -1 or 0 keeps the slot's old
    // value.
    TakeOverPendingHotkeys(table, boxes);
    EXPECT_EQ(table[0].Modifiers, 2);
    EXPECT_EQ(table[0].VirtualKey, 81);
    EXPECT_EQ(table[1].Modifiers, 6);
    EXPECT_EQ(table[1].VirtualKey, 65);
    EXPECT_EQ(table[2].Modifiers, -1);  // F9 alone is shown, not taken
    EXPECT_EQ(table[3].Modifiers, -1);
}

TEST(GlobalHotkeysTest, MenuLabelsShowTheRealCombinationsUntilTheDialogSavedItsOwn) {
    Options o;
    MenuLabelTexts t = MenuLabelsFor(o);
    EXPECT_EQ(t.Disable1, "Ctrl + Q");
    EXPECT_EQ(t.Show1, "Ctrl + P");
    EXPECT_EQ(t.MoveDownClip1, "None");
    EXPECT_EQ(t.MoveUp1, "None");
    // Once the menu has been saved, labels come from the stored, padded menu strings instead of
    // the hotkey table, so Show1 reads "Ctrl + W" although hotkey 1 is Ctrl + P.
    o.MenuSaved = true;
    t = MenuLabelsFor(o);
    EXPECT_EQ(t.Disable1, "            Ctrl + Q");
    EXPECT_EQ(t.Show1, "      Ctrl + W");
    EXPECT_EQ(t.MoveDownClip1, "      Ctrl + =  ");
    EXPECT_EQ(t.MoveUp1, "    Ctrl + - ");
}
