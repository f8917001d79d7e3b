#include "store/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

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
    for (const auto& v : views) {
        const std::string prefix = df.IndexPrefix(v.role, "Work");
        EXPECT_EQ(df.IndexOfPrefix(prefix).path().lexically_normal(), v.index.path().lexically_normal()) << prefix;
    }
    EXPECT_EQ(df.Category("Work")->path(), t / "data" / "Workclip.inx");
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
    EXPECT_EQ(df.NextImage().title, "Image1");
    EXPECT_EQ(df.NextImage().path, t / "Image" / "Image1.BMP");
    EXPECT_EQ(df.ImageOfTitle(ViewRole::History, "Image0"), t / "Image" / "image0.bmp");
    EXPECT_EQ(df.NextImage(ViewRole::Trash).path, t / "Image" / "Trush" / "Image0.BMP");
}
