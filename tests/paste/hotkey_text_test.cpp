/*
 * Checks the three lookups for an item hotkey entry: the label shown for a modifier choice and key
 * choice, and the numbers that are registered for each. Each lookup is tested across its whole
 * valid range and just past both ends.
 */
#include "paste/hotkey_text.h"

#include <gtest/gtest.h>

namespace {

using sb::paste::ItemHotkeyModifierValue;
using sb::paste::ItemHotkeyText;
using sb::paste::ItemHotkeyVirtualKey;
using sb::store::ItemHotkey;

// Sets only the two choice indices, so every other field of the entry keeps its default.
ItemHotkey Entry(std::int32_t modifierIndex, std::int32_t keyIndex) {
    ItemHotkey e;
    e.ModifierIndex = modifierIndex;
    e.KeyIndex = keyIndex;
    return e;
}

struct TextCase {
    std::int32_t modifierIndex;
    std::int32_t keyIndex;
    const char* text;
};

// Key indices 0–25 give the letters and 26–35 give the digits. A key past either end, or a
// modifier outside 0–4, gives empty text, even when the other index is valid.
TEST(ItemHotkeyTextTest, EveryModifierAndKeyRange) {
    const TextCase cases[] = {
        {0, 0, "Ctrl + A"},
        {1, 25, "Alt + Z"},
        {2, 10, "Ctrl + Alt + K"},
        {3, 26, "Ctrl + Shift + 0"},
        {4, 35, "ALT + Shift + 9"},  // capital ALT for this one only
        {-1, 0, ""},                 // cleared entry
        {-1, -1, ""},
        {5, 0, ""},                  // no such modifier choice
        {0, -1, ""},                 // modifier without a key
        {0, 36, ""},
        {2, 1000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemHotkeyText(Entry(c.modifierIndex, c.keyIndex)), c.text)
            << "modifier " << c.modifierIndex << " key " << c.keyIndex;
}

TEST(ItemHotkeyTextTest, RegisteredModifierValues) {
    // This is the registered value for each modifier choice 0–4, in order. For -1 and 5 the result
    // tests false, so a caller can tell that no modifier applies.
    const std::int32_t expected[] = {2, 1, 3, 6, 5};
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(ItemHotkeyModifierValue(i), expected[i]) << i;
    EXPECT_FALSE(ItemHotkeyModifierValue(-1));
    EXPECT_FALSE(ItemHotkeyModifierValue(5));
}

TEST(ItemHotkeyTextTest, VirtualKeyCodes) {
    // Letters start at code 65 and digits at 48, so key index 26 maps back to 48 and 35 to 57.
    EXPECT_EQ(ItemHotkeyVirtualKey(0), 65);   // A
    EXPECT_EQ(ItemHotkeyVirtualKey(25), 90);  // Z
    EXPECT_EQ(ItemHotkeyVirtualKey(26), 48);  // 0
    EXPECT_EQ(ItemHotkeyVirtualKey(35), 57);  // 9
    EXPECT_FALSE(ItemHotkeyVirtualKey(-1));
    EXPECT_FALSE(ItemHotkeyVirtualKey(36));
}

}  // namespace
