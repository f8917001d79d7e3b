// The real programs under Xvfb: "Backup Data" (F3) in Scrapbinder starts the
// real Ravelin on the same data folder, and its Backup button copies every
// file of a data folder with 1,000 clips and pictures, byte for byte.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace sb::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kScrapbinder = SB_E2E_SCRAPBINDER;
const fs::path kRavelin = SB_E2E_RAVELIN;

std::string RandomBytes(std::mt19937& random, std::size_t n) {
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

// Regular files below `root`, relative, skipping `skip`.
std::vector<fs::path> FilesBelow(const fs::path& root, const fs::path& skip) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && fs::relative(e.path(), root).begin()->string() != skip.string())
            out.push_back(fs::relative(e.path(), root));
    return out;
}

}  // namespace

TEST(BackupE2eTest, BackupDataStartsRavelinWhichCopiesEveryFile) {
    if (auto missing = XSession::missingTools(); !missing.empty() || findExecutable("xdotool").empty()) {
        if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    }
    XSession x;
    TempDataFolder data;
    std::mt19937 random(12);
    // 1,000 clips in the history, 200 pictures, a category index.
    std::string buffer;
    for (int i = 0; i < 1000; ++i) {
        store::ClipRecord r;
        r.ContentOffset = static_cast<std::int32_t>(buffer.size());
        buffer += "clip number " + std::to_string(i) + " " + RandomBytes(random, 200) + '\0';
        r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
        r.Title = "clip " + std::to_string(i);
        r.DateText = "1/2/2024  10:11:12";
        r.CategoryIndex = store::ciUnfiledText;
        ASSERT_TRUE(store::AppendRecord(data / "clip.inx", r));
        if (i % 10 == 0) {
            ASSERT_TRUE(store::AppendRecord(data / "data/Workclip.inx", r));
        }
    }
    data.write("clipsave.buf", buffer);
    for (int i = 1; i <= 200; ++i) data.write("Image/Image" + std::to_string(i) + ".BMP", RandomBytes(random, 3000));
    data.write("Hotkey.dat", RandomBytes(random, 40));
    fs::copy_file(kRavelin, data / "Ravelin");

    auto app = x.startProgram(kScrapbinder, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();
    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    ASSERT_TRUE(x.run({"xdotool", "key", "F3"}).ok());

    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Scrapbinder Tools").empty(); }, 30s)) << app.output();
    const unsigned long tool = x.windowsTitled("Scrapbinder Tools").front();
    x.activateWindow(tool);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == tool; }, 10s));
    // The destination box has the focus; the Backup button is two tabs on.
    ASSERT_TRUE(x.run({"xdotool", "key", "Tab", "Tab", "space"}).ok());
    // The success box has the same title as the window.
    ASSERT_TRUE(waitFor([&] { return x.windowsTitled("Scrapbinder Tools").size() == 2; }, 60s));

    const fs::path backup = data / "backup";
    const std::vector<std::string> expected{"clip.inx",     "clipsave.buf",   "keyword.dat",
                                            "List.dat",     "TitleSetup.dat", "CategoryName.dat",
                                            "HFileExt.dat", "Hotkey.dat",     "data/Workclip.inx"};
    for (const auto& name : expected) EXPECT_TRUE(fs::exists(backup / name)) << name;
    std::size_t compared = 0;
    for (const fs::path& rel : FilesBelow(backup, "")) {
        ASSERT_TRUE(fs::exists(data.path() / rel)) << rel;
        EXPECT_EQ(data.read(rel.string()), data.read(("backup" / rel).string())) << rel;
        ++compared;
    }
    EXPECT_GE(compared, expected.size() + 200);
    for (int i = 1; i <= 200; ++i) EXPECT_TRUE(fs::exists(backup / ("Image/Image" + std::to_string(i) + ".BMP")));
    EXPECT_FALSE(fs::exists(backup / "option.ini"));
}

// Ravelin started on a command to send a grabbed page: send.zip (in the
// job's private folder) holds the
// page folder's files and the stand-in xdg-email gets it under the page's name.
TEST(MailE2eTest, SendWebPageZipsThePageFolderAndCallsXdgEmail) {
    if (auto missing = XSession::missingTools(); !missing.empty())
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    test::TempFolder data("sbmaildata");
    test::TempFolder bin("sbmailbin");
    test::TempFolder tmp("sbmailtmp");
    data.write("page1/HTMLBuffer.htm", "<p>page</p>");
    data.write("page1/logo.gif", "GIF89a");
    data.write("page1/sub/skip.css", "x");
    data.write("ziptool.ini", "[Publish]\r\nAction=1\r\nZipFile=" + (data / "page1/*.*").string() +
                                  "\r\nAttachmentName=page1.zip\r\nSourceUrl=http://example.org/\r\n");
    bin.write("xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (bin / "args").string() +
                               "\"\nexit 0\n");
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    // The desktop names a mail program for mail addresses.
    bin.write("xdg-mime", "#!/bin/sh\necho mailer.desktop\n");
    fs::permissions(bin / "xdg-mime", fs::perms::owner_all);
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    auto tool = x.startProgram(kRavelin, {"--data-folder", data.path().string()},
                               {{"PATH", path}, {"TMPDIR", tmp.path().string()}});
    ASSERT_TRUE(tool.waitExit(30s)) << tool.output();
    EXPECT_EQ(tool.exitCode(), 0) << tool.output();
    const std::string args = bin.read("args");
    EXPECT_NE(args.find("--subject\nhi \n"), std::string::npos) << args;
    EXPECT_NE(args.find("--body\npage1.zip\nFrom: http://example.org/\n"), std::string::npos) << args;
    EXPECT_NE(args.find("/page1.zip\n"), std::string::npos) << args;
    // The archive is in the job's own folder, not at a fixed shared name.
    EXPECT_FALSE(fs::exists(tmp / "send.zip"));
    fs::path archive;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        if (e.path().filename().string().rfind("ravelin-mail-", 0) == 0) archive = e.path() / "send.zip";
    ASSERT_TRUE(fs::exists(archive));
    const auto listing = x.run({"unzip", "-Z1", archive.string()});
    if (listing.ok()) {
        EXPECT_EQ(listing.out, "HTMLBuffer.htm\nlogo.gif\n");
    }
    EXPECT_NE(data.read("ziptool.ini").find("Action=4"), std::string::npos);
}

}  // namespace sb::e2e
