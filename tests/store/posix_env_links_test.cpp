// Symbolic links planted in a data folder never lead a write (or a read)
// outside it, temporary files get names nobody could plant in advance, and
// the leftovers of a killed save are cleared at the next start.
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/env.h"
#include "store/file_io.h"
#include "store/line_list.h"
#include "store/posix_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace sb::store;
using sb::test::TempFolder;

struct Folders {
    TempFolder data{"sbdata"};
    TempFolder outside{"sboutside"};
    Folders() {
        data.makeDataFolder();
        outside.write("victim", "outside bytes");
    }
    // A link in the data folder named `name` to the file outside.
    fs::path plant(const std::string& name, const std::string& target = "victim") {
        const fs::path link = data / name;
        fs::remove(link);
        fs::create_symlink(outside / target, link);
        return link;
    }
};

TEST(PosixEnvLinksTest, NoWriteFollowsALinkOutOfTheDataFolder) {
    Env& env = DefaultEnv();
    struct Case {
        const char* name;
        std::function<Status(const fs::path&)> write;
    };
    const std::vector<Case> cases = {
        {"append", [&](const fs::path& p) { return env.AppendBytes(p, "planted"); }},
        {"write at", [&](const fs::path& p) { return env.WriteAt(p, 0, "planted"); }},
        {"create empty", [&](const fs::path& p) { return env.CreateEmptyFile(p); }},
        {"cut", [&](const fs::path& p) { return env.TruncateFile(p, 2); }},
        {"replace", [&](const fs::path& p) { return env.ReplaceFileAtomically(p, "planted"); }},
        {"copy over", [&](const fs::path& p) { return env.CopyFile(p.parent_path() / "List.dat", p); }},
        {"append a record", [&](const fs::path& p) { return AppendRecord(env, p, ClipRecord{}); }},
        {"save a line list", [&](const fs::path& p) { return SaveLineList(env, p, {"planted"}); }},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            Folders f;
            const fs::path link = f.plant("clip.inx", dangling ? "missing" : "victim");
            const Status s = c.write(link);
            const std::string where = std::string(c.name) + (dangling ? " (dangling link)" : "");
            ASSERT_FALSE(s) << where << ": wrote through the link";
            EXPECT_NE(s.message().find(link.string()), std::string::npos) << where << ": " << s.message();
            EXPECT_NE(s.message().find("symbolic link"), std::string::npos) << where << ": " << s.message();
            EXPECT_EQ(f.outside.read("victim"), "outside bytes") << where;
            EXPECT_FALSE(fs::exists(f.outside / "missing")) << where << ": created outside";
            EXPECT_TRUE(fs::is_symlink(link)) << where << ": the link itself was replaced";
        }
    }
}

TEST(PosixEnvLinksTest, ALinkInADataFilesPlaceIsNotReadAndTakesItsName) {
    Folders f;
    Env& env = DefaultEnv();
    const fs::path link = f.plant("List.dat");
    EXPECT_FALSE(env.ReadWholeFile(link));
    EXPECT_FALSE(env.ReadAt(link, 0, 5));
    EXPECT_FALSE(env.FileSize(link));
    EXPECT_TRUE(env.FileExists(link));
    const fs::path dangling = f.plant("keyword.dat", "missing");
    EXPECT_TRUE(env.FileExists(dangling)) << "a dangling link must not count as missing";
    // A history index that is a link shows no records and cannot be read.
    const fs::path index = f.plant("clip.inx");
    EXPECT_EQ(CountRecords(env, index), 0);
    EXPECT_FALSE(ReadAllRecords(env, index));
}

// The old fixed temporary name "<name>.tmp~" could be planted as a link to
// any file the user can write; the new names are made with O_EXCL.
TEST(PosixEnvLinksTest, TemporaryFilesNeverOpenAPlantedName) {
    Folders f;
    f.plant("List.dat.tmp~");
    ASSERT_TRUE(DefaultEnv().ReplaceFileAtomically(f.data / "List.dat", "Clip History\r\n"));
    ASSERT_TRUE(DefaultEnv().CopyFile(f.data / "List.dat", f.data / "keyword.dat"));
    EXPECT_EQ(f.outside.read("victim"), "outside bytes");
    EXPECT_EQ(f.data.read("List.dat"), "Clip History\r\n");
    EXPECT_EQ(f.data.read("keyword.dat"), "Clip History\r\n");
    // Only the planted link is left over: every temporary file was renamed.
    std::vector<std::string> temporaries;
    for (const auto& e : fs::directory_iterator(f.data.path()))
        if (e.path().string().ends_with(".tmp~")) temporaries.push_back(e.path().filename().string());
    EXPECT_EQ(temporaries, std::vector<std::string>{"List.dat.tmp~"});
}

TEST(PosixEnvLinksTest, LeftoverTemporariesAreRemovedAndNothingElse) {
    Folders f;
    f.data.write("List.dat.tmp~", "half a save");
    f.data.write("option.ini.Ab12xZ.tmp~", "half a save");
    f.data.write("data/Workclip.inx.q1w2e3.tmp~", "half a save");
    f.data.write("keep.tmp", "not ours");
    f.plant("linked.tmp~");
    Env& env = DefaultEnv();
    ASSERT_TRUE(RemoveLeftoverTemporaries(env, f.data.path()));
    ASSERT_TRUE(RemoveLeftoverTemporaries(env, f.data / "data"));
    EXPECT_FALSE(fs::exists(f.data / "List.dat.tmp~"));
    EXPECT_FALSE(fs::exists(f.data / "option.ini.Ab12xZ.tmp~"));
    EXPECT_FALSE(fs::exists(f.data / "data/Workclip.inx.q1w2e3.tmp~"));
    EXPECT_TRUE(fs::exists(f.data / "keep.tmp"));
    EXPECT_TRUE(fs::exists(f.data / "List.dat"));
    EXPECT_EQ(f.outside.read("victim"), "outside bytes");
    EXPECT_TRUE(RemoveLeftoverTemporaries(env, f.data / "no such folder"));
}

TEST(PosixEnvLinksTest, AFifoInADataFilesPlaceNeverBlocks) {
    Folders f;
    fs::remove(f.data / "List.dat");
    ASSERT_EQ(::mkfifo((f.data / "List.dat").c_str(), 0644), 0);
    Env& env = DefaultEnv();
    EXPECT_FALSE(env.ReadWholeFile(f.data / "List.dat"));
    EXPECT_FALSE(env.AppendBytes(f.data / "List.dat", "x"));
    EXPECT_FALSE(env.CreateEmptyFile(f.data / "List.dat"));
}

// A folder of the data folder that is a link to a folder elsewhere ("data",
// "Image", "Image/Trush"): with the data folder confined nothing is read,
// written, listed, created, renamed or removed through it, and the start
// refuses the folder with a message naming it.
TEST(PosixEnvLinksTest, AFolderLinkInAConfinedDataFolderIsNeverFollowed) {
    for (const std::string folder : {"data", "Image", "Image/Trush"}) {
        SCOPED_TRACE(folder);
        Folders f;
        const fs::path link = f.data / folder;
        fs::remove_all(link);
        fs::create_symlink(f.outside.path(), link);
        PosixEnv env;
        ASSERT_TRUE(env.ConfineTo(f.data.path()));
        const fs::path inside = link / "Workclip.inx";
        const fs::path victim = link / "victim";

        struct Case {
            const char* name;
            std::function<Status()> write;
        };
        const std::vector<Case> cases = {
            {"append", [&] { return env.AppendBytes(inside, "planted"); }},
            {"write at", [&] { return env.WriteAt(victim, 0, "planted"); }},
            {"create empty", [&] { return env.CreateEmptyFile(inside); }},
            {"replace", [&] { return env.ReplaceFileAtomically(victim, "planted"); }},
            {"copy into", [&] { return env.CopyFile(f.data / "List.dat", inside); }},
            {"rename into", [&] { return env.RenameFile(f.data / "keyword.dat", inside); }},
            {"remove", [&] { return env.RemoveFile(victim); }},
            {"make a folder", [&] { return env.CreateDirectories(link / "Page"); }},
            {"append a record", [&] { return AppendRecord(env, inside, ClipRecord{}); }},
        };
        for (const Case& c : cases) {
            const Status s = c.write();
            ASSERT_FALSE(s) << c.name << ": went through the link";
            EXPECT_NE(s.message().find("symbolic link"), std::string::npos) << c.name << ": " << s.message();
        }
        EXPECT_EQ(f.outside.read("victim"), "outside bytes");
        EXPECT_EQ(std::distance(fs::directory_iterator(f.outside.path()), fs::directory_iterator()), 1)
            << "something was made outside";
        EXPECT_TRUE(fs::exists(f.data / "keyword.dat"));
        EXPECT_FALSE(env.ReadWholeFile(victim));
        EXPECT_FALSE(env.FileSize(victim));
        EXPECT_FALSE(env.ListDirectory(link));
        EXPECT_TRUE(env.FileExists(inside)) << "a name that cannot be reached counts as taken";

        const DataFolder data(env, f.data.path());
        const Status refused = data.CheckFolders();
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.message().find(link.string()), std::string::npos) << refused.message();
    }
}

// The data folder itself may be reached through a link (the user chose
// it); files and folders below it are used as usual, and paths outside it
// are not confined.
TEST(PosixEnvLinksTest, AConfinedDataFolderReachedThroughALinkWorks) {
    Folders f;
    TempFolder place;
    const fs::path linked = place / "linked data";
    fs::create_symlink(f.data.path(), linked);
    PosixEnv env;
    ASSERT_TRUE(env.ConfineTo(linked));
    EXPECT_TRUE(env.AppendBytes(linked / "data" / "Workclip.inx", "abc"));
    EXPECT_TRUE(env.ReplaceFileAtomically(linked / "Image" / "Trush" / "note", "x"));
    EXPECT_TRUE(env.CreateDirectories(linked / "data" / "Page" / "deeper"));
    EXPECT_EQ(env.ReadWholeFile(linked / "data" / "Workclip.inx"), "abc");
    EXPECT_EQ(env.FileSize(linked / "Image" / "Trush" / "note"), 1u);
    EXPECT_TRUE(env.RenameFile(linked / "data" / "Workclip.inx", linked / "data" / "Homeclip.inx"));
    EXPECT_TRUE(env.RemoveFile(linked / "data" / "Homeclip.inx"));
    EXPECT_TRUE(env.SyncDir(linked / "data"));
    const auto names = env.ListDirectory(linked);
    ASSERT_TRUE(names);
    EXPECT_NE(std::find(names->begin(), names->end(), "List.dat"), names->end());
    EXPECT_TRUE(DataFolder(env, linked).CheckFolders());
    // Outside the confined folder a link is still followed as before.
    fs::create_symlink(f.outside.path(), place / "elsewhere");
    EXPECT_EQ(env.ReadWholeFile(place / "elsewhere" / "victim"), "outside bytes");
}

}  // namespace
