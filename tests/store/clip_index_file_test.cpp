/*
 * Checks the clip index, a file of fixed-size records: counting, reading, rewriting in place,
 * marking deleted and appending, including torn tails and record numbers outside the file. It then
 * checks the index and picture paths each view uses. Last, it checks that the record scan visits
 * the same bytes whether the file is mapped or read in chunks, even when the file shrinks during a
 * mapped scan.
 */
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace sb::store;
using sb::test::TempFolder;

namespace {
// A record with only its title and category set; the category defaults to ciUnfiledText.
ClipRecord Rec(const std::string& title, std::int32_t category = ciUnfiledText) {
    ClipRecord r;
    r.Title = title;
    r.CategoryIndex = category;
    return r;
}
}  // namespace

// Two records plus "xy" make 1,130 bytes, so a record is 564 bytes. The 2 trailing bytes count as
// no record, and numbers 2 and -1 give nothing.
TEST(ClipIndexFileTest, CountsWholeRecordsAndIgnoresTrailingBytes) {
    TempFolder t;
    const auto p = t / "clip.inx";
    EXPECT_EQ(CountRecords(p), 0);  // missing file
    ASSERT_TRUE(AppendRecord(p, Rec("a")));
    ASSERT_TRUE(AppendRecord(p, Rec("b")));
    t.write("clip.inx", t.read("clip.inx") + "xy");  // 1,130 bytes
    EXPECT_EQ(CountRecords(p), 2);
    EXPECT_EQ(ReadRecord(p, 1)->Title, "b");
    EXPECT_FALSE(ReadRecord(p, 2));
    EXPECT_FALSE(ReadRecord(p, -1));
    EXPECT_EQ(ReadAllRecords(p)->size(), 2u);
}

// Rewriting records 0 and 2 overwrites their slots, so the size stays 3 × 564 bytes and record 1
// is untouched.
TEST(ClipIndexFileTest, RewriteReplacesInPlaceAtBothEndsAndKeepsTheSize) {
    TempFolder t;
    const auto p = t / "clip.inx";
    for (const char* title : {"a", "b", "c"}) ASSERT_TRUE(AppendRecord(p, Rec(title)));
    const auto before = std::filesystem::file_size(p);
    ASSERT_TRUE(RewriteRecord(p, 0, Rec("first")));
    ASSERT_TRUE(RewriteRecord(p, 2, Rec("last")));
    EXPECT_EQ(std::filesystem::file_size(p), before);
    auto all = *ReadAllRecords(p);
    EXPECT_EQ(all[0].Title, "first");
    EXPECT_EQ(all[1].Title, "b");
    EXPECT_EQ(all[2].Title, "last");
}

// A number past the last record or below 0, or a missing file, makes the write fail without
// changing the file or creating one.
TEST(ClipIndexFileTest, NumbersOutsideTheFileAreRefusedAndNothingIsWritten) {
    TempFolder t;
    const auto p = t / "clip.inx";
    ASSERT_TRUE(AppendRecord(p, Rec("a")));
    const std::string before = t.read("clip.inx");
    EXPECT_FALSE(RewriteRecord(p, 1, Rec("x")));
    EXPECT_FALSE(RewriteRecord(p, -1, Rec("x")));
    EXPECT_FALSE(MarkDeleted(p, 5));
    EXPECT_FALSE(RewriteRecord(t / "missing.inx", 0, Rec("x")));
    EXPECT_EQ(t.read("clip.inx"), before);
    EXPECT_FALSE(std::filesystem::exists(t / "missing.inx"));
}

TEST(ClipIndexFileTest, MarkDeletedKeepsEveryOtherRecordNumber) {
    TempFolder t;
    const auto p = t / "clip.inx";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppendRecord(p, Rec("clip" + std::to_string(i))));
    // MarkDeleted flags the record in its own slot: its title stays, and record 4 keeps its
    // number.
    ASSERT_TRUE(MarkDeleted(p, 3));
    auto all = *ReadAllRecords(p);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all[3].IsDeleted());
    EXPECT_EQ(all[3].Title, "clip3");
    EXPECT_EQ(all[4].Title, "clip4");
    EXPECT_FALSE(all[4].IsDeleted());
}

TEST(ClipIndexFileTest, AppendAfterATornTailStaysAlignedAndCutsNothing) {
    TempFolder t;
    const auto p = t / "clip.inx";
    ASSERT_TRUE(AppendRecord(p, Rec("whole")));
    const std::string torn = Rec("torn").Encode().data();  // first bytes only
    // 100 bytes of a record are left at the tail. The next append begins a fresh slot at 1,128
    // rather than at 564 + 100 = 664, so the torn slot reads as deleted record 1 and "next" is
    // record 2.
    t.write("clip.inx", t.read("clip.inx") + std::string(Rec("torn").Encode().data(), 100));
    ASSERT_TRUE(AppendRecord(p, Rec("next")));
    auto all = *ReadAllRecords(p);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Title, "whole");
    EXPECT_TRUE(all[1].IsDeleted());  // the torn slot is skipped by readers
    EXPECT_EQ(all[2].Title, "next");
}

TEST(ClipIndexFileTest, CreateEmptyIndexCutsAnExistingFile) {
    TempFolder t;
    const auto p = t / "searchclip.inx";
    ASSERT_TRUE(AppendRecord(p, Rec("a")));
    // An existing index is cut to zero bytes, not appended to.
    ASSERT_TRUE(CreateEmptyIndex(p));
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
}

TEST(IndexPathsTest, EveryViewHasItsIndexAndPictureFolder) {
    const std::filesystem::path df = "/d";
    // History, trash and search results each have a fixed index name in the data folder. A
    // category's index is its name before clip.inx under data, and trash pictures have their own
    // folder.
    EXPECT_EQ(IndexPathFromPrefix(IndexPrefixFor(df, ViewRole::History)), "/d/clip.inx");
    EXPECT_EQ(IndexPathFromPrefix(IndexPrefixFor(df, ViewRole::Category, "Work")), "/d/data/Workclip.inx");
    EXPECT_EQ(IndexPathFromPrefix(IndexPrefixFor(df, ViewRole::Trash)), "/d/trushclip.inx");
    EXPECT_EQ(IndexPathFromPrefix(IndexPrefixFor(df, ViewRole::SearchResults)), "/d/searchclip.inx");
    EXPECT_EQ(ImageFolderFor(df, ViewRole::Trash), "/d/Image/Trush/");
    EXPECT_EQ(ImageFolderFor(df, ViewRole::Category), "/d/Image/");
    EXPECT_EQ(*CategoryIndexPath(df, "Work"), "/d/data/Workclip.inx");
}

TEST(IndexPathsTest, HostileCategoryNamesHaveNoPath) {
    // Empty names, names with a slash or backslash, and names made only of dots get no path;
    // spaces and & are allowed.
    for (const char* name : {"", "../../etc/x", "a/b", "..", "a\\b", "..."})
        EXPECT_FALSE(CategoryIndexPath("/d", name)) << name;
    EXPECT_TRUE(CategoryIndexPath("/d", "Rezepte & Notizen"));
}

namespace {
// The titles ForEachRecordBytes visits, in order.
std::vector<std::string> VisitedTitles(Env& env, const fs::path& p) {
    // Also checks that the visited numbers run 0, 1, 2 and on with no gap.
    std::vector<std::string> titles;
    EXPECT_TRUE(ForEachRecordBytes(env, p, [&](std::int64_t i, std::string_view bytes) {
        EXPECT_EQ(static_cast<std::size_t>(i), titles.size());
        titles.push_back(ClipRecord::Decode(bytes).Title);
    }));
    return titles;
}
}  // namespace

TEST(ClipIndexFileTest, RecordBytesAreTheSameMappedOrRead) {
    TempFolder t;
    const auto p = t / "clip.inx";
    // More than one window of a mapping, and a torn tail.
    std::string bytes;
    std::vector<std::string> expected;
    // 70,000 records of 564 bytes make 39,480,000 bytes, followed by a 4-byte torn tail that
    // neither way of reading visits.
    for (int i = 0; i < 70000; ++i) {
        expected.push_back("clip " + std::to_string(i));
        const RecordBytes r = Rec(expected.back()).Encode();
        bytes.append(r.data(), r.size());
    }
    t.write("clip.inx", bytes + "torn");
    sb::test::FaultEnv reading(DefaultEnv());  // offers no mapping: reads in chunks
    EXPECT_EQ(VisitedTitles(DefaultEnv(), p), expected);
    EXPECT_EQ(VisitedTitles(reading, p), expected);
    // ReadAllRecords also ends at the last whole record.
    EXPECT_EQ(ReadAllRecords(p)->back().Title, "clip 69999");
}

TEST(ClipIndexFileTest, AnIndexCutDuringAMappedScanEndsItAtTheNewEnd) {
    TempFolder t;
    const auto p = t / "clip.inx";
    // 8,192 bytes hold 14 records of 564 bytes (7,896 bytes) and 296 bytes of record 14. The scan
    // therefore stops after r13 and still reports success.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(AppendRecord(p, Rec("r" + std::to_string(i))));
    // Cut to two pages (14 whole records and a part) while record 3 is
    // visited: the pages after them are no longer part of the file, which
    // faults a mapping.
    std::vector<std::string> titles;
    EXPECT_TRUE(ForEachRecordBytes(DefaultEnv(), p, [&](std::int64_t i, std::string_view bytes) {
        titles.push_back(ClipRecord::Decode(bytes).Title);
        if (i == 3) fs::resize_file(p, 8192);
    }));
    std::vector<std::string> expected;
    for (int i = 0; i < 14; ++i) expected.push_back("r" + std::to_string(i));
    EXPECT_EQ(titles, expected);
    // The program goes on reading (and mapping) files as before.
    EXPECT_EQ(VisitedTitles(DefaultEnv(), p), expected);
}
