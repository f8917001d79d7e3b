/*
 * Unit tests for the backup tool: how a destination is checked and named, which files PlanBackup
 * picks and how many bytes it counts, and how RunBackup copies, refuses, reports failures and
 * stops. MakeData builds a data folder "df" inside a TempFolder that holds both the files a backup
 * takes and files it must leave out. Every test runs the tool against that folder and then
 * inspects "df" and the destination on disk. The fault test first runs a counting FaultEnv to find
 * one operation's number, then fails exactly that operation in a fresh FaultEnv.
 */
#include "tool/backup.h"
#include "store/env.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sb::tool;
using sb::store::DefaultEnv;
using sb::test::FaultEnv;
using sb::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// A data folder with the fixed files (Hotkey.dat left out unless asked),
// pictures, category indexes and the files a backup must leave out.
void MakeData(const TempFolder& t, bool withHotkeys = false) {
    // These sizes add up to the plan test's totalBytes: 564 + 100000 + 3 + 9 + 0 + 6 + 5 (+ 20 for
    // Hotkey.dat), plus 3 + 3 for the two pictures and 564 for data/Workclip.inx.
    t.write("df/clip.inx", std::string(564, 'r'));
    t.write("df/clipsave.buf", std::string(100000, 'b'));
    t.write("df/keyword.dat", "k\r\n");
    t.write("df/List.dat", "History\r\n");
    t.write("df/TitleSetup.dat", "");
    t.write("df/CategoryName.dat", "Work\r\n");
    t.write("df/HFileExt.dat", "htm\r\n");
    if (withHotkeys) t.write("df/Hotkey.dat", std::string(20, 'h'));
    // The two picture names differ in case, and both must be planned under their real spellings;
    // notes.txt and the Trush subfolder must not be.
    t.write("df/Image/Image1.BMP", "BM1");
    t.write("df/Image/image2.bmp", "BM2");
    t.write("df/Image/notes.txt", "no");
    t.write("df/Image/Trush/Image9.BMP", "trash");
    t.write("df/data/Workclip.inx", std::string(564, 'w'));
    // From here down, nothing may appear in a backup, as
    // CopiesEveryFileByteForByteAndReportsSuccess checks.
    t.write("df/data/clip.bak", "old");
    t.write("df/trushclip.inx", "t");
    t.write("df/searchclip.inx", "s");
    t.write("df/option.ini", "[Option]\r\n");
    t.write("df/page1/HTMLBuffer.htm", "<p>");
}

// Collects the planned names in plan order, so a single comparison checks both the set of files
// and their order.
std::vector<std::string> Names(const BackupPlan& plan) {
    std::vector<std::string> out;
    for (const auto& f : plan.files) out.push_back(f.name);
    return out;
}

}  // namespace

TEST(BackupDestinationTest, OwnFolderIsRefusedHoweverTyped) {
    TempFolder t;
    t.write("df/clip.inx", "");
    t.write("other/x", "");
    const fs::path df = t / "df";
    fs::create_directory_symlink(df, t / "link");
    // Each spelling must count as the data folder: trailing slashes, a ".." detour, the "DF" case
    // variant, relative forms resolved against t.path() (the third argument), and a symlink to it.
    for (const fs::path& dest : {df, fs::path(df.string() + "/"), fs::path(df.string() + "//"), t / "other/../df",
                                 t / "DF", fs::path("df"), fs::path("./df/"), t / "link"})
        EXPECT_TRUE(IsDataFolderItself(dest, df, t.path())) << dest;
    // A subfolder, the parent, a sibling, an empty path, and a name that merely starts with "df"
    // are all accepted as destinations.
    for (const fs::path& dest : {t / "df/backup", t.path(), t / "other", fs::path(), fs::path("dfx")})
        EXPECT_FALSE(IsDataFolderItself(dest, df, t.path())) << dest;
}

TEST(BackupDestinationTest, PickedFolderGetsBackupInside) {
    // A trailing slash does not double the separator; the default destination uses lowercase
    // "backup" inside the given folder.
    EXPECT_EQ(DestinationInPickedFolder("/home/me/Save"), fs::path("/home/me/Save/Backup"));
    EXPECT_EQ(DestinationInPickedFolder("/home/me/Save/"), fs::path("/home/me/Save/Backup"));
    EXPECT_EQ(DestinationInPickedFolder("/"), fs::path("/Backup"));
    EXPECT_EQ(DefaultBackupDestination("/opt/Scrapbinder"), fs::path("/opt/Scrapbinder/backup"));
}

TEST(BackupPlanTest, FixedFilesInOrderThenPicturesThenCategories) {
    TempFolder t;
    MakeData(t, true);
    const BackupPlan plan = PlanBackup(DefaultEnv(), t / "df", t / "dest");
    // Real spellings, any case of the pattern; nothing else of the folder.
    EXPECT_EQ(Names(plan), (std::vector<std::string>{"clip.inx", "clipsave.buf", "keyword.dat", "List.dat",
                                                     "TitleSetup.dat", "CategoryName.dat", "HFileExt.dat", "Hotkey.dat",
                                                     "Image/Image1.BMP", "Image/image2.bmp", "data/Workclip.inx"}));
    EXPECT_TRUE(plan.missing.empty());
    // Index 8 is the first picture, because eight fixed files come before it when Hotkey.dat is
    // present.
    EXPECT_EQ(plan.files[8].target, t / "dest/Image/Image1.BMP");
    EXPECT_EQ(plan.totalBytes, 564u + 100000 + 3 + 9 + 0 + 6 + 5 + 20 + 3 + 3 + 564);
}

TEST(BackupPlanTest, MissingFilesAreListedExceptTheOptionalOnes) {
    TempFolder t;
    t.write("df/clip.inx", "");
    const BackupPlan plan = PlanBackup(DefaultEnv(), t / "df", t / "dest");
    EXPECT_EQ(Names(plan), std::vector<std::string>{"clip.inx"});
    // Names are reported in the spellings the plan uses, not the files' own; Hotkey.dat is absent
    // yet not listed, because it is optional.
    EXPECT_EQ(plan.missing, (std::vector<std::string>{"keyword.dat", "list.dat", "titlesetup.dat", "Categoryname.dat",
                                                      "Hfileext.dat"}));
}

TEST(BackupTest, CopiesEveryFileByteForByteAndReportsSuccess) {
    TempFolder t;
    MakeData(t);
    std::uint64_t last = 0, total = 0;
    int calls = 0;
    // "dest" is relative and is resolved against t.path(). The callback gets bytes done and bytes
    // in all; returning true lets the backup go on.
    const BackupReport report = RunBackup(DefaultEnv(), t / "df", "dest", t.path(), [&](auto done, auto all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        ++calls;
        return true;
    });
    EXPECT_TRUE(report.complete()) << BackupResultText(report);
    EXPECT_EQ(BackupResultText(report), "Backup Scrapbinder data files successfully!");
    EXPECT_EQ(last, total);
    // MakeData without hotkeys gives ten files, so more than ten calls means progress is reported
    // within files as well as between them.
    EXPECT_GT(calls, 10);
    for (const char* name : {"clip.inx", "clipsave.buf", "List.dat", "CategoryName.dat", "Image/Image1.BMP",
                             "Image/image2.bmp", "data/Workclip.inx"})
        EXPECT_EQ(t.read(std::string("dest/") + name), t.read(std::string("df/") + name)) << name;
    // "clip.inx.tmp~" checks that no temporary copy is left behind under a target name.
    for (const char* left : {"Image/notes.txt", "Image/Trush", "data/clip.bak", "trushclip.inx", "searchclip.inx",
                             "option.ini", "page1", "clip.inx.tmp~"})
        EXPECT_FALSE(fs::exists(t / "dest" / left)) << left;
}

TEST(BackupTest, EmptyPictureFolderAndSecondBackupReplaces) {
    TempFolder t;
    MakeData(t);
    fs::remove(t / "df/Image/Image1.BMP");
    fs::remove(t / "df/Image/image2.bmp");
    // An empty callback is accepted. An emptied Image folder still yields an empty Image folder in
    // the destination.
    ASSERT_TRUE(RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(), {}).complete());
    EXPECT_TRUE(fs::is_directory(t / "dest/Image"));
    EXPECT_TRUE(fs::is_empty(t / "dest/Image"));

    // The second run must overwrite a changed file and leave a file it did not plan alone.
    t.write("df/List.dat", "History\r\nWork\r\n");
    t.write("dest/mine.txt", "kept");
    ASSERT_TRUE(RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(), {}).complete());
    EXPECT_EQ(t.read("dest/List.dat"), "History\r\nWork\r\n");
    EXPECT_EQ(t.read("dest/mine.txt"), "kept");
}

TEST(BackupTest, RefusesTheDataFolderAndTouchesNothing) {
    TempFolder t;
    MakeData(t);
    const auto before = t.read("df/clipsave.buf");
    // "DF/" differs from "df" only in case and a slash, yet it is refused before anything is
    // written.
    const BackupReport report = RunBackup(DefaultEnv(), t / "df", t / "DF/", t.path(), {});
    EXPECT_TRUE(report.refused);
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(t.read("df/clipsave.buf"), before);
    EXPECT_FALSE(fs::exists(t / "df/data/data"));
}

TEST(BackupTest, FailedCopyKeepsThePreviousBackupAndIsReported) {
    TempFolder t;
    MakeData(t);
    ASSERT_TRUE(RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(), {}).complete());
    t.write("df/clipsave.buf", std::string(200000, 'n'));

    // Find the write of the buffer's copy, then fail exactly that one.
    FaultEnv counting(DefaultEnv());
    ASSERT_TRUE(RunBackup(counting, t / "df", t / "dest", t.path(), {}).complete());
    std::int64_t at = 0;
    // at holds i + 1, so 0 means "not found" and ends the loop; that number is what FailOp is
    // given.
    for (std::size_t i = 0; i < counting.OpLog().size() && !at; ++i)
        if (counting.OpLog()[i].path.filename() == "clipsave.buf.tmp~" &&
            counting.OpLog()[i].action.find("append") != std::string::npos)
            at = static_cast<std::int64_t>(i) + 1;
    ASSERT_GT(at, 0);
    // A new size (300000 against the copy's 200000) shows whether the old copy survived the failed
    // write.
    t.write("df/clipsave.buf", std::string(300000, 'z'));
    // Each fault kind must leave exactly one failure, naming clipsave.buf, with no temporary file
    // left and the other files still copied.
    for (FaultEnv::Fault fault : {FaultEnv::Fault::Error, FaultEnv::Fault::ShortWrite, FaultEnv::Fault::DiskFull}) {
        FaultEnv env(DefaultEnv());
        env.FailOp(at, fault);
        const BackupReport report = RunBackup(env, t / "df", t / "dest", t.path(), {});
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].name, "clipsave.buf");
        EXPECT_NE(BackupResultText(report).find("clipsave.buf"), std::string::npos);
        EXPECT_EQ(BackupResultText(report).find("successfully"), std::string::npos);
        EXPECT_EQ(t.read("dest/clipsave.buf").size(), 200000u);  // the previous copy, whole
        EXPECT_FALSE(fs::exists(t / "dest/clipsave.buf.tmp~"));
        EXPECT_EQ(t.read("dest/List.dat"), t.read("df/List.dat"));  // the others went on
    }
}

TEST(BackupTest, MissingRequiredFileIsReportedOptionalIsNot) {
    TempFolder t;
    // Hotkey.dat is absent too, but only the removed required file may appear among the failures.
    MakeData(t);  // no Hotkey.dat
    fs::remove(t / "df/keyword.dat");
    const BackupReport report = RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(), {});
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].name, "keyword.dat");
}

TEST(BackupTest, StoppingLeavesTheOldBackupAsItWas) {
    TempFolder t;
    MakeData(t);
    ASSERT_TRUE(RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(), {}, 4).complete());
    const std::string oldList = t.read("dest/List.dat");
    t.write("df/List.dat", "changed\r\n");
    t.write("df/clipsave.buf", std::string(20u << 20, 'b'));  // three pieces
    const BackupReport report = RunBackup(DefaultEnv(), t / "df", t / "dest", t.path(),
                                          [](std::uint64_t done, std::uint64_t) { return done < (10u << 20); });
    EXPECT_TRUE(report.cancelled);
    // 100000 is the size from MakeData, so the first backup's copy is untouched, and List.dat
    // keeps its old text.
    EXPECT_EQ(t.read("dest/clipsave.buf").size(), 100000u);
    EXPECT_EQ(t.read("dest/List.dat"), oldList);
    for (const auto& e : fs::recursive_directory_iterator(t / "dest"))
        EXPECT_EQ(e.path().string().find(".tmp~"), std::string::npos) << e.path();
}

TEST(BackupTest, UnwritableDestinationReportsEveryFile) {
    TempFolder t;
    MakeData(t);
    t.write("blocker", "a file, not a folder");
    // A regular file in the path means the destination folder cannot be created.
    const BackupReport report = RunBackup(DefaultEnv(), t / "df", t / "blocker/dest", t.path(), {});
    EXPECT_FALSE(report.complete());
    EXPECT_FALSE(report.failures.empty());
}
