/*
 * Checks how DataFolder maps view roles and category names to index files, pictures and named
 * lists, and that it finds existing files whatever their letter case. Each test builds a
 * DataFolder over a fresh TempFolder. Lookups go both ways: from a role to a prefix, and from a
 * prefix back to an index. Every read, append or truncate must act on the file already on disk
 * under its own spelling rather than create a second file.
 */
#include "store/data_folder.h"
#include "store/file_io.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

using namespace sb::store;
using sb::test::TempFolder;

TEST(DataFolderTest, EachViewsPrefixAndIndexNameTheSameFile) {
    TempFolder t;
    const DataFolder df(DefaultEnv(), t.path());
    const struct {
        ViewRole role;
        ClipIndex index;
    } views[] = {
        {ViewRole::History, df.History()},
        {ViewRole::Trash, df.Trash()},
        {ViewRole::SearchResults, df.SearchResults()},
        {ViewRole::Category, *df.Category("Work")},
    };
    // For each view, the prefix from IndexPrefix must lead IndexOfPrefix back to the file the
    // direct accessor gives. Both paths are normalized first, so equal paths written differently
    // compare equal.
    for (const auto& v : views) {
        const std::string prefix = df.IndexPrefix(v.role, "Work");
        EXPECT_EQ(df.IndexOfPrefix(prefix).path().lexically_normal(), v.index.path().lexically_normal()) << prefix;
    }
    EXPECT_EQ(df.Category("Work")->path(), t / "data" / "Workclip.inx");
    // Empty names, "..", and names with either kind of slash give no index at all.
    for (const char* unsafe : {"", "..", "a/b", "a\\b"}) EXPECT_FALSE(df.Category(unsafe)) << unsafe;
}

TEST(DataFolderTest, NamedFilesAndPicturesAreFoundInAnySpelling) {
    TempFolder t;
    const DataFolder df(DefaultEnv(), t.path());
    ASSERT_TRUE(df.CreateFolders());
    t.write("CLIPSAVE.BUF", std::string("abc\0\0", 5));
    t.write("list.DAT", "Clip History\r\nTrash\r\n");
    t.write("Image/image0.bmp", "x");
    EXPECT_EQ(df.Buffer().path(), t / "CLIPSAVE.BUF");
    EXPECT_EQ(df.LoadList(kTreeFile), (LineList{"Clip History", "Trash"}));
    ASSERT_TRUE(df.SaveList(kTreeFile, {"Clip History"}));
    EXPECT_EQ(t.read("list.DAT"), "Clip History\r\n");  // saved under its own spelling
    // image0.bmp already takes number 0, so the next free number is 1, and the new file gets the
    // spelling Image1.BMP rather than the spelling of the existing file.
    EXPECT_EQ(df.NextImage().title, "Image1");
    EXPECT_EQ(df.NextImage().path, t / "Image" / "Image1.BMP");
    EXPECT_EQ(df.ImageOfTitle(ViewRole::History, "Image0"), t / "Image" / "image0.bmp");
    // A number is free only when neither picture folder has it.
    EXPECT_EQ(df.NextImage(ViewRole::Trash).path, t / "Image" / "Trush" / "Image1.BMP");
}

// A folder copied from another system may spell the index and buffer files
// otherwise: each is found before it is read and before it is created, so
// its clips show and no second file appears beside it.
TEST(DataFolderTest, IndexAndBufferFilesAreFoundInAnySpelling) {
    struct Case {
        const char* spelled;
        std::function<ClipIndex(const DataFolder&)> index;
    };
    const std::vector<Case> cases = {
        {"Clip.inx", [](const DataFolder& df) { return df.History(); }},
        {"CLIP.INX", [](const DataFolder& df) { return df.IndexOfPrefix(df.IndexPrefix(ViewRole::History)); }},
        {"TrushClip.inx", [](const DataFolder& df) { return df.Trash(); }},
        {"trushCLIP.inx", [](const DataFolder& df) { return df.IndexOfPrefix(df.IndexPrefix(ViewRole::Trash)); }},
        {"SearchClip.INX", [](const DataFolder& df) { return df.SearchResults(); }},
        {"Searchclip.inx",
         [](const DataFolder& df) { return df.IndexOfPrefix(df.IndexPrefix(ViewRole::SearchResults)); }},
        {"data/WORKclip.inx", [](const DataFolder& df) { return *df.Category("Work"); }},
        {"data/workClip.Inx",
         [](const DataFolder& df) { return df.IndexOfPrefix(df.IndexPrefix(ViewRole::Category, "Work")); }},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const DataFolder df(DefaultEnv(), t.path());
        ASSERT_TRUE(df.CreateFolders());
        ClipRecord r;
        r.Title = "from elsewhere";
        // AppendRecord writes straight to the odd spelling, so the accessor can only see this file
        // by matching names without regard to case.
        ASSERT_TRUE(AppendRecord(t / c.spelled, r));
        const ClipIndex index = c.index(df);
        EXPECT_EQ(index.Count(), 1) << c.spelled;
        ASSERT_TRUE(index.Append(r)) << c.spelled;
        EXPECT_EQ(CountRecords(t / c.spelled), 2) << c.spelled << ": appended beside it";
        // CreateEmpty must truncate the found file to zero bytes instead of creating a new one
        // under the plain spelling.
        ASSERT_TRUE(index.CreateEmpty()) << c.spelled;
        EXPECT_EQ(FileSize(t / c.spelled), 0u) << c.spelled;
        const fs::path folder = (t / c.spelled).parent_path();
        // For the cases under data/, the index is expected to be the only entry in that folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                  folder == t.path() ? 3 : 1)
            << c.spelled << ": a second index appeared";  // data, Image and the index
    }

    for (const char* spelled : {"ClipSave.buf", "CLIPSAVE.BUF"}) {
        TempFolder t;
        // Five bytes, the text abc and two NULs, so BufferEnd must report 5.
        t.write(spelled, std::string("abc\0\0", 5));
        const DataFolder df(DefaultEnv(), t.path());
        // The window builds its buffer from the plain name.
        ClipBuffer buffer(DefaultEnv(), t / kBufferFile);
        buffer.Open();
        EXPECT_EQ(buffer.BufferEnd(), 5) << spelled;
        std::int64_t offset = 0, length = 0;
        ASSERT_TRUE(buffer.AppendViewerText("d", &offset, &length));
        // The viewer text is stored followed by two NUL bytes, so "d" adds three bytes to the
        // existing file for eight in all.
        EXPECT_EQ(t.read(spelled), std::string("abc\0\0d\0\0", 8)) << spelled;
        EXPECT_FALSE(fs::exists(t / kBufferFile)) << spelled;
        EXPECT_EQ(df.Buffer().path(), t / spelled);
    }
}
