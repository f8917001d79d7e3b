/*
 * Tests two text-level rules. The first picks the keystroke that pastes into a window by its
 * instance and class name, starting from built-in defaults overridden by a PasteKeys section of an
 * INI text. The second gathers the plain text of several clips into one block. PasteKeyChanges is
 * checked by writing its lines through IniFile and reading the file back. The clip tests build a
 * real data folder and buffer in a temporary folder.
 */
#include "paste/collect_text.h"
#include "paste/paste_keys.h"
#include "store/clip_index_file.h"
#include "store/ini_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using namespace sb::paste;
using sb::platform::kCtrlShiftV;
using sb::platform::kCtrlV;
using sb::platform::kShiftInsert;

// For takes the instance name, then the class. A match on either, ignoring case, picks the row; no
// match gives the fallback Ctrl+V.
TEST(PasteKeysTest, TerminalsPasteWithCtrlShiftVOthersWithCtrlV) {
    const PasteKeyTable t = DefaultPasteKeys();
    EXPECT_EQ(t.For("gnome-terminal-server", "Gnome-terminal"), kCtrlShiftV);
    EXPECT_EQ(t.For("konsole", "konsole"), kCtrlShiftV);
    EXPECT_EQ(t.For("XFCE4-TERMINAL", ""), kCtrlShiftV);  // instance, case ignored
    EXPECT_EQ(t.For("gedit", "Gedit"), kCtrlV);
    EXPECT_EQ(t.For("", ""), kCtrlV);
}

// Only the PasteKeys section is read, and its name matches in any case. CR LF endings and spaces
// around '=' and inside a stroke are accepted, and "Default" sets the fallback. A stroke that
// cannot be read is rejected and reported verbatim. Classes the section does not name, such as
// konsole, keep their defaults, and lines in other sections are ignored.
TEST(PasteKeysTest, SectionOverridesAddsAndRejects) {
    const std::string ini =
        "[Options]\nKonsole=Ctrl+V\n"  // another section: not read
        "[pastekeys]\n"
        "Default = Shift+Insert\r\n"
        "XTerm=Shift + Insert\n"
        "Gnome-terminal=ctrl+v\n"
        "Broken=Ctrl+Nothing\n"
        "; a comment\n"
        "[Other]\nkitty=Ctrl+V\n";
    std::vector<std::string> rejected;
    const PasteKeyTable t = ReadPasteKeys(ini, DefaultPasteKeys(), &rejected);
    EXPECT_EQ(t.fallback, kShiftInsert);
    EXPECT_EQ(t.For("xterm", "XTerm"), kShiftInsert);
    EXPECT_EQ(t.For("", "Gnome-terminal"), kCtrlV);
    EXPECT_EQ(t.For("", "konsole"), kCtrlShiftV);
    EXPECT_EQ(t.For("", "kitty"), kCtrlShiftV);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0], "Broken=Ctrl+Nothing");
    EXPECT_TRUE(HasPasteKeysSection(ini));
    EXPECT_FALSE(HasPasteKeysSection("[Options]\nA=1\n"));
    EXPECT_EQ(ReadPasteKeys("", DefaultPasteKeys()).entries, DefaultPasteKeys().entries);
}

// An empty value takes a class out; a class named twice takes its first
// readable line (the one an INI write replaces).
TEST(PasteKeysTest, EmptyValueRemovesAndTheFirstReadableLineCounts) {
    std::vector<std::string> rejected;
    // "konsole=" removes the default row, so the fallback applies. For Foo the unreadable first
    // line is skipped, so "foo=Shift+Insert" counts and "FOO=" is ignored. "Default=" is rejected
    // and leaves the fallback at Ctrl+V, and "Bar=" removes a row that does not exist.
    const PasteKeyTable t = ReadPasteKeys("[PasteKeys]\nkonsole=\nFoo=Ctrl+Nothing\nfoo=Shift+Insert\n"
                                          "FOO=Ctrl+V\nDefault=\nBar=\n",
                                          DefaultPasteKeys(), &rejected);
    EXPECT_EQ(t.For("konsole", "konsole"), kCtrlV);
    EXPECT_EQ(FindPasteKey(t, "konsole"), -1);
    EXPECT_EQ(t.For("", "Foo"), kShiftInsert);
    EXPECT_EQ(t.fallback, kCtrlV);  // "Default=" has no stroke to fall back on
    EXPECT_EQ(FindPasteKey(t, "Bar"), -1);
    EXPECT_EQ(rejected, (std::vector<std::string>{"Foo=Ctrl+Nothing", "Default="}));
}

TEST(PasteKeysTest, ClassNamesThatCannotBeARow) {
    // Refused names are empty or blank names, names containing '=', names starting with '[' or
    // ';', and "Default" in any case or padding. Spaces around or inside a name are accepted.
    for (const char* bad : {"", "  ", "a=b", "[Option]", ";x", "Default", " default "})
        EXPECT_FALSE(PasteKeyClassProblem(bad).empty()) << bad;
    for (const char* good : {"XTerm", " org.wezfurlong.wezterm ", "My Term", "st-256color"})
        EXPECT_EQ(PasteKeyClassProblem(good), "") << good;
}

// The lines PasteKeyChanges gives, written over a file with IniFile, make the
// file read as the edited table; the same table gives no lines.
TEST(PasteKeysTest, ChangesWrittenOverTheFileReadBackAsTheEditedTable) {
    sb::test::TempFolder folder;
    // Foo appears twice with its first value unreadable, and XTerm is given empty, so the file has
    // lines that the table read from it does not show.
    const std::string text = "[PasteKeys]\r\nkonsole=Ctrl+V\r\nFoo=Ctrl+Nothing\r\nFoo=Shift+Insert\r\nXTerm=\r\n";
    folder.write("option.ini", text);
    const PasteKeyTable before = ReadPasteKeys(text, DefaultPasteKeys());
    EXPECT_TRUE(PasteKeyChanges(before, before).empty());

    PasteKeyTable after = before;
    after.fallback = kShiftInsert;
    after.entries.erase(after.entries.begin() + FindPasteKey(after, "Gnome-terminal"));
    after.entries.erase(after.entries.begin() + FindPasteKey(after, "konsole"));
    // The lookup ignores case, so "foo" finds the row read as "Foo".
    after.entries[static_cast<std::size_t>(FindPasteKey(after, "foo"))].stroke = kCtrlShiftV;
    after.entries.push_back({"XTerm", kShiftInsert});
    after.entries.push_back({"Bar", kCtrlShiftV});

    sb::store::IniFile ini(folder / "option.ini");
    // Each change is a key and value for the PasteKeys section. Removing a default row and adding
    // a new class both have to come out of these writes.
    for (const auto& [key, value] : PasteKeyChanges(before, after))
        ASSERT_TRUE(ini.WriteString(kPasteKeysSection, key, value)) << key;
    const PasteKeyTable read = ReadPasteKeys(folder.read("option.ini"), DefaultPasteKeys());
    EXPECT_EQ(read.fallback, kShiftInsert);
    // Both the stroke and whether a row exists must match for every class touched. Kitty is
    // untouched and must stay the same.
    for (const char* name : {"Gnome-terminal", "konsole", "Foo", "XTerm", "Bar", "kitty"}) {
        EXPECT_EQ(read.For("", name), after.For("", name)) << name;
        EXPECT_EQ(FindPasteKey(read, name) >= 0, FindPasteKey(after, name) >= 0) << name;
    }
    EXPECT_EQ(read.entries.size(), after.entries.size());
}

// Every LF gains a CR before it, with no check for one already there.
TEST(CollectTextTest, LineFeedsBecomeCrLfInAFile) {
    EXPECT_EQ(WithCrLf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(WithCrLf("x\r\ny\n"), "x\r\r\ny\r\n");  // an existing CR LF gains a CR
    EXPECT_EQ(WithCrLf(""), "");
}

class CollectClipsTest : public ::testing::Test {
protected:
    // The data folder must exist before the buffer opens and before Add appends clips.
    void SetUp() override {
        folder.makeDataFolder();
        buffer.Open();
    }
    // Appends a clip of `kind` whose content block holds `content`.
    std::int64_t Add(std::int32_t kind, const std::string& content) {
        sb::store::ClipRecord r;
        r.Kind = kind;
        std::int64_t offset = 0, length = 0;
        if (kind != sb::store::ckBitmap) EXPECT_TRUE(buffer.AppendViewerText(content, &offset, &length));
        r.ContentOffset = static_cast<std::int32_t>(offset);
        r.HtmlOffset = static_cast<std::int32_t>(offset + length);
        EXPECT_TRUE(index.Append(r));
        // Returns the new record's position, which the tests pass to CollectClipTexts.
        return index.Count() - 1;
    }

    sb::test::TempFolder folder;
    sb::store::DataFolder data{sb::store::DefaultEnv(), folder.path()};
    sb::store::ClipBuffer buffer{folder / "clipsave.buf"};
    sb::store::ClipIndex index = data.History();
};

// Output follows the order of the list, not of the records. Each clip is followed by an LF. The
// rich clip's paragraph break becomes a line break ("bold words\nsecond line"), and the picture
// adds only its LF.
TEST_F(CollectClipsTest, EachClipItsPlainTextAndALineFeed) {
    const auto text = Add(sb::store::ckText, "first");
    const auto rich = Add(sb::store::ckRtf, "{\\rtf1\\ansi {\\b bold} words\\par second line}");
    const auto picture = Add(sb::store::ckBitmap, "");
    const auto html = Add(sb::store::ckHtml, "page text");
    const CollectedText c = CollectClipTexts(index, buffer, {html, text, rich, picture});
    EXPECT_EQ(c.text, "page text\nfirst\nbold words\nsecond line\n\n");
    EXPECT_EQ(c.unreadable, 0);
}

TEST_F(CollectClipsTest, AMissingRecordGivesAnEmptyLineAndIsCounted) {
    const auto text = Add(sb::store::ckText, "kept");
    sb::store::ClipRecord beyond;
    beyond.ContentOffset = 1 << 20;  // past the end of the buffer
    beyond.HtmlOffset = (1 << 20) + 10;
    ASSERT_TRUE(index.Append(beyond));
    // Three positions give three LFs: "kept\n", then an empty line for the damaged record, then an
    // empty line for 99, which is past the last record.
    const CollectedText c = CollectClipTexts(index, buffer, {text, index.Count() - 1, 99});
    EXPECT_EQ(c.text, "kept\n\n\n");
    // Record 99, and the record pointing outside the buffer: it is damaged,
    // not an empty clip.
    EXPECT_EQ(c.unreadable, 2);
}

}  // namespace
