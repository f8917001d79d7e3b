// An item hotkey entry names one clip in one view: it follows a move to the
// new record, loses its hotkey in the trash and in a purge that removes its
// record, and is never re-pointed by a copy into the search results.
#include "paste/item_hotkey_entries.h"
#include "capture/clip_clipboard.h"
#include "organize/clip_moves.h"
#include "organize/trash.h"
#include "organize_fixture.h"
#include "paste/item_manager.h"

#include <gtest/gtest.h>

namespace {

using namespace sb;
using namespace sb::organize;
using sb::test::ClipFolder;

// This entry is for the history's place {0, 0} and its record 1, with key 10 and modifier 3. The
// first three fields are the place pair and the record number, matching how the cases below
// rewrite them.
constexpr store::ItemHotkey kAtHistory1{0, 0, 1, 10, 3};

TEST(ItemHotkeyEntriesTest, AMoveRepointsTheEntryToTheNewRecordAndACopyOrTheTrashDoNot) {
    // Field `expected` is table[0] after the move, and `cleared` lists the table indices whose
    // hotkey the move emptied.
    struct Case {
        const char* name;
        NodePlace target;
        std::string targetFile;
        store::ItemHotkey expected;
        std::vector<std::int32_t> cleared;
    };
    const std::vector<Case> cases = {
        // The category already holds two records: the clip lands at 2.
        {"into a category", {0, 1}, "data/Workclip.inx", {0, 1, 2, 10, 3}, {}},
        {"copied into the search results", {2, 0}, "searchclip.inx", kAtHistory1, {}},
        {"dropped into the trash", {1, 0}, "trushclip.inx", {0, 0, 1, -1, -1}, {0}},
    };
    // Each case starts from a fresh folder, so no case sees the records or table another case
    // changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFolder f;
        const auto history = f.folder / "clip.inx";
        f.Add(history, f.Clip("a", "alpha", store::ciUnfiledText));
        // This record gets HotkeyIndex 0, which ties it to table[0], the only entry. It is added
        // second, so it sits at position 1, as kAtHistory1 says.
        store::ClipRecord hot = f.Clip("b", "beta", store::ciUnfiledText);
        hot.HotkeyIndex = 0;
        f.Add(history, hot);
        // Two records go into the target first, so a clip moved there lands at position 2. The
        // category case expects record number 2 for that reason.
        f.Add(f.folder / c.targetFile, f.Clip("x", "x", 0));
        f.Add(f.folder / c.targetFile, f.Clip("y", "y", 0));
        store::ItemHotkeyTable table{kAtHistory1};
        MoveRequest request;
        request.sourceIndex = history;
        request.positions = {1};
        request.sourcePlace = {0, 0};
        request.target = c.target;
        request.targetIndex = f.folder / c.targetFile;
        // MoveClips rewrites the table in place. In the trash case it keeps the place and record
        // but sets key and modifier to -1, and it reports index 0 in clearedHotkeys.
        const MoveResult r = MoveClips(f.data, request, table);
        ASSERT_TRUE(r.status) << r.status.message();
        EXPECT_EQ(table[0], c.expected);
        EXPECT_EQ(r.clearedHotkeys, c.cleared);
    }
}

// Records 0 and 2 are filed and are removed by the purge. Records 1 and 3 are unfiled, so they
// stay and shift down to 0 and 1, which r.newPositions records.
TEST(ItemHotkeyEntriesTest, APurgeRenumbersTheHistorysEntriesAndClearsThoseOfRemovedClips) {
    ClipFolder f;
    const auto history = f.folder / "clip.inx";
    f.Add(history, f.Clip("filed", "f", 0));                        // 0: removed
    f.Add(history, f.Clip("kept", "k", store::ciUnfiledText));      // 1: becomes 0
    f.Add(history, f.Clip("filed too", "g", 0));                    // 2: removed
    f.Add(history, f.Clip("kept too", "l", store::ciUnfiledText));  // 3: becomes 1
    const PurgeResult r = PurgeHistory(f.data, FiledLines::AnyLine());
    ASSERT_TRUE(r.status) << r.status.message();
    ASSERT_TRUE(r.purged);
    // Entry 0 points at history record 3 and entry 1 at record 2, which is removed. Entry 2
    // belongs to place {0, 1}. Entry 3 has modifier -1, so it holds no hotkey.
    store::ItemHotkeyTable table{{0, 0, 3, 1, 0}, {0, 0, 2, 2, 0}, {0, 1, 2, 3, 0}, {0, 0, 1, 4, -1}};
    // The return value lists the entries that lost their hotkey: only entry 1.
    EXPECT_EQ(paste::RenumberHistoryHotkeys(table, r.newPositions), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(table[0], (store::ItemHotkey{0, 0, 1, 1, 0}));    // followed its clip
    EXPECT_EQ(table[1], (store::ItemHotkey{0, 0, 2, -1, -1}));  // its clip left the history
    EXPECT_EQ(table[2], (store::ItemHotkey{0, 1, 2, 3, 0}));    // a category's: untouched
    // A followed entry would have moved from record 1 to record 0; this one keeps 1 because it has
    // no hotkey.
    EXPECT_EQ(table[3].RecordNumber, 1);                        // no hotkey: nothing to follow
}

// The record must name this entry's index and must not be in the deleted category. Either mismatch
// alone makes the check false.
TEST(ItemHotkeyEntriesTest, TheRecordMustStillCarryTheEntry) {
    store::ClipRecord r;
    r.HotkeyIndex = 3;
    r.CategoryIndex = store::ciUnfiledText;
    EXPECT_TRUE(paste::RecordCarriesItemHotkey(r, 3));
    EXPECT_FALSE(paste::RecordCarriesItemHotkey(r, 2));
    r.CategoryIndex = store::ciDeleted;
    EXPECT_FALSE(paste::RecordCarriesItemHotkey(r, 3));
}

// The table already has one entry for every index up to kMaxItemHotkeyIndex, 109 in all. A clip
// without an entry (-1) therefore gets Full, and the table does not grow.
TEST(ItemHotkeyEntriesTest, ANewEntryPastTheLastPlaceIsRefused) {
    store::ItemHotkeyTable table(store::kMaxItemHotkeyIndex + 1);
    paste::ItemHotkeyRequest request;
    request.ticked = true;
    request.modifierIndex = 0;
    request.keyIndex = 1;
    const auto change = paste::ApplyItemHotkey(table, -1, request);
    EXPECT_EQ(change.outcome, paste::ItemHotkeyOutcome::Full);
    EXPECT_EQ(table.size(), 109u);
    // A clip that has its place keeps it.
    EXPECT_EQ(paste::ApplyItemHotkey(table, 108, request).outcome, paste::ItemHotkeyOutcome::Set);
}

// One decision for the viewer, the item hotkeys and --copy: an HTML clip
// goes back as HTML with its text, a rich clip as its own rich text.
TEST(ClipClipboardContentTest, EachKindGoesBackInItsOwnForm) {
    using Form = capture::ClipClipboardContent::Form;
    // This is a clipboard HTML block: a header of offset lines followed by the markup. The
    // fragment `<b>bold</b>` must survive into the Html form.
    const std::string htmlBlock = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000124\r\n"
                                  "StartFragment:0000000105\r\nEndFragment:0000000124\r\n<b>bold</b> and more";
    struct Case {
        const char* name;
        std::int32_t kind;
        std::string content;
        std::optional<std::string> html;
        Form form;
        std::string text;
    };
    // Text content carries trailing NULs, so only the leading part of the resulting text is
    // compared. An HTML clip whose block is absent falls back to Text. A rich clip keeps its RTF
    // unchanged even when an HTML block is given, and its text is the RTF without control words.
    const std::vector<Case> cases = {
        {"text", store::ckText, std::string("plain\0\0", 7), std::nullopt, Form::Text, "plain"},
        {"html", store::ckHtml, std::string("bold\0\0", 6), htmlBlock, Form::Html, "bold"},
        {"html without its block", store::ckHtml, std::string("bold\0\0", 6), std::nullopt, Form::Text, "bold"},
        {"rich text", store::ckRtf, "{\\rtf1\\ansi Hello {\\b World}\\par}", std::nullopt, Form::RichText,
         "Hello World"},
        {"rich text and html", store::ckRtfHtml, "{\\rtf1\\ansi Hi\\par}", htmlBlock, Form::RichText, "Hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::ClipRecord r;
        r.Kind = c.kind;
        const auto content =
            capture::ClipboardContentOf(r, c.content, c.html ? std::optional<std::string_view>(*c.html) : std::nullopt,
                                        std::nullopt);
        EXPECT_EQ(content.form, c.form);
        EXPECT_EQ(content.text.substr(0, c.text.size()), c.text);
        if (c.form == Form::Html) {
            EXPECT_NE(content.html.find("<b>bold</b>"), std::string::npos) << content.html;
        }
        if (c.form == Form::RichText) {
            EXPECT_EQ(content.rtf, c.content);
        }
    }
    // A bitmap gives nothing to put on the clipboard unless a picture path is supplied.
    store::ClipRecord picture;
    picture.Kind = store::ckBitmap;
    EXPECT_EQ(capture::ClipboardContentOf(picture, {}, std::nullopt, std::nullopt).form, Form::Nothing);
    EXPECT_EQ(capture::ClipboardContentOf(picture, {}, std::nullopt, "/p/Image1.BMP").form, Form::Picture);
}

}  // namespace
