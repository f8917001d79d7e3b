/*
 * Checks how a page folder name is made from a clip's source window and date, which names
 * PageFolderPath accepts as a folder directly inside the data folder, and the scratch files
 * written there. PageFolderName makes the name, PageFolderPath and PageFilePath turn it into a
 * path or refuse it, and PageFileExists and FindPageFile look for the page file inside such a
 * folder.
 */
#include "web/page_folder.h"
#include "web/scratch_files.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using sb::store::ClipRecord;

ClipRecord Record(std::string sourceWindow, std::string dateText) {
    ClipRecord r;
    r.Kind = sb::store::ckHtml;
    r.SourceWindow = std::move(sourceWindow);
    r.DateText = std::move(dateText);
    return r;
}

TEST(PageFolderNameTest, Names) {
    struct Case {
        const char* window;
        const char* date;
        const char* expected;
    } cases[] = {
        {"Latest news - Web Browser", "2024/05/01 12:34:56", "Latest news -20240501 123456"},
        {"Text Editor", "01.05.2024 12:34", "01.05.2024 1234"},
        {"a-b - Browser", "x", "a-x"},
        {"What? <b> \"q\" | * - Browser", "d", "What b q   -d"},
        {"C:\\dir/x - B", "t", "Cdirx -t"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sb::web::PageFolderName(Record(c.window, c.date)), c.expected) << c.window;

    // Same window title up to the "-" and the same date: one shared folder.
    EXPECT_EQ(sb::web::PageFolderName(Record("Page - Browser A", "d1")),
              sb::web::PageFolderName(Record("Page - Other", "d1")));
}

// Empty, ".", "..", names with either slash, absolute names, 256 characters and an embedded NUL
// are refused. A name that merely starts with dots, like "...x", is accepted.
TEST(PageFolderPathTest, RefusesNamesLeavingTheDataFolder) {
    const fs::path data = "/data";
    for (std::string_view bad : {"", ".", "..", "a/b", "../x", "a\\b", "/abs"})
        EXPECT_FALSE(sb::web::PageFolderPath(data, bad).has_value()) << bad;
    EXPECT_FALSE(sb::web::PageFolderPath(data, std::string(256, 'x')).has_value());
    EXPECT_FALSE(sb::web::PageFolderPath(data, std::string("a\0b", 3)).has_value());

    EXPECT_EQ(sb::web::PageFolderPath(data, "Page -20240501"), fs::path("/data/Page -20240501"));
    EXPECT_EQ(sb::web::PageFilePath(data, "...x"), fs::path("/data/...x/HTMLBuffer.htm"));
    // A record whose name comes out as ".." gets no folder at all.
    EXPECT_FALSE(sb::web::PageFolderPath(data, sb::web::PageFolderName(Record("", ".:."))).has_value());
}

// The 15 bytes include CR LF, a lone LF and a NUL, and must come back unchanged. Clearing leaves
// an empty file in place, and writing into a folder that does not exist reports failure.
TEST(ScratchFilesTest, WritesBytesExactly) {
    sb::test::TempFolder tmp;
    const std::string bytes("<p>a\r\nb\n\0c</p>", 15);
    ASSERT_TRUE(sb::web::WriteHtmlBuffer(tmp.path(), bytes).ok());
    EXPECT_EQ(tmp.read("HTMLBuffer.htm"), bytes);
    ASSERT_TRUE(sb::web::ClearHtmlBuffer(tmp.path()).ok());
    EXPECT_TRUE(fs::exists(tmp / "HTMLBuffer.htm"));
    EXPECT_EQ(tmp.read("HTMLBuffer.htm"), "");

    ASSERT_TRUE(sb::web::WriteScratchFile(tmp.path(), sb::web::kTextBufferFile, "plain").ok());
    EXPECT_EQ(tmp.read("TextBuffer.htm"), "plain");
    EXPECT_EQ(sb::web::RtfBufferPath(tmp.path()), tmp / "RTFBuffer.RTF");

    EXPECT_FALSE(sb::web::WriteHtmlBuffer(tmp / "missing", "x").ok());
}

// The page file must exist, not just its folder. FindPageFile matches names without regard to
// case. "." and "" never count, even with HTMLBuffer.htm in the data folder itself.
TEST(ScratchFilesTest, PageFileExists) {
    sb::test::TempFolder tmp;
    EXPECT_FALSE(sb::web::PageFileExists(tmp.path(), "Page -1"));
    fs::create_directories(tmp / "Page -1");
    EXPECT_FALSE(sb::web::PageFileExists(tmp.path(), "Page -1"));  // folder without its page file
    tmp.write("Page -1/HTMLBuffer.htm", "<html>");
    EXPECT_TRUE(sb::web::PageFileExists(tmp.path(), "Page -1"));

    tmp.write("Other -2/htmlbuffer.HTM", "<html>");  // spelled differently on disk
    ASSERT_TRUE(sb::web::FindPageFile(tmp.path(), "other -2").has_value());
    EXPECT_EQ(*sb::web::FindPageFile(tmp.path(), "other -2"), tmp / "Other -2/htmlbuffer.HTM");

    tmp.write("HTMLBuffer.htm", "scratch");
    EXPECT_FALSE(sb::web::PageFileExists(tmp.path(), "."));
    EXPECT_FALSE(sb::web::PageFileExists(tmp.path(), ""));
}

}  // namespace
