// The harness itself: a private display comes up with a window manager, the
// clipboard can be set and read through xclip, and nothing outlives a session.
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>

namespace sb::e2e {
namespace {

// The do/while(0) form lets the macro stand as one statement followed by a semicolon. GTEST_SKIP
// returns from the enclosing function, so the macro must sit in the test body itself.
#define SKIP_WITHOUT_X_TOOLS()                                                          \
    do {                                                                                \
        if (const auto missing = XSession::missingTools(); !missing.empty())            \
            GTEST_SKIP() << "not installed: " << join(missing, ", ");                   \
    } while (0)

// Alive, and not a zombie waiting for a parent that never reaps it.
bool processExists(pid_t pid) {
    // Signal 0 only probes for the process. EPERM still means it exists under another user, so it
    // counts as alive. pid 0 or below is rejected because kill would then address process groups.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state letter follows the last ")", since the command name in parentheses may itself
    // contain one; close+2 skips ") ". An unreadable stat file leaves no ")" and the process
    // counts as alive.
    const auto close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) != "Z";
}

TEST(XSessionTest, ClipboardRoundTripsThroughXclip) {
    SKIP_WITHOUT_X_TOOLS();
    XSession x;
    // The session is expected to pick display 90 or above.
    EXPECT_GE(x.displayNumber(), 90);
    // With no clipboard owner, the owner reads as window 0.
    EXPECT_EQ(x.clipboardOwner(), 0UL);
    EXPECT_EQ(x.xclipGet("text/plain"), std::nullopt) << "no owner yet";

    struct Case {
        std::string mime;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"text/plain", "h\xC3\xA9llo\r\nworld\n"},
        {"text/html", "<b>bold</b> and <i>more</i>"},
        {"image/png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300000, '\xAB')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mime);
        const unsigned long before = x.clipboardOwner();
        x.xclipSet(c.mime, c.bytes);
        EXPECT_NE(x.clipboardOwner(), before) << "every set is a new owner, as a new copy is";
        const auto got = x.xclipGet(c.mime);
        ASSERT_TRUE(got.has_value());
        // Compared through EXPECT_TRUE so that a mismatch reports only the two sizes, not both
        // payloads.
        EXPECT_TRUE(*got == c.bytes) << "got " << got->size() << " bytes of " << c.bytes.size();
        const auto targets = x.clipboardTargets();
        EXPECT_NE(std::find(targets.begin(), targets.end(), c.mime), targets.end()) << join(targets, " ");
    }
    x.releaseClipboard();
    // Releasing the clipboard is not instant, so the owner is polled for up to 5 s until it reads
    // 0.
    EXPECT_TRUE(waitFor([&] { return x.clipboardOwner() == 0; }, 5s));
}

TEST(XSessionTest, ClipboardCarriesSeveralFormatsAtOnce) {
    SKIP_WITHOUT_X_TOOLS();
    XSession x;
    // One set offers all four formats from a single owner, the password-manager hint included.
    const std::vector<ClipFormat> page{
        {"text/plain", "Title\nbody"},
        {"text/html", "<h1>Title</h1><p>body</p>"},
        {"chromium/x-source-url", "https://example.org/page"},
        {"x-kde-passwordManagerHint", "secret"},
    };
    x.setClipboard(page);
    const auto targets = x.clipboardTargets();
    for (const auto& f : page) {
        SCOPED_TRACE(f.mime);
        EXPECT_NE(std::find(targets.begin(), targets.end(), f.mime), targets.end()) << join(targets, " ");
        EXPECT_EQ(x.xclipGet(f.mime), f.bytes);
    }

    // Another copy replaces the helper, which then leaves by itself.
    x.xclipSet("text/plain", "next");
    EXPECT_EQ(x.xclipGet("text/plain"), "next");
    const auto after = x.clipboardTargets();
    // The new owner offers only text, so the earlier text/html target must be gone.
    EXPECT_EQ(std::find(after.begin(), after.end(), "text/html"), after.end()) << join(after, " ");
}

TEST(XSessionTest, WindowManagerKeepsTheActiveWindow) {
    SKIP_WITHOUT_X_TOOLS();
    XSession x;
    const bool haveXprop = !findExecutable("xprop").empty();
    if (haveXprop) {
        const auto supported = x.run({"xprop", "-root", "_NET_SUPPORTED"});
        ASSERT_TRUE(supported.ok()) << supported.describe();
        EXPECT_NE(supported.out.find("_NET_ACTIVE_WINDOW"), std::string::npos) << supported.out;
    }

    // The tray check runs only where trayer is installed, and expects exactly one "panel" window.
    if (!findExecutable("trayer").empty()) {
        x.startTray();
        EXPECT_TRUE(waitFor([&] { return x.windowsTitled("panel").size() == 1; }, 10s));
    }

    TestWindow window(x, "harness window");
    ASSERT_NE(window.id(), 0UL);
    ASSERT_TRUE(waitFor([&] { return x.windowsTitled("harness window").size() == 1; }, 10s));
    EXPECT_EQ(x.windowsTitled("harness window"), std::vector<unsigned long>{window.id()});
    x.activateWindow(window.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == window.id(); }, 10s))
        << "active: " << x.activeWindow().value_or(0);

    // The outside tools see the same window.
    if (haveXprop) {
        const auto active = x.run({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
        ASSERT_TRUE(active.ok()) << active.describe();
        EXPECT_NE(active.out.find("window id #"), std::string::npos) << active.out;
        // xprop prints "window id # 0x..."; stoul in base 16 skips the leading space and accepts
        // the 0x prefix.
        EXPECT_NE(std::stoul(active.out.substr(active.out.find('#') + 1), nullptr, 16), 0UL) << active.out;
    } else if (!findExecutable("xdotool").empty()) {
        const auto active = x.run({"xdotool", "getactivewindow"});
        ASSERT_TRUE(active.ok()) << active.describe();
        // xdotool prints the id in decimal.
        EXPECT_EQ(std::stoul(active.out), window.id());
    }
}

TEST(XSessionTest, NothingOutlivesTheSession) {
    SKIP_WITHOUT_X_TOOLS();
    pid_t program = -1;
    std::string display;
    {
        XSession a;
        XSession b;
        EXPECT_NE(a.displayNumber(), b.displayNumber());
        display = a.display();
        a.xclipSet("text/plain", "x");
        program = a.startProgram("sleep", {"600"}).pid();
        // The handle returned by startProgram is a temporary dropped at the end of the statement,
        // so the program is already stopped here.
        EXPECT_FALSE(processExists(program)) << "dropping the handle stops the program";

        // A child of the program is stopped with it (one process group).
        auto parent = a.startProgram("sh", {"-c", "sleep 600 & echo $!; wait"});
        ASSERT_TRUE(waitFor([&] { return parent.output().find('\n') != std::string::npos; }, 10s));
        // The shell's first output line is $!, the PID of its background sleep.
        const pid_t grandchild = std::stoi(parent.output());
        EXPECT_TRUE(processExists(grandchild));
        parent.stop();
        // Stopping the shell also ends its background child, which is in the same process group.
        EXPECT_FALSE(processExists(grandchild));

        auto kept = a.startProgram("sleep", {"600"});
        program = kept.pid();
        EXPECT_TRUE(kept.running());
        // Assigning an empty handle over a running one stops the process that handle held.
        kept = ChildProcess();  // moved-from / empty handles are harmless
        EXPECT_FALSE(processExists(program));
        auto forgotten = new ChildProcess(a.startProgram("sleep", {"600"}));
        // The leaked handle is never destroyed; only the end of session `a` at the closing brace
        // can stop this sleep.
        program = forgotten->pid();
        (void)forgotten;  // leaked on purpose: the session must still stop it
    }
    EXPECT_FALSE(processExists(program));
    // A display such as ":91" gives 91, which names the socket /tmp/.X11-unix/X91 and the lock
    // /tmp/.X91-lock; both must be gone after the session ends.
    const int n = std::stoi(display.substr(1));
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)));
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"));
}

TEST(RunCommandTest, ReportsOutputStatusAndTimeout) {
    // cat echoes stdin, so the NUL in the middle must survive both directions byte for byte.
    const auto echoed = runCommand({"cat"}, {.timeout = 10s, .input = std::string("a\0b", 3), .env = {}});
    EXPECT_TRUE(echoed.ok()) << echoed.describe();
    EXPECT_EQ(echoed.out, std::string("a\0b", 3));

    const auto failed = runCommand({"ls", "/nonexistent-folder-of-the-harness"});
    // ls exits with 2 when a path given on its command line cannot be accessed.
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_FALSE(failed.err.empty());

    // The env entries are added to the child's environment.
    const auto env = runCommand({"printenv", "SB_E2E_PROBE"}, {.timeout = 10s, .input = {}, .env = {{"SB_E2E_PROBE", "42"}}});
    EXPECT_EQ(env.out, "42\n");

    // A command that outlives its timeout is reported as timed out and as not ok.
    const auto slow = runCommand({"sleep", "30"}, {.timeout = 200ms, .input = {}, .env = {}});
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());

    // A program that cannot be found throws, rather than returning a failed result.
    EXPECT_THROW(runCommand({"no-such-program-of-the-harness"}), std::runtime_error);
}

TEST(TempDataFolderTest, HoldsTheDeliveredFilesOnly) {
    std::filesystem::path where;
    {
        TempDataFolder data;
        where = data.path();
        for (const auto& name : TempDataFolder::deliveredFiles())
            EXPECT_TRUE(std::filesystem::is_regular_file(data / name)) << name;
        for (const char* dir : {"data", "Image", "Image/Trush"})
            EXPECT_TRUE(std::filesystem::is_directory(data / dir)) << dir;
        // List.dat holds three CRLF-terminated lines; keyword.dat is delivered empty.
        EXPECT_EQ(data.read("List.dat"), "Clip History\r\nTrash\r\nSearch Results\r\n");
        EXPECT_EQ(std::filesystem::file_size(data / "keyword.dat"), 0U);
        // The walk checks the whole tree for stray names (".gitkeep" and the two others listed),
        // so only the delivered files end up in the folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
            const auto name = entry.path().filename().string();
            EXPECT_NE(name, ".gitkeep");
            EXPECT_NE(name, "Scrapbinder");
            EXPECT_NE(name, "Ravelin");
        }
    }
    // The destructor has removed the folder; this holds only when SB_E2E_KEEP is not "1".
    EXPECT_FALSE(std::filesystem::exists(where));
}

}  // namespace
}  // namespace sb::e2e
