// Which local files the HTML view may read.
#include "web/url_policy.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sb::web {
namespace {

namespace fs = std::filesystem;

// Expectations cover lexical escapes with "..", a sibling folder whose name only begins alike,
// symlinks leading out, and paths that do not exist yet.
TEST(UrlPolicyTest, OnlyFilesOfThePageFolderAndTheDataFolderMayBeRead) {
    test::TempFolder tmp;
    const fs::path data = tmp.path() / "data";
    const fs::path page = data / "Page -20261217";
    fs::create_directories(page);
    fs::create_directories(tmp.path() / "outside");
    fs::create_directories(tmp.path() / "data2");
    // These links sit inside the page folder but point into "outside", so a check on the path text
    // alone would wrongly accept them.
    fs::create_directory_symlink(tmp.path() / "outside", page / "linked-folder");
    fs::create_symlink(tmp.path() / "outside" / "x.png", page / "linked.png");
    // later.png is never written, so this link dangles, and the policy is still expected to refuse
    // it.
    fs::create_symlink(tmp.path() / "outside" / "later.png", page / "dangling.png");
    tmp.write("outside/x.png", "x");
    // The page folder lies inside the data folder, so either root alone would admit page files.
    const std::vector<fs::path> roots = {data, page};
    const struct {
        fs::path file;
        bool allowed;
    } cases[] = {
        {page / "1.png", true},
        {page / "HTMLBuffer.htm", true},
        {data / "Image" / "Image0.bmp", true},
        {data, true},
        {page / "missing" / "deeper.png", true},
        {page / ".." / ".." / "outside" / "x.png", false},
        {page / ".." / "Other page" / "1.png", true},  // still inside the data folder
        {tmp.path() / "outside" / "x.png", false},
        {tmp.path() / "data2" / "x.png", false},  // a sibling whose name begins alike
        {page / "linked-folder" / "x.png", false},
        {page / "linked.png", false},
        {page / "dangling.png", false},
        {"/etc/passwd", false},
        {"relative.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewMayReadFile(c.file, roots), c.allowed) << c.file;
    // With no roots at all, nothing may be read.
    EXPECT_FALSE(ViewMayReadFile(page / "1.png", {}));
}

TEST(UrlPolicyTest, OnlyLocalSchemesMayBeLoaded) {
    // "FILE" passing means scheme matching must ignore case.
    for (const char* yes : {"file", "FILE", "data", "about"}) EXPECT_TRUE(ViewMayLoadScheme(yes)) << yes;
    // The empty scheme is refused too.
    for (const char* no : {"http", "https", "ftp", "ws", "blob", "filesystem", ""})
        EXPECT_FALSE(ViewMayLoadScheme(no)) << no;
}

}  // namespace
}  // namespace sb::web
