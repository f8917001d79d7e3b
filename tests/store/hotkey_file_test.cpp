/*
 * Checks the Hotkey.dat table: each ItemHotkey encodes to 20 bytes, loading keeps only whole
 * entries, a missing file loads as an empty table, and a saved table loads back equal.
 */
#include "store/hotkey_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::store;
using sb::test::TempFolder;

TEST(HotkeyFileTest, FortyFiveBytesHoldTwoEntries) {
    TempFolder t;
    ItemHotkey a{1, 0, 12, 0, 2};
    ItemHotkey b{3, 1, 7, 26, -1};
    t.write("Hotkey.dat", a.Encode() + b.Encode() + "abcde");
    Status s;
    auto table = LoadItemHotkeys(t / "Hotkey.dat", &s);
    EXPECT_TRUE(s);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], a);
    EXPECT_EQ(table[1], b);
    // The third field, 12, sits at bytes 8 to 11 in little-endian order.
    EXPECT_EQ(std::string(a.Encode().substr(8, 4)), std::string("\x0C\0\0\0", 4));
}

TEST(HotkeyFileTest, MissingFileIsEmptyAndSaveRoundTrips) {
    TempFolder t;
    EXPECT_TRUE(LoadItemHotkeys(t / "Hotkey.dat").empty());
    ItemHotkeyTable table{{0, 0, 1, 2, 3}, {5, 1, 9, 35, 4}};
    ASSERT_TRUE(SaveItemHotkeys(t / "Hotkey.dat", table));
    EXPECT_EQ(t.read("Hotkey.dat").size(), 40u);
    EXPECT_EQ(LoadItemHotkeys(t / "Hotkey.dat"), table);
}
