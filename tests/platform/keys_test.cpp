// Key combinations: the stored numbers, the readable text and back.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sb::platform {
namespace {

// The rows give the stored bits as Alt=1, Ctrl=2, Shift=4 and Super=8: 6 is Ctrl+Shift and 15 is
// all four. The text always names them in the order Ctrl, Alt, Shift, Super.
TEST(KeyComboTest, StoredNumbersReadAsTextAndTheTextReadsBack) {
    struct Case {
        int modifiers;
        int virtualKey;
        const char* text;
    };
    const Case cases[] = {
        {2, 'V', "Ctrl+V"},
        {6, 'V', "Ctrl+Shift+V"},
        {4, 45, "Shift+Insert"},
        {0, 9, "Tab"},
        {0, 112, "F1"},
        {3, 135, "Ctrl+Alt+F24"},
        {15, 'K', "Ctrl+Alt+Shift+Super+K"},
        {5, '0', "Alt+Shift+0"},
        {3, 96, "Ctrl+Alt+Num 0"},
        {2, 107, "Ctrl+Num +"},  // the separator inside a key's name
        {2, 189, "Ctrl+-"},
        {1, 220, "Alt+\\"},
        {8, 91, "Super+LeftSuper"},
        {1, 255, "Alt+Key 255"},  // a code without a name is kept
    };
    // Each row is checked three ways: the bits survive storage, the text matches, and parsing the
    // text gives back the same combination.
    for (const Case& c : cases) {
        const auto combo = KeyCombo::FromStored(c.modifiers, c.virtualKey);
        ASSERT_TRUE(combo) << c.text;
        EXPECT_EQ(combo->modifiers.stored(), c.modifiers) << c.text;
        EXPECT_EQ(combo->text(), c.text);
        EXPECT_EQ(KeyCombo::Parse(c.text), combo) << c.text;
    }
}

// Modifier bits that are negative or beyond 15, and key codes outside 1..255, give no combination;
// zero modifiers is the valid empty set.
TEST(KeyComboTest, StoredNumbersOutsideTheirRangesAreRefused) {
    const std::pair<int, int> refused[] = {{-1, 'A'}, {16, 'A'}, {32, 'A'}, {2, 0}, {2, -5}, {2, 256}};
    for (const auto& [modifiers, key] : refused) {
        EXPECT_FALSE(KeyCombo::FromStored(modifiers, key)) << modifiers << " " << key;
    }
    EXPECT_FALSE(Modifiers::FromStored(16));
    EXPECT_EQ(Modifiers::FromStored(0), Modifiers());
}

// Parsing ignores blanks around '+', letter case and modifier order. It takes Control, Win and
// Meta as other names, and a letter reads as its upper-case code, so "k" is 'K'.
TEST(KeyComboTest, TextIsReadAsPeopleWriteIt) {
    const std::pair<const char*, KeyCombo> read[] = {
        {"Ctrl + Alt + K", {Modifier::Ctrl | Modifier::Alt, 'K'}},  // the clip list's column
        {"ALT + Shift + k", {Modifier::Alt | Modifier::Shift, 'K'}},
        {"control+shift+v", {Modifier::Ctrl | Modifier::Shift, 'V'}},
        {"Shift+Ctrl+V", {Modifier::Ctrl | Modifier::Shift, 'V'}},  // any order of modifiers
        {"Win+E", {Modifier::Super, 'E'}},
        {"Meta+f5", {Modifier::Super, 116}},
        {"Return", {{}, 13}},
        {"Escape", {{}, 27}},
        {"Ctrl+PageDown", {Modifier::Ctrl, 34}},
        {"num 5", {{}, 101}},
        {"Ctrl+Key 7", {Modifier::Ctrl, 7}},
    };
    for (const auto& [text, combo] : read) EXPECT_EQ(KeyCombo::Parse(text), combo) << text;

    // Refused: no key, a leading or trailing '+', a repeated modifier, a modifier after the key,
    // two keys, unknown names, "Key" with a number outside 1..255 or with non-digits, "Ctrl++",
    // and a letter run that is no name.
    const char* refused[] = {
        "",         "Ctrl",    "Ctrl+", "+V",      "Ctrl+Ctrl+V", "V+Ctrl", "Ctrl+V+X",
        "Ctrl+Foo", "Hyper+V", "Key 0", "Key 256", "Key 12x",     "Ctrl++", "VV",
    };
    for (const char* text : refused) EXPECT_FALSE(KeyCombo::Parse(text)) << '"' << text << '"';
}

// Over all 256 codes, each non-empty name must belong to one code only, and VirtualKeyNamed must
// return that code; codes without a name are skipped.
TEST(KeyComboTest, EveryNameIsOneKeysAndReadsBack) {
    std::set<std::string> names;
    for (int code = 0; code < 256; ++code) {
        const std::string_view name = KeyName(code);
        if (name.empty()) continue;
        EXPECT_TRUE(names.insert(std::string(name)).second) << "two keys named " << name;
        EXPECT_EQ(VirtualKeyNamed(name), code) << name;
    }
    // The bare modifiers and the mouse buttons are no keys of their own.
    for (const int code : {0, 1, 2, 16, 17, 18}) EXPECT_EQ(KeyName(code), "") << code;
}

// has tests one modifier, contains tests that every modifier of its argument is present, without
// removes them, and & intersects, so Ctrl+Shift & Alt is empty.
TEST(ModifiersTest, SetOperations) {
    const Modifiers ctrlShift = Modifier::Ctrl | Modifier::Shift;
    EXPECT_TRUE(ctrlShift.has(Modifier::Shift));
    EXPECT_FALSE(ctrlShift.has(Modifier::Alt));
    EXPECT_TRUE(ctrlShift.contains(Modifier::Ctrl));
    EXPECT_FALSE(Modifiers(Modifier::Ctrl).contains(ctrlShift));
    EXPECT_EQ(ctrlShift.without(Modifier::Ctrl), Modifiers(Modifier::Shift));
    EXPECT_TRUE(ctrlShift.without(ctrlShift).empty());
    EXPECT_EQ((ctrlShift & Modifier::Alt), Modifiers());
    EXPECT_EQ(kCtrlShiftV.text(), "Ctrl+Shift+V");
    EXPECT_EQ(kShiftInsert.text(), "Shift+Insert");
}

}  // namespace
}  // namespace sb::platform
