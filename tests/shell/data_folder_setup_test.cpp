// Start-up's repairs of the data folder, on temporary folders: a lost
// history keeps the content other index files still point at.
#include "shell/data_folder_setup.h"
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/file_io.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sb::store;
using sb::shell::StartNewHistoryIfLost;
using sb::test::TempFolder;
using namespace std::string_literals;

// Builds a text record whose content spans [offset, offset + length), with HtmlOffset marking the
// end of that span.
ClipRecord TextAt(std::int32_t offset, std::int32_t length, std::int32_t category = ciUnfiledText) {
    ClipRecord r;
    r.Kind = ckText;
    r.ContentOffset = offset;
    r.HtmlOffset = offset + length;
    r.CategoryIndex = category;
    r.Title = "kept";
    return r;
}

// The s suffix makes a std::string from the whole literal, including the NULs, instead of stopping
// at the first one.
const std::string kOldBuffer = "first\0\0second clip\0\0"s;  // blocks at 0 (7) and 7 (14)

TEST(DataFolderSetupTest, LostHistoryKeepsTheBufferWhileOtherIndexesHaveRecords) {
    struct Case {
        const char* name;
        std::function<void(TempFolder&)> seed;
        bool bufferKept;
    };
    // Any other index with at least one record keeps the old buffer, including a category file
    // named in upper case.
    const std::vector<Case> cases = {
        {"the trash has records",
         [](TempFolder& t) { ASSERT_TRUE(AppendRecord(TrashIndexPath(t.path()), TextAt(7, 14))); }, true},
        {"a category has records",
         [](TempFolder& t) { ASSERT_TRUE(AppendRecord(t / "data/Workclip.inx", TextAt(0, 7, 0))); }, true},
        {"a category spelled otherwise has records",
         [](TempFolder& t) { ASSERT_TRUE(AppendRecord(t / "data/WORKCLIP.INX", TextAt(0, 7, 0))); }, true},
        {"the search results have records",
         [](TempFolder& t) { ASSERT_TRUE(AppendRecord(SearchIndexPath(t.path()), TextAt(0, 7))); }, true},
        {"every other index is empty",
         [](TempFolder& t) {
             // Index files that exist but are empty count as having no records.
             t.write("trushclip.inx", "");
             t.write("data/Workclip.inx", "");
         },
         false},
        {"there are no other indexes", [](TempFolder&) {}, false},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.makeDataFolder();
        t.write("clipsave.buf", kOldBuffer);
        // "old" is no valid record list. It only shows whether clipsave.inx was rewritten.
        t.write("clipsave.inx", "old");
        c.seed(t);
        const DataFolder data(DefaultEnv(), t.path());
        // No clip.inx is present in any case, so every case takes the lost-history path and gets
        // an empty history index.
        ASSERT_TRUE(StartNewHistoryIfLost(data)) << c.name;
        EXPECT_EQ(FileSize(HistoryIndexPath(t.path())), 0u) << c.name;
        if (c.bufferKept) {
            EXPECT_EQ(t.read("clipsave.buf"), kOldBuffer) << c.name;
            EXPECT_EQ(t.read("clipsave.inx"), "old") << c.name << ": only missing files are made";
        } else {
            // With nothing left pointing into it, the buffer is removed and clipsave.inx is cut to
            // zero bytes.
            EXPECT_FALSE(fs::exists(t / "clipsave.buf")) << c.name;
            EXPECT_EQ(FileSize(t / "clipsave.inx"), 0u) << c.name;
        }
    }
}

// With the buffer gone but records left, the next block lands past the
// furthest one they use: an old clip never shows a new clip's text.
TEST(DataFolderSetupTest, NewBlocksStartPastTheRecordsOfALostBuffer) {
    struct Case {
        const char* name;
        bool historyThere;
        bool emptyBuffer;  // else missing
    };
    const Case cases[] = {
        {"history lost, trash left", false, false},
        {"history there, buffer missing", true, false},
        {"history there, buffer empty", true, true},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.makeDataFolder();
        if (c.emptyBuffer) t.write("clipsave.buf", "");
        // Trash spans 100 to 120 and Work spans 40 to 50. When present, the history spans 300 to
        // 312.
        ASSERT_TRUE(AppendRecord(TrashIndexPath(t.path()), TextAt(100, 20)));
        ASSERT_TRUE(AppendRecord(t / "data/Workclip.inx", TextAt(40, 10, 0)));
        if (c.historyThere) ASSERT_TRUE(AppendRecord(HistoryIndexPath(t.path()), TextAt(300, 12)));
        const DataFolder data(DefaultEnv(), t.path());
        ASSERT_TRUE(StartNewHistoryIfLost(data)) << c.name;

        ClipBuffer buffer = data.Buffer();
        buffer.Open();
        // The end is the furthest record end: 300 + 12 = 312 with the history present, and
        // otherwise the larger of 120 and 50, which is 120.
        const std::int64_t expected = c.historyThere ? 312 : 120;
        EXPECT_EQ(buffer.BufferEnd(), expected) << c.name;
        std::int64_t offset = -1, length = 0;
        ASSERT_TRUE(buffer.AppendViewerText("a new clip", &offset, &length)) << c.name;
        EXPECT_EQ(offset, expected) << c.name;
        // The trash clip's block at 100 reads empty up to its first NUL, so the new text did not
        // land under it.
        const auto old = buffer.ReadContentBlock(*ReadRecord(TrashIndexPath(t.path()), 0));
        ASSERT_TRUE(old) << c.name;
        EXPECT_EQ(UpToNul(*old), "") << c.name << ": an old clip shows the new text";
    }
}

TEST(DataFolderSetupTest, AHealthyFolderIsLeftAlone) {
    TempFolder t;
    t.makeDataFolder();
    t.write("clipsave.buf", kOldBuffer);
    ASSERT_TRUE(AppendRecord(HistoryIndexPath(t.path()), TextAt(7, 14)));
    // The history exists with a record inside the buffer, so no repair runs, and a trash record
    // past the end does not make start-up rewrite the buffer.
    ASSERT_TRUE(AppendRecord(TrashIndexPath(t.path()), TextAt(500, 14)));  // points past the end: damage
    ASSERT_TRUE(StartNewHistoryIfLost(DataFolder(DefaultEnv(), t.path())));
    EXPECT_EQ(t.read("clipsave.buf"), kOldBuffer);
}

}  // namespace

namespace {

// "Clip.inx" from another system is the history: no lost-history start.
TEST(DataFolderSetupTest, AHistorySpelledOtherwiseIsNotLost) {
    for (const char* spelled : {"Clip.inx", "CLIP.INX"}) {
        TempFolder t;
        t.makeDataFolder();
        // The buffer is also spelled otherwise and must stay untouched, which shows it was matched
        // as the existing buffer.
        t.write("ClipSave.BUF", kOldBuffer);
        ASSERT_TRUE(AppendRecord(t / spelled, TextAt(0, 7)));
        ASSERT_TRUE(StartNewHistoryIfLost(DataFolder(DefaultEnv(), t.path())));
        EXPECT_EQ(CountRecords(t / spelled), 1) << spelled;
        // No second history is made beside the one spelled otherwise.
        EXPECT_FALSE(fs::exists(t / "clip.inx")) << spelled;
        EXPECT_EQ(t.read("ClipSave.BUF"), kOldBuffer) << spelled;
    }
}

}  // namespace
