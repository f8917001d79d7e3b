// A process that dies in the middle of a save must leave the old file or the
// new one, never a cut or mixed file. Each test lets a child process save in a
// loop and kills it at varying moments, then checks what is on disk.
#include "store/clip_index_file.h"
#include "store/ini_file.h"
#include "store/line_list.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sb::store;
using sb::test::TempFolder;

namespace {

// Runs `work` forever in a child and kills it with SIGKILL after `delay`.
void KillDuring(const std::function<void()>& work, std::chrono::microseconds delay) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (;;) work();
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

LineList BigList(char fill) { return LineList(20000, std::string(40, fill)); }

}  // namespace

TEST(CrashSafetyTest, InterruptedListSaveLeavesAWholeFile) {
    TempFolder t;
    const auto path = t / "keyword.dat";
    const LineList a = BigList('a'), b = BigList('b');
    ASSERT_TRUE(SaveLineList(path, a));
    for (int round = 0; round < 12; ++round) {
        KillDuring(
            [&] {
                SaveLineList(path, b);
                SaveLineList(path, a);
            },
            std::chrono::microseconds(300 + round * 700));
        const auto now = LoadLineList(path);
        ASSERT_TRUE(now);
        EXPECT_TRUE(*now == a || *now == b) << "round " << round << ": " << now->size() << " lines";
    }
}

TEST(CrashSafetyTest, InterruptedRecordRewritesKeepTheHistory) {
    TempFolder t;
    const auto path = t / "clip.inx";
    for (int i = 0; i < 2000; ++i) {
        ClipRecord r;
        r.Title = "clip" + std::to_string(i);
        ASSERT_TRUE(AppendRecord(path, r));
    }
    const auto size = std::filesystem::file_size(path);
    for (int round = 0; round < 8; ++round) {
        KillDuring(
            [&] {
                ClipRecord r;
                r.Title = "edited";
                RewriteRecord(path, 1000, r);
            },
            std::chrono::microseconds(200 + round * 500));
        ASSERT_EQ(std::filesystem::file_size(path), size);
        const auto all = ReadAllRecords(path);
        ASSERT_TRUE(all);
        EXPECT_EQ((*all)[999].Title, "clip999");
        EXPECT_EQ((*all)[1001].Title, "clip1001");
        EXPECT_EQ((*all)[1999].Title, "clip1999");
    }
}

TEST(CrashSafetyTest, InterruptedIniWriteKeepsOtherKeys) {
    TempFolder t;
    const auto path = t / "option.ini";
    std::string text = "[Option]\r\nKey0=81\r\n[Filler]\r\n";
    for (int i = 0; i < 2000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    t.write("option.ini", text);
    for (int round = 0; round < 8; ++round) {
        KillDuring(
            [&] {
                IniFile ini(path);
                ini.WriteInteger("WinState", "Form1Width", 744);
            },
            std::chrono::microseconds(300 + round * 600));
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("Option", "Key0", 0), 81);
        EXPECT_EQ(ini.ReadInteger("Filler", "k1999", 0), 1999);
    }
}
