/*
 * Tests the browse layer that turns clip index records into list rows. MakeRow and MakeCapturedRow
 * build the eight column texts from a record and a RowContext. CompareRows and SortOrder order
 * rows by one column, and LoadRows reads an index file into a table whose row texts are read only
 * when first needed. Helpers build records and contexts, and a fixture owns a temporary folder
 * holding "clip.inx" plus a hotkey table that a load may rewrite. The later tests check that rows
 * read late, rows sorted unread, and rows whose record was cut away agree with what MakeRow and
 * SortOrder give for fully read rows.
 */
#include "browse/clip_rows.h"

#include "store/clip_index_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace sb::browse;
namespace store = sb::store;

// The size column comes from HtmlOffset minus ContentOffset. With length 42 the offsets are 1000
// and 1042, and MakeRow shows "42". The fixed date, window and URL let tests compare whole rows.
store::ClipRecord TextRecord(std::string title, std::int32_t length, std::int32_t category = store::ciUnfiledText) {
    store::ClipRecord r;
    r.Kind = store::ckText;
    r.Title = std::move(title);
    r.ContentOffset = 1000;
    r.HtmlOffset = 1000 + length;
    r.DateText = "2024-05-01  10:00:00";
    r.SourceWindow = "Editor";
    r.SourceUrl = "http://example.org/";
    r.CategoryIndex = category;
    return r;
}

// Pictures carry their dimensions in SizeText instead of offsets, and the size column shows that
// text as it stands.
store::ClipRecord PictureRecord(std::string title, std::string size) {
    store::ClipRecord r;
    r.Kind = store::ckBitmap;
    r.Title = std::move(title);
    r.SizeText = std::move(size);
    r.CategoryIndex = store::ciUnfiledImage;
    return r;
}

// RowContext keeps a string_view and spans, so the node text, names and hotkeys passed in must
// outlive the returned context.
RowContext Ctx(std::string_view node, bool categoryView = false, std::span<const std::string> names = {},
               std::span<const store::ItemHotkey> hotkeys = {}) {
    RowContext c;
    c.nodeText = node;
    c.categoryView = categoryView;
    c.categoryNames = names;
    c.hotkeys = hotkeys;
    return c;
}

// Only the given column is set and the other seven stay empty, which is enough for single-column
// compare tests.
ClipRow RowWith(int column, std::string text) {
    ClipRow r;
    r.texts[static_cast<std::size_t>(column)] = std::move(text);
    return r;
}

// Takes the rows by value so the caller's vector stays unsorted. A stable sort on "CompareRows <
// 0" is the reference order, and the chosen column's texts are returned in that order.
std::vector<std::string> SortedColumn(std::vector<ClipRow> rows, int column, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ClipRow& a, const ClipRow& b) { return CompareRows(a, b, column, ascending) < 0; });
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.text(column));
    return out;
}

// --- one row ------------------------------------------------------------------

TEST(MakeRowTest, ColumnsOfATextClip) {
    store::ClipRecord r = TextRecord("alpha..beta..", 42);
    const ClipRow row = MakeRow(r, 6, Ctx("Clip History"));
    // The sort column reads "7", one more than position 6. The unfiled text reads "None", and the
    // hot key is empty because the context has no hotkey table.
    EXPECT_EQ(row.texts, (std::array<std::string, 8>{"alpha..beta..", "42", "2024-05-01  10:00:00", "7", "None",
                                                     "Editor", "http://example.org/", ""}));
    EXPECT_EQ(row.kind, store::ckText);
    EXPECT_EQ(row.position, 6);
}

TEST(MakeRowTest, PictureShowsItsDimensionsAsSize) {
    const ClipRow row = MakeRow(PictureRecord("Image3", "640x480"), 0, Ctx("Clip History"));
    EXPECT_EQ(row.text(colSize), "640x480");
    EXPECT_EQ(row.text(colCategory), "None");
    EXPECT_EQ(row.kind, store::ckBitmap);
}

TEST(MakeRowTest, CategoryColumnByView) {
    const std::vector<std::string> names = {"Work", "Deleted", "Recipes"};
    struct Case {
        std::int32_t categoryIndex;
        bool categoryView;
        const char* expected;
    };
    // Only -1 and -2 read "None" in either view. Index -3, like any index outside the name list,
    // falls back to the selected node's text.
    const Case cases[] = {
        {0, false, "Work"},       // history: the name list's line
        {2, false, "Recipes"},
        {1, false, "Deleted"},    // a deleted category's line reads "Deleted"
        {3, false, "Node"},       // beyond the list: the selected node's text
        {99, false, "Node"},
        {-3, false, "Node"},
        {0, true, "Node"},        // category view: always the category on show
        {99, true, "Node"},
        {-1, true, "None"},       // unfiled wins in every view
        {-2, false, "None"},
    };
    for (const auto& c : cases) {
        const RowContext ctx = Ctx("Node", c.categoryView, names);
        EXPECT_EQ(MakeRow(TextRecord("t", 1, c.categoryIndex), 0, ctx).text(colCategory), c.expected)
            << "index " << c.categoryIndex << " category view " << c.categoryView;
    }
}

TEST(MakeRowTest, HotKeyColumnOnlyForExistingEntriesUpTo108) {
    // Every entry gets the same key so any shown text is that one. Index 109 exists in the table
    // yet still reads empty, so 108 is the highest index a clip may use.
    store::ItemHotkeyTable table(110);
    for (auto& e : table) {
        e.ModifierIndex = 2;
        e.KeyIndex = 10;
    }
    table[1].ModifierIndex = -1;  // cleared
    const RowContext ctx = Ctx("Clip History", false, {}, table);
    const auto text = [&](std::int32_t h) {
        store::ClipRecord r = TextRecord("t", 1);
        r.HotkeyIndex = h;
        return MakeRow(r, 0, ctx).text(colHotKey);
    };
    EXPECT_EQ(text(0), "Ctrl + Alt + K");
    EXPECT_EQ(text(108), "Ctrl + Alt + K");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(109), "");  // entry exists, index not valid for clips
    EXPECT_EQ(text(-1), "");
    // With the table cut to three entries, index 5 lies past the span and must give an empty text
    // rather than a read beyond it.
    const RowContext small = Ctx("Clip History", false, {}, std::span(table).first(3));
    store::ClipRecord r = TextRecord("t", 1);
    r.HotkeyIndex = 5;  // points past the table
    EXPECT_EQ(MakeRow(r, 0, small).text(colHotKey), "");
}

TEST(MakeCapturedRowTest, CategoryTextSaysHowTheClipWasFiled) {
    const std::vector<std::string> names = {"Work", "Recipes"};
    // The text is "name/kind". An index past the two names leaves the name empty, giving "/Text",
    // unlike MakeRow, which falls back to the node text.
    EXPECT_EQ(MakeCapturedRow(TextRecord("t", 5), 5, 12, names).text(colCategory), "None/Text");
    EXPECT_EQ(MakeCapturedRow(PictureRecord("Image1", "2x2"), 0, 1, names).text(colCategory), "None/Image");
    EXPECT_EQ(MakeCapturedRow(TextRecord("t", 5, 1), 5, 3, names).text(colCategory), "Recipes/Text");
    EXPECT_EQ(MakeCapturedRow(TextRecord("t", 5, 7), 5, 3, names).text(colCategory), "/Text");
}

TEST(MakeCapturedRowTest, OtherColumns) {
    store::ClipRecord r = TextRecord("hello", 9);
    r.HotkeyIndex = 0;
    // A hotkey index of 0 still shows nothing here because no hotkey table is passed.
    const ClipRow row = MakeCapturedRow(r, 9, 12, {});
    EXPECT_EQ(row.text(colTitle), "hello");
    EXPECT_EQ(row.text(colSize), "9");
    EXPECT_EQ(row.text(colSort), "12");
    // A sort text of "12" with position 11 shows the position is the sort number minus one, the
    // same rule LoadRows rows keep.
    EXPECT_EQ(row.position, 11);
    EXPECT_EQ(row.text(colSourceUrl), "http://example.org/");
    EXPECT_EQ(row.text(colHotKey), "");
    EXPECT_EQ(MakeCapturedRow(PictureRecord("Image1", "3x4"), 0, 1, {}).text(colSize), "3x4");
}

// --- compare ------------------------------------------------------------------

TEST(CompareRowsTest, ColumnNumber) {
    // Only a whole decimal integer counts. Dimensions, an empty text, a lone minus and a value too
    // big for the result all read as 0.
    EXPECT_EQ(ColumnNumber("10"), 10);
    EXPECT_EQ(ColumnNumber("-3"), -3);
    EXPECT_EQ(ColumnNumber("640x480"), 0);
    EXPECT_EQ(ColumnNumber(""), 0);
    EXPECT_EQ(ColumnNumber("-"), 0);
    EXPECT_EQ(ColumnNumber("99999999999999999999999"), 0);
}

TEST(CompareRowsTest, NumericColumnsGiveTheDifference) {
    // Numeric columns return the plain difference: 10-9=1 and 3-40=-37, and descending flips the
    // sign to 37.
    EXPECT_EQ(CompareRows(RowWith(colSort, "10"), RowWith(colSort, "9"), colSort, true), 1);
    EXPECT_EQ(CompareRows(RowWith(colSize, "3"), RowWith(colSize, "40"), colSize, true), -37);
    EXPECT_EQ(CompareRows(RowWith(colSize, "3"), RowWith(colSize, "40"), colSize, false), 37);
}

TEST(CompareRowsTest, TextColumnsCompareBytes) {
    // Text columns compare unsigned bytes and return only the sign: 'a' (0x61) is above 'B'
    // (0x42), so the result is 1, not the difference. A proper prefix sorts first, and column 8
    // lies beyond the eight columns, so it gives 0.
    EXPECT_EQ(CompareRows(RowWith(colTitle, "a"), RowWith(colTitle, "B"), colTitle, true), 1);
    EXPECT_EQ(CompareRows(RowWith(colTitle, "ab"), RowWith(colTitle, "abc"), colTitle, true), -1);
    EXPECT_EQ(CompareRows(RowWith(colTitle, "x"), RowWith(colTitle, "x"), colTitle, true), 0);
    // UTF-8 lead bytes are above ASCII, as unsigned bytes.
    EXPECT_EQ(CompareRows(RowWith(colTitle, "\xc3\xa9"), RowWith(colTitle, "z"), colTitle, true), 1);
    EXPECT_EQ(CompareRows(RowWith(colTitle, "a"), RowWith(colTitle, "B"), colTitle, false), -1);
    EXPECT_EQ(CompareRows(RowWith(colTitle, "a"), RowWith(colTitle, "B"), 8, true), 0);  // no such column
}

TEST(CompareRowsTest, SortOrders) {
    std::vector<ClipRow> titles = {RowWith(colTitle, "b"), RowWith(colTitle, "a"), RowWith(colTitle, "B"),
                                   RowWith(colTitle, "A")};
    // Byte order puts every uppercase letter before any lowercase one, and descending is the exact
    // reverse.
    EXPECT_EQ(SortedColumn(titles, colTitle, true), (std::vector<std::string>{"A", "B", "a", "b"}));
    EXPECT_EQ(SortedColumn(titles, colTitle, false), (std::vector<std::string>{"b", "a", "B", "A"}));

    std::vector<ClipRow> sorts = {RowWith(colSort, "9"), RowWith(colSort, "10"), RowWith(colSort, "1"),
                                  RowWith(colSort, "100")};
    // Numbers sort by value, not by text, so "9" comes before "10".
    EXPECT_EQ(SortedColumn(sorts, colSort, true), (std::vector<std::string>{"1", "9", "10", "100"}));
    EXPECT_EQ(SortedColumn(sorts, colSort, false), (std::vector<std::string>{"100", "10", "9", "1"}));
}

TEST(CompareRowsTest, PicturesSortAmongEmptyClipsBySize) {
    std::vector<ClipRow> rows = {RowWith(colSize, "5"), RowWith(colSize, "640x480"), RowWith(colSize, "0"),
                                 RowWith(colSize, "2"), RowWith(colSize, "16x16")};
    // Stable: the pictures and the empty clip keep their relative order.
    EXPECT_EQ(SortedColumn(rows, colSize, true), (std::vector<std::string>{"640x480", "0", "16x16", "2", "5"}));
}

TEST(SortOrderTest, SameOrderAsAStableSortWithCompareRows) {
    // Texts that share long prefixes, differ past the eighth byte, are empty,
    // hold bytes above 0x7f, or are numbers mixed with non-numbers.
    const std::vector<std::string> pool = {"",         "a",          "B",           "abcdefgh",   "abcdefghX",
                                           "abcdefghY", "abcdefgh\x01", "\xc3\xa9t\xc3\xa9", "10",        "9",
                                           "-4",        "640x480",    "0",           "0010",       "abcdefgh"};
    std::vector<ClipRow> rows;
    // A fixed seed for this linear congruential step makes the 300 rows the same on every run.
    // Taking bits from above bit 16 avoids the short cycles of the low bits.
    std::uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        ClipRow r;
        for (auto& t : r.texts) t = pool[((seed = seed * 1103515245u + 12345u) >> 16) % pool.size()];
        r.position = i;
        rows.push_back(r);
    }
    // Column 9 is past the last column, so every pair ties and the expected order is the identity.
    for (int column : std::initializer_list<int>{colTitle, colSize, colDate, colSort, colHotKey, 9}) {
        for (bool ascending : {true, false}) {
            std::vector<std::size_t> expected(rows.size());
            for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
            std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
                return CompareRows(rows[a], rows[b], column, ascending) < 0;
            });
            EXPECT_EQ(SortOrder(rows, column, ascending), expected) << "column " << column << " ascending " << ascending;
        }
    }
    // An empty row list gives an empty order.
    EXPECT_TRUE(SortOrder({}, colTitle, true).empty());
}

// --- loading a view ------------------------------------------------------------

class LoadRowsTest : public ::testing::Test {
protected:
    std::filesystem::path index() const { return folder_ / "clip.inx"; }
    void append(const store::ClipRecord& r) const { ASSERT_TRUE(store::AppendRecord(index(), r)); }

    sb::test::TempFolder folder_;
    ViewNode history_{"Clip History", 0, 0};
    // The fixture passes this table by reference, so a load may rewrite entries in it.
    store::ItemHotkeyTable hotkeys_;
};

// A missing index is made as an empty file and counts as success. Loading that empty file again
// succeeds with no rows.
TEST_F(LoadRowsTest, MissingIndexIsCreatedEmpty) {
    const LoadedRows loaded = LoadRows(index(), history_, {}, hotkeys_);
    EXPECT_TRUE(loaded.status) << loaded.status.message();
    EXPECT_TRUE(loaded.rows.empty());
    EXPECT_TRUE(std::filesystem::exists(index()));
    EXPECT_EQ(std::filesystem::file_size(index()), 0u);

    const LoadedRows again = LoadRows(index(), history_, {}, hotkeys_);
    EXPECT_TRUE(again.status);
    EXPECT_TRUE(again.rows.empty());
}

TEST_F(LoadRowsTest, NewestFirstDeletedSlotsLeaveGapsInSort) {
    append(TextRecord("first", 1));
    store::ClipRecord gone = TextRecord("gone", 1);
    gone.CategoryIndex = store::ciDeleted;
    append(gone);
    append(PictureRecord("Image1", "2x2"));
    append(TextRecord("last", 3));
    // The 100 trailing bytes are less than one whole record, since three rows are expected, and
    // the torn record is left out.
    folder_.write("clip.inx", folder_.read("clip.inx") + std::string(100, 'x'));  // torn tail

    // Rows come newest first and the deleted record is skipped. Each sort number is the record's
    // slot plus one, so "gone" at slot 1 leaves "2" missing from the sorts.
    const LoadedRows loaded = LoadRows(index(), history_, {}, hotkeys_);
    ASSERT_TRUE(loaded.status);
    ASSERT_EQ(loaded.rows.size(), 3u);
    std::vector<std::string> titles, sorts;
    for (const auto& r : loaded.rows) {
        titles.push_back(r.text(colTitle));
        sorts.push_back(r.text(colSort));
        EXPECT_EQ(ColumnNumber(r.text(colSort)) - 1, r.position);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"last", "Image1", "first"}));
    EXPECT_EQ(sorts, (std::vector<std::string>{"4", "3", "1"}));
}

TEST_F(LoadRowsTest, CategoryViewNamesTheCategory) {
    append(TextRecord("a", 1, 0));
    append(TextRecord("b", 1, 5));
    const std::vector<std::string> names = {"Work"};
    const auto history = LoadRows(index(), history_, names, hotkeys_);
    ASSERT_EQ(history.rows.size(), 2u);
    // In the history view, index 5 lies beyond the one-name list and shows the node text. In a
    // category view, every row shows that category's name.
    EXPECT_EQ(history.rows[0].text(colCategory), "Clip History");  // 5 is beyond the list
    EXPECT_EQ(history.rows[1].text(colCategory), "Work");

    const auto category = LoadRows(index(), ViewNode{"Recipes", 1, 1}, names, hotkeys_);
    ASSERT_EQ(category.rows.size(), 2u);
    EXPECT_EQ(category.rows[0].text(colCategory), "Recipes");
    EXPECT_EQ(category.rows[1].text(colCategory), "Recipes");
}

TEST_F(LoadRowsTest, FillLocatesTheItemHotkeyEntriesOfListedClips) {
    hotkeys_.resize(3);
    hotkeys_[0] = {7, 0, 40, 0, 0};   // Ctrl + A, stale location
    hotkeys_[1] = {7, 0, 41, 1, 1};   // belongs to a deleted clip
    hotkeys_[2] = {7, 0, 42, 2, 4};   // not referred to by any clip here
    store::ClipRecord withKey = TextRecord("keyed", 1);
    withKey.HotkeyIndex = 0;
    store::ClipRecord deleted = TextRecord("deleted", 1);
    deleted.HotkeyIndex = 1;
    deleted.CategoryIndex = store::ciDeleted;
    store::ClipRecord pastTable = TextRecord("past table", 1);
    pastTable.HotkeyIndex = 50;
    append(TextRecord("plain", 1));
    append(deleted);
    append(withKey);
    append(pastTable);

    // The deleted clip is skipped, so of the three rows, row 1 is "keyed" and row 0 is "past
    // table", whose index 50 lies outside the table and shows nothing.
    const auto loaded = LoadRows(index(), ViewNode{"Work", 2, 1}, {}, hotkeys_);
    ASSERT_EQ(loaded.rows.size(), 3u);
    EXPECT_EQ(loaded.rows[1].text(colHotKey), "Ctrl + A");
    EXPECT_EQ(loaded.rows[0].text(colHotKey), "");
    // Only the entry that a listed clip points at is rewritten. The deleted clip's entry and the
    // entry no clip uses stay as they were.
    EXPECT_EQ(hotkeys_[0], (store::ItemHotkey{2, 1, 2, 0, 0}));
    EXPECT_EQ(hotkeys_[1], (store::ItemHotkey{7, 0, 41, 1, 1}));
    EXPECT_EQ(hotkeys_[2], (store::ItemHotkey{7, 0, 42, 2, 4}));
    EXPECT_EQ(hotkeys_.size(), 3u);  // a fill never adds entries
}

TEST_F(LoadRowsTest, UnreadableIndexGivesAMessageAndIsLeftAlone) {
    // A directory at the index path cannot be read as a file. The load fails with a message naming
    // the file, and the directory is not replaced.
    std::filesystem::create_directory(index());  // something that is not a file
    const auto loaded = LoadRows(index(), history_, {}, hotkeys_);
    EXPECT_FALSE(loaded.status);
    EXPECT_NE(loaded.status.message().find("clip.inx"), std::string::npos);
    EXPECT_TRUE(loaded.rows.empty());
    EXPECT_TRUE(std::filesystem::is_directory(index()));
}

}  // namespace

// --- rows whose texts are read when first needed ---------------------------------

namespace {

// A record's stored bytes with every text field filled to its end (no NUL)
// and odd numbers: what a damaged record may hold.
std::string DamagedRecordBytes(char fill, std::int32_t kind, std::int32_t category) {
    // The whole record starts as the fill byte, so every text field runs to its end with no NUL
    // before the chosen integers are written at their layout offsets.
    std::string bytes(store::kClipRecordSize, fill);
    store::PutInt32(bytes.data() + store::layout::Kind, kind);
    store::PutInt32(bytes.data() + store::layout::ContentOffset, 7);
    store::PutInt32(bytes.data() + store::layout::HtmlOffset, 2);  // before the content: a negative size
    store::PutInt32(bytes.data() + store::layout::CategoryIndex, category);
    store::PutInt32(bytes.data() + store::layout::HotkeyIndex, 1);
    return bytes;
}

std::string Bytes(const store::ClipRecord& r) {
    // Copying the encoded bytes into a string lets whole records be joined into an index file byte
    // for byte.
    const store::RecordBytes b = r.Encode();
    return std::string(b.data(), b.size());
}

// Building the vector through the table's iterators reads every row, which is how tests force all
// texts to load.
std::vector<ClipRow> AllRows(const ClipRowTable& rows) { return {rows.begin(), rows.end()}; }

}  // namespace

TEST_F(LoadRowsTest, RowsReadLaterShowTheirRecordsAsAFillWould) {
    hotkeys_.resize(2);
    hotkeys_[1] = {0, 0, 0, 2, 3};
    const std::vector<std::string> records = {
        Bytes(TextRecord("first", 4)),
        DamagedRecordBytes('x', store::ckRtf, 0),      // damaged, in the middle of the file
        Bytes(PictureRecord("Image1", "640x480")),
        DamagedRecordBytes('\xff', 77, 9),              // an unknown kind, a category past the list
        Bytes(TextRecord("last", 12, 1)),
    };
    std::string file;
    for (const auto& r : records) file += r;
    folder_.write("clip.inx", file);
    std::vector<std::string> names = {"Work", "Home"};

    const LoadedRows loaded = LoadRows(index(), history_, names, hotkeys_);
    ASSERT_TRUE(loaded.status);
    ASSERT_EQ(loaded.rows.size(), records.size());
    // Straight after the fill no row has read its texts.
    EXPECT_EQ(loaded.rows.rowsWithTexts(), 0u);  // nothing read before it is needed

    // What a row reads later does not follow what changed since the fill: the
    // category list, the hotkey entries, records appended to the index.
    names[0] = "Renamed";
    hotkeys_[1] = {};
    store::ClipRecord appended = TextRecord("appended", 1);
    append(appended);

    // The rows are expected to use the hotkey entries and names as they were at the fill, not the
    // later rename, the cleared entry or the appended record.
    const std::vector<store::ItemHotkey> keysAtFill = {{}, {0, 0, 0, 2, 3}};
    const std::vector<std::string> namesAtFill = {"Work", "Home"};
    for (std::size_t row = 0; row < records.size(); ++row) {
        // Rows are newest first over five records, so row r shows slot 4 - r: row 0 is "last" and
        // row 4 is "first".
        const std::int64_t position = static_cast<std::int64_t>(records.size() - 1 - row);
        const ClipRow expected = MakeRow(store::ClipRecord::Decode(records[static_cast<std::size_t>(position)]),
                                         position, Ctx("Clip History", false, namesAtFill, keysAtFill));
        const ClipRow got = loaded.rows[row];
        EXPECT_EQ(got.position, position);
        EXPECT_EQ(got.kind, expected.kind);
        for (int c = 0; c < kClipColumnCount; ++c) EXPECT_EQ(got.text(c), expected.text(c)) << row << " " << c;
    }
    EXPECT_EQ(loaded.rows.rowsWithTexts(), records.size());
}

TEST_F(LoadRowsTest, SortingUnreadRowsOrdersAsReadRowsAndLeavesThemUnread) {
    const char* titles[] = {"pear", "Apple", "pear", "", "apple pie", "Zebra", "\xc3\xa4pfel", "pea"};
    std::int32_t length = 90;
    for (const char* t : titles) {
        append(TextRecord(t, length));
        // The lengths run 90, then 90*37%101 = 98, then 98*37%101 = 91, and so on, giving a mix of
        // sizes to sort by.
        length = (length * 37) % 101;
    }
    append(PictureRecord("Image1", "10x10"));
    const LoadedRows unread = LoadRows(index(), history_, {}, hotkeys_);
    LoadedRows read = LoadRows(index(), history_, {}, hotkeys_);
    // Reading every row of `read` gives the reference rows, while `unread` is left untouched to
    // check sorting without reading.
    const std::vector<ClipRow> rows = AllRows(read.rows);  // reads every row of `read`
    // A row whose title was edited after the fill sorts by its new title.
    LoadedRows edited = LoadRows(index(), history_, {}, hotkeys_);
    // The edit comes before any sort, and the edited table must order row 2 by "aaa" in every
    // column's sort.
    edited.rows.setText(2, colTitle, "aaa");
    std::vector<ClipRow> editedRows = rows;
    editedRows[2].texts[colTitle] = "aaa";

    for (int column = 0; column < kClipColumnCount; ++column) {
        for (bool ascending : {true, false}) {
            EXPECT_EQ(unread.rows.sortOrder(column, ascending), SortOrder(rows, column, ascending))
                << column << ascending;
            EXPECT_EQ(read.rows.sortOrder(column, ascending), SortOrder(rows, column, ascending));
            EXPECT_EQ(edited.rows.sortOrder(column, ascending), SortOrder(editedRows, column, ascending));
        }
    }
    // Sorting every column both ways must not have read any row of `unread`.
    EXPECT_EQ(unread.rows.rowsWithTexts(), 0u);

    // A title edited between two sorts by the same column counts in the second.
    LoadedRows twice = LoadRows(index(), history_, {}, hotkeys_);
    // Sorting by the same column twice must not reuse the first order once a title has changed
    // between the sorts.
    EXPECT_EQ(twice.rows.sortOrder(colTitle, true), SortOrder(rows, colTitle, true));
    twice.rows.setText(2, colTitle, "aaa");
    EXPECT_EQ(twice.rows.sortOrder(colTitle, true), SortOrder(editedRows, colTitle, true));
    EXPECT_EQ(twice.rows.sortOrder(colTitle, false), SortOrder(editedRows, colTitle, false));
}

TEST_F(LoadRowsTest, ARowWhoseRecordHasGoneKeepsOnlyItsNumber) {
    append(TextRecord("a", 1));
    append(TextRecord("b", 2));
    append(TextRecord("c", 3));
    const LoadedRows loaded = LoadRows(index(), history_, {}, hotkeys_);
    ASSERT_EQ(loaded.rows.size(), 3u);
    // The file is cut to a single record after the fill, so rows 0 and 1 point at slots that no
    // longer exist.
    std::filesystem::resize_file(index(), store::kClipRecordSize);  // only "a" is left
    EXPECT_EQ(loaded.rows.text(2, colTitle), "a");
    const ClipRow gone = loaded.rows[0];
    EXPECT_EQ(gone.position, 2);
    // A row whose record is gone keeps only its sort number, "3" for slot 2, and every other text
    // is empty.
    for (int c = 0; c < kClipColumnCount; ++c) EXPECT_EQ(gone.text(c), c == colSort ? "3" : "") << c;
    // Sorting reads what is there and puts the gone rows among the empty texts.
    EXPECT_EQ(loaded.rows.sortOrder(colTitle, false), (std::vector<std::size_t>{2, 0, 1}));
}
