/*
 * Tests the pure rules behind the item manager: which lines a title rule may pick, how the flat
 * title-rule table is edited and read, and how ApplyItemHotkey sets, replaces, refuses or clears
 * entries in a hotkey table. Each test checks both the result returned and the table left behind.
 */
#include "paste/item_manager.h"

#include <gtest/gtest.h>

namespace {

using namespace sb::paste;
using sb::store::ItemHotkey;
using sb::store::ItemHotkeyTable;

// Leading spaces and a trailing tab on each line show that the choices trim them.
std::vector<std::string> Lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("  line " + std::to_string(i) + "\t");
    return lines;
}

// Ten lines give 11 choices, the last one for the empty line past the end. Sixty lines are capped
// at 21 choices, that is 60 / 3 + 1, and an empty clip still gives one.
TEST(ItemManagerRulesTest, LineChoicesCoverOneMoreThanTheLinesOrAThirdOfLongClips) {
    const auto ten = LineChoices(Lines(10));
    ASSERT_EQ(ten.size(), 11u);
    EXPECT_EQ(ten[0], "The 0th Line: line 0");
    EXPECT_EQ(ten[10], "The 10th Line: ");
    const auto sixty = LineChoices(Lines(60));
    ASSERT_EQ(sixty.size(), 21u);
    EXPECT_EQ(sixty[20], "The 20th Line: line 20");
    EXPECT_EQ(LineChoices({}).size(), 1u);
}

// Each rule takes three strings: the word, the line number as text, and the title. A given line
// number stores an empty title, which is why "ignored" is dropped. A missing number is stored as
// "-1", which RuleLineNumber reads back as nullopt.
TEST(ItemManagerRulesTest, RulesAppendDeleteAndRead) {
    sb::store::TitleRuleTable t;
    AppendTitleRule(t, "Invoice", 2, "ignored");
    AppendTitleRule(t, "Dear", std::nullopt, "Letter");
    AppendTitleRule(t, "typed", -1, "");
    EXPECT_EQ(t, (sb::store::TitleRuleTable{"Invoice", "2", "", "Dear", "-1", "Letter", "typed", "-1", ""}));
    EXPECT_EQ(RuleChoices(t), (std::vector<std::string>{"Ruler1", "Ruler2", "Ruler3"}));
    EXPECT_EQ(RuleLineNumber(t, 0), 2);
    EXPECT_EQ(RuleLineNumber(t, 1), std::nullopt);
    EXPECT_TRUE(DeleteTitleRule(t, 0));
    // After the first rule is deleted only two rules remain, so index 2 no longer exists and
    // nothing changes.
    EXPECT_FALSE(DeleteTitleRule(t, 2));
    EXPECT_EQ(t.front(), "Dear");
}

// Each entry made here is for place {0, 0} and record 5; only the key and modifier differ.
ItemHotkey Entry(int modifier, int key) { return ItemHotkey{0, 0, 5, key, modifier}; }

TEST(ItemManagerHotkeyTest, SetReplaceRefuseAndClear) {
    ItemHotkeyTable table{Entry(3, 10), Entry(-1, 4)};
    // The request fields are: ticked, modifier 3, key 10, then the place {1, 1} and record 7 that
    // the entry is to hold.
    ItemHotkeyRequest req{true, 3, 10, 1, 1, 7};

    // Another clip asks for Ctrl+Shift+K, which entry 0 holds: refused.
    ItemHotkeyTable before = table;
    auto c = ApplyItemHotkey(table, -1, req);
    EXPECT_EQ(c.outcome, ItemHotkeyOutcome::Duplicate);
    EXPECT_EQ(table, before);

    // The clip of entry 0 saving its own combination again is no duplicate.
    c = ApplyItemHotkey(table, 0, req);
    EXPECT_EQ(c.outcome, ItemHotkeyOutcome::Set);
    EXPECT_EQ(c.unregister, 4);
    EXPECT_EQ(c.newHotkeyIndex, 0);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (ItemHotkey{1, 1, 7, 10, 3}));

    // A clip without an entry gets a new one at the end.
    req.keyIndex = 11;
    // A new entry appends, so there is nothing to unregister, and its index is the old size, 2.
    c = ApplyItemHotkey(table, -1, req);
    EXPECT_EQ(c.outcome, ItemHotkeyOutcome::Set);
    EXPECT_FALSE(c.unregister);
    EXPECT_EQ(c.newHotkeyIndex, 2);
    EXPECT_EQ(table.size(), 3u);

    // Unticking: the entry stays in place, emptied.
    req.ticked = false;
    c = ApplyItemHotkey(table, 2, req);
    EXPECT_EQ(c.outcome, ItemHotkeyOutcome::Cleared);
    EXPECT_EQ(c.unregister, 6);
    EXPECT_EQ(c.newHotkeyIndex, -1);
    EXPECT_EQ(table[2].ModifierIndex, -1);
    EXPECT_EQ(table[2].KeyIndex, -1);

    // Unticking on a clip with no hotkey (none, or a cleared entry) changes nothing.
    before = table;
    // The indices stand for no entry (-1), an entry already cleared (1), the entry just cleared
    // (2), and an index past the table (200).
    for (int index : {-1, 1, 2, 200}) {
        c = ApplyItemHotkey(table, index, req);
        EXPECT_EQ(c.outcome, ItemHotkeyOutcome::Unchanged) << index;
    }
    EXPECT_EQ(table, before);
}

}  // namespace
