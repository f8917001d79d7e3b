// The real program's command line: --help and --version print and end, a
// missing display is one line on stderr, a second start on a folder says so,
// and every command against a program running under Xvfb (its socket is its
// owner's only); without the program the read-only commands still answer.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace sb::e2e {
namespace {

namespace fs = std::filesystem;
const fs::path kProgram = SB_E2E_SCRAPBINDER;

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLineE2eTest, HelpVersionWrongOptionsNoDisplayAndASecondStart) {
    const CommandResult help = runCommand({kProgram.string(), "--help"});
    EXPECT_EQ(help.exitCode, 0) << help.describe();
    EXPECT_NE(help.out.find("--data-folder DIR"), std::string::npos) << help.out;
    const CommandResult version = runCommand({kProgram.string(), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Scrapbinder 4.0\n");
    const CommandResult wrong = runCommand({kProgram.string(), "--frobnicate"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(Lines(wrong.err), 1u) << wrong.err;

    test::TempFolder data;
    const EnvChanges noDisplay = {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    const CommandResult headless =
        runCommand({kProgram.string(), "--data-folder", data.path().string()}, {10s, "", noDisplay});
    EXPECT_EQ(headless.exitCode, 1) << headless.describe();
    EXPECT_EQ(Lines(headless.err), 1u) << headless.err;
    EXPECT_NE(headless.err.find("X display"), std::string::npos) << headless.err;

    // Someone holds the folder's lock: the start says so and ends (here
    // before it even looks for a display). The "=" form names the folder.
    const int fd = ::open((data / ".scrapbinder.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
    const CommandResult second = runCommand({kProgram.string(), "--data-folder=" + data.path().string()}, {10s, "", noDisplay});
    ::close(fd);
    EXPECT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_NE(second.err.find("already running on the data folder \"" + data.path().string() + "\""),
              std::string::npos)
        << second.err;
}

// A folder the user cannot write: the start says that clips cannot be stored
// there (the lock that still holds is tested with the platform layer). As
// root the program runs as "nobody", for whom a root-owned folder is
// read-only.
TEST(CommandLineE2eTest, AFolderThatCannotBeWrittenIsToldAtStart) {
    test::TempFolder data;
    test::TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::all);
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
        if (findExecutable("setpriv").empty()) GTEST_SKIP() << "not installed: setpriv";
        fs::permissions(data.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
        fs::permissions(data.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The window program itself: the one that opens the folder (a checkout
    // below a folder only root may enter lets "nobody" start no second program).
    const fs::path window = kProgram.parent_path() / "Scrapbinder-window";
    argv.insert(argv.end(), {window.string(), "--data-folder", data.path().string()});
    const CommandResult r = runCommand(argv, {10s, "",
                                              {{"DISPLAY", std::nullopt},
                                               {"QT_QPA_PLATFORM", std::nullopt},
                                               {"XDG_RUNTIME_DIR", runtime.path().string()},
                                               {"HOME", runtime.path().string()}}});
    fs::permissions(data.path(), fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 1) << r.describe();
    EXPECT_NE(r.err.find("clips cannot be stored there"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 2u) << r.err;
}

TEST(CommandLineE2eTest, EveryCommandAgainstTheRunningProgram) {
    std::vector<std::string> missing = XSession::missingTools();
    if (findExecutable("trayer").empty()) missing.push_back("trayer");
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    x.startTray();
    test::TempFolder place;
    const fs::path folder = place / "new folder";  // made by the program
    auto app = x.startProgram(kProgram, {"--data-folder", folder.string()});
    auto cli = [&](std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {kProgram.string(), "--data-folder", folder.string()});
        RunOptions options;
        options.input = input;
        return x.run(args, options);
    };

    // The socket appears in the session's runtime folder, owner-only.
    fs::path runtime;
    for (const std::string& v : x.environment())
        if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0) runtime = v.substr(16);
    fs::path socket;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& e : fs::directory_iterator(runtime))
                if (e.path().extension() == ".socket") socket = e.path();
            return !socket.empty() || !app.running();
        },
        30s));
    ASSERT_FALSE(socket.empty()) << app.output();
    struct stat st {};
    ASSERT_EQ(0, ::lstat(socket.c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the socket is reachable by others";
    EXPECT_EQ(st.st_uid, ::getuid());

    // The new folder got every delivered file, the same list of endings included.
    for (const char* name : {"List.dat", "HFileExt.dat", "help.html", "data/1.bmp", "data/2.bmp", "data/disableicon.ico"}) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_EQ(fs::file_size(folder / "HFileExt.dat"), fs::file_size(portableFolder() / "HFileExt.dat"));

    // Positions are the numbers of the window's Sort column, from 1. --add
    // leaves the clipboard to its owner.
    x.xclipSet("text/plain", "the user's own copy");
    ASSERT_TRUE(waitFor([&] { return store::CountRecords(folder / "clip.inx") == 1; }, 10s)) << app.output();
    CommandResult r = cli({"--add", "first clip"});
    ASSERT_EQ(r.exitCode, 0) << r.describe() << app.output();
    EXPECT_EQ(r.out, "Stored as clip 2.\n");
    EXPECT_EQ(x.xclipGet("text/plain").value_or(""), "the user's own copy");
    r = cli({"--add", "--json"}, "From STDIN, second\n");
    EXPECT_EQ(r.out, "{\"position\":3}\n") << r.describe();

    r = cli({"--list"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(Lines(r.out), 3u) << r.out;
    EXPECT_EQ(r.out.substr(0, 7), "3\ttext\t");
    EXPECT_NE(r.out.find("\n2\ttext\t"), std::string::npos);
    r = cli({"--list", "1", "--json"});
    EXPECT_EQ(r.out.substr(0, 21), "[{\"position\":3,\"kind\"") << r.out;
    EXPECT_EQ(cli({"--show", "2"}).out, "first clip\n");
    EXPECT_EQ(cli({"--search", "stdin"}).out.substr(0, 2), "3\t");
    EXPECT_EQ(cli({"--show", "0"}).exitCode, 1);
    EXPECT_EQ(cli({"--show", "7"}).exitCode, 1);

    r = cli({"--copy", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(x.xclipGet("text/plain").value_or(""), "first clip");
    EXPECT_EQ(store::CountRecords(folder / "clip.inx"), 3) << "the program stored its own copy again";

    EXPECT_EQ(cli({"--toggle-capture"}).out, "Capture is off.\n");
    x.xclipSet("text/plain", "not kept");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(store::CountRecords(folder / "clip.inx"), 3);
    EXPECT_EQ(cli({"--toggle-capture", "--json"}).out, "{\"capture\":true}\n");
    x.xclipSet("text/plain", "kept again");
    EXPECT_TRUE(waitFor([&] { return store::CountRecords(folder / "clip.inx") == 4; }, 5s));

    EXPECT_TRUE(x.windowsTitled("Scrapbinder").empty());
    EXPECT_EQ(cli({"--show-window"}).exitCode, 0);
    EXPECT_TRUE(waitFor([&] { return !x.windowsTitled("Scrapbinder").empty(); }, 10s));

    // Without the program (ended by a signal, so its socket file stays):
    // reading still works, the rest says it is not running.
    app.stop();
    r = cli({"--list", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.out.substr(0, 2), "4\t");
    r = cli({"--add", "x"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("not running"), std::string::npos) << r.err;
}

int ConnectTo(const fs::path& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies and --add of one line of megabytes are stored whole while the
// program goes on answering; clients that send nothing, or never read a
// large reply, do not stop it answering others; text with a NUL is refused.
TEST(CommandLineE2eTest, LongLinesAndStubbornClientsDoNotStopItAnswering) {
    std::vector<std::string> missing = XSession::missingTools();
    if (findExecutable("trayer").empty()) missing.push_back("trayer");
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    x.startTray();
    test::TempFolder place;
    const fs::path folder = place / "data folder";
    auto app = x.startProgram(kProgram, {"--data-folder", folder.string()});
    auto cli = [&](std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {kProgram.string(), "--data-folder", folder.string()});
        RunOptions options;
        options.input = input;
        options.timeout = 60s;
        return x.run(args, options);
    };
    fs::path runtime, socket;
    for (const std::string& v : x.environment())
        if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0) runtime = v.substr(16);
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& e : fs::directory_iterator(runtime))
                if (e.path().extension() == ".socket") socket = e.path();
            return !socket.empty() || !app.running();
        },
        30s));
    ASSERT_FALSE(socket.empty()) << app.output();
    const fs::path history = folder / "clip.inx";

    std::int64_t count = 0;
    for (const std::size_t megabytes : {1u, 10u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        std::string line;
        while (line.size() < megabytes << 20) line += "{\"caf\xC3\xA9\":\"\xF0\x9F\x93\x8E\",\"n\":12345},";
        x.xclipSet("text/plain", "copied " + line);
        ASSERT_TRUE(waitFor([&] { return store::CountRecords(history) == count + 1; }, 60s)) << app.output();
        ++count;
        CommandResult r = cli({"--list", "1"});
        EXPECT_EQ(r.exitCode, 0) << "it answers after the copy: " << r.describe();
        r = cli({"--add"}, "added " + line);
        ASSERT_EQ(r.exitCode, 0) << r.describe() << app.output();
        // Positions are the Sort column's numbers, counted from 1.
        EXPECT_EQ(r.out, "Stored as clip " + std::to_string(count + 1) + ".\n");
        ++count;
        EXPECT_EQ(cli({"--show", std::to_string(count - 1)}).out, "copied " + line + "\n");
        EXPECT_EQ(cli({"--show", std::to_string(count)}).out, "added " + line + "\n");
        r = cli({"--list", "1"});
        EXPECT_EQ(r.exitCode, 0) << "it answers after the --add: " << r.describe();
    }

    // Eight connections that send nothing, and one that asks for the 10 MB
    // clip and never reads it.
    std::vector<int> stubborn;
    for (int i = 0; i < 8; ++i) stubborn.push_back(ConnectTo(socket));
    const int greedy = ConnectTo(socket);
    const std::string ask = "SB1 show " + std::to_string(count - 1) + " 0 0\n";
    ASSERT_EQ(::send(greedy, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
    stubborn.push_back(greedy);
    for (int round = 0; round < 3; ++round) {
        const CommandResult r = cli({"--list"});
        EXPECT_EQ(r.exitCode, 0) << "round " << round << ": " << r.describe();
        EXPECT_EQ(Lines(r.out), static_cast<std::size_t>(count));
    }
    for (int fd : stubborn) ::close(fd);

    // Text after a NUL would be lost while "Stored" was said: refused.
    const CommandResult r = cli({"--add"}, std::string("kept\0lost", 9));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("NUL byte"), std::string::npos) << r.err;
    EXPECT_EQ(store::CountRecords(history), count);
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace sb::e2e
