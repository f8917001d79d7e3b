// The parts of the desktop platform that need no display: the instance lock,
// the autostart entry and the key tables.
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/qt_launcher.h"
#include "platform/desktop/sound_player.h"
#include "platform/desktop/xdg_autostart.h"
#include "platform/keys.h"
#include "platform/x11/virtual_keys.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace sb::platform {
namespace {

namespace fs = std::filesystem;

TEST(InstanceLockTest, SecondHolderOfTheSameFolderIsRefusedUntilTheFirstEnds) {
    test::TempFolder data;
    test::TempFolder other;
    auto first = std::make_unique<FlockInstanceLock>();
    ASSERT_TRUE(first->acquire(data.path()));
    EXPECT_TRUE(first->acquire(data.path()));  // asking again keeps it
    EXPECT_TRUE(fs::exists(data / kInstanceLockFileName));

    FlockInstanceLock second;
    EXPECT_FALSE(second.acquire(data.path()));
    FlockInstanceLock elsewhere;
    EXPECT_TRUE(elsewhere.acquire(other.path()));

    // Another process is refused too, and the lock does not leak into it
    // through exec (the descriptor is close-on-exec).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FlockInstanceLock inChild;
        ::_exit(inChild.acquire(data.path()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child got the lock";

    first.reset();
    EXPECT_TRUE(second.acquire(data.path()));
}

// A link (or a FIFO) in the lock file's place would give every start a
// lock of its own, and every copy would be stored twice: the start is
// refused, saying why, and nothing is made where the link points.
TEST(InstanceLockTest, ALockFileThatIsNoPlainFileRefusesTheStart) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        test::TempFolder data;
        test::TempFolder outside;
        const fs::path file = data / kInstanceLockFileName;
        if (fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            fs::create_symlink(outside / "elsewhere.lock", file);
        }
        FlockInstanceLock lock;
        EXPECT_FALSE(lock.acquire(data.path()));
        EXPECT_NE(lock.refused().find(file.string()), std::string::npos) << lock.refused();
        EXPECT_FALSE(fs::exists(outside / "elsewhere.lock"));
        FlockInstanceLock second;
        EXPECT_FALSE(second.acquire(data.path())) << "a second start is refused alike";
    }
}

// A folder the user cannot write: as root the children become "nobody",
// for whom a root-owned folder is read-only; otherwise the folder is made
// read-only by its mode.
void BecomeUserWhoCannotWrite() {
    if (::geteuid() != 0) return;
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

// Runs `body` in a child as that user; its result is the child's exit code.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeUserWhoCannotWrite();
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLockTest, FolderThatCannotBeWrittenIsStillLockedByItsRealPath) {
    test::TempFolder data;
    test::TempFolder runtime;
    test::TempFolder links;
    fs::create_directories(data / "data");
    fs::permissions(data.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() != 0) fs::permissions(data.path(), fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(runtime.path(), fs::perms::all);
    fs::permissions(links.path(), fs::perms::all);
    fs::create_directory_symlink(data.path(), links / "alias");
    // The parents of the temporary folders are open to everyone.
    ASSERT_EQ(0, InChild([&] { return FolderWritable(data.path()) ? 1 : 0; })) << "the folder is writable";

    // The first holder keeps the lock while the test asks the others.
    int toParent[2], toChild[2];
    ASSERT_EQ(0, ::pipe(toParent));
    ASSERT_EQ(0, ::pipe(toChild));
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        BecomeUserWhoCannotWrite();
        FlockInstanceLock lock(runtime.path());
        const char ok = lock.acquire(data.path()) && lock.lockFile().parent_path() == runtime.path() ? 'y' : 'n';
        (void)!::write(toParent[1], &ok, 1);
        char c;
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(1, ::read(toParent[0], &answer, 1));
    EXPECT_EQ('y', answer) << "the first start did not get its lock in the runtime folder";

    const fs::path spellings[] = {data.path(), links / "alias", data.path() / "", data / "data/.."};
    for (const fs::path& spelling : spellings) {
        EXPECT_EQ(0, InChild([&] {
            FlockInstanceLock second(runtime.path());
            return second.acquire(spelling) ? 1 : 0;
        })) << "a second start on " << spelling << " was not refused";
    }
    EXPECT_FALSE(fs::exists(data / kInstanceLockFileName));

    (void)!::write(toChild[1], "x", 1);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(1, InChild([&] {
        FlockInstanceLock again(runtime.path());
        return again.acquire(data.path()) ? 1 : 0;
    })) << "the lock outlived its holder";
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

class XdgAutostartTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "PATH"})
            if (const char* old = std::getenv(name)) old_[name] = old;
        ::setenv("XDG_CONFIG_HOME", (config_ / "config").c_str(), 1);
        ::setenv("PATH", ((programs_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"XDG_CONFIG_HOME", "PATH"}) {
            if (old_.count(name)) {
                ::setenv(name, old_[name].c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    // An executable file below the programs' folder.
    fs::path program(const std::string& name) const {
        programs_.write(name, "#!/bin/sh\n");
        fs::permissions(programs_ / name, fs::perms::owner_all);
        return programs_ / name;
    }
    fs::path folder() const { return config_ / "config/autostart"; }
    fs::path entry() const { return folder() / kAutostartEntryName; }
    void writeEntry(const std::string& name, const std::string& body) const {
        config_.write("config/autostart/" + name, body);
    }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder config_;
    test::TempFolder programs_{"sb programs $x"};
    std::map<std::string, std::string> old_;
};

TEST_F(XdgAutostartTest, EnabledExactlyForTheCommandItWasWrittenFor) {
    XdgAutostart autostart;
    // Blanks, quotes, a dollar, a percent sign and a backslash all survive.
    const LogonCommand command{program("My \"Apps\" 100% a\\b/Scrapbinder"), {"--data-folder", "/d/my clips"}};
    EXPECT_FALSE(autostart.isEnabledFor(command));

    ASSERT_TRUE(autostart.enable(command));
    EXPECT_TRUE(fs::exists(entry()));
    EXPECT_TRUE(autostart.isEnabledFor(command));
    EXPECT_FALSE(autostart.isEnabledFor({command.program, {}}));
    EXPECT_FALSE(autostart.isEnabledFor({command.program, {"--data-folder", "/d/other"}}));
    EXPECT_FALSE(autostart.isEnabledFor({program("Other/Scrapbinder"), command.arguments}));
    EXPECT_EQ(config_.read("config/autostart/Scrapbinder.desktop").rfind("[Desktop Entry]\n", 0), 0u);

    ASSERT_TRUE(autostart.disable(command));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(autostart.isEnabledFor(command));
    EXPECT_TRUE(autostart.disable(command));  // nothing left to remove is fine
}

TEST_F(XdgAutostartTest, AnEntryThatWouldStartNothingIsNeitherWrittenNorOn) {
    XdgAutostart autostart;
    // The data folder's "Scrapbinder" of an installed program does not exist.
    const LogonCommand missing{programs_ / "data/Scrapbinder", {}};
    EXPECT_FALSE(autostart.enable(missing));
    EXPECT_FALSE(fs::exists(entry()));
    programs_.write("data/Scrapbinder", "not a program");  // not executable
    EXPECT_FALSE(autostart.enable(missing));
    writeEntry("Scrapbinder.desktop", "[Desktop Entry]\nExec=" + missing.program.string() + "\n");
    EXPECT_FALSE(autostart.isEnabledFor(missing));
}

TEST_F(XdgAutostartTest, EntriesWrittenByOthersAreJudgedByWhatTheyStart) {
    XdgAutostart autostart;
    const fs::path installed = program("lib/scrapbinder/Scrapbinder");
    fs::create_directories(programs_ / "bin");
    fs::create_symlink("../lib/scrapbinder/Scrapbinder", programs_ / "bin/scrapbinder");
    const LogonCommand command{programs_ / "bin/scrapbinder", {}};
    const std::string lib = installed.string();
    struct Case {
        std::string body;
        bool enabled;
    };
    const Case cases[] = {
        // What a desktop tool copies from the applications folder: the bare
        // name, found on PATH, with a field code that expands to nothing.
        {"[Desktop Entry]\nType=Application\nExec=scrapbinder %U\n", true},
        {"[Desktop Entry]\nExec = \"" + lib + "\"\n", true},  // the same file by another path
        {"[Desktop Entry]\nExec=/other/scrapbinder\n", false},
        {"[Desktop Entry]\nExec=scrapbinder --data-folder /elsewhere\n", false},
        {"[Desktop Entry]\nExec=scrapbinder\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=scrapbinder\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Action x]\nExec=scrapbinder\n", false},
        {"[Desktop Entry]\nExec=\"scrapbinder\n", false},    // broken quoting
        {"[Desktop Entry]\nExec=bin/scrapbinder\n", false},  // relative: starts nothing
        {"", false},
    };
    for (const Case& c : cases) {
        writeEntry("scrapbinder.desktop", c.body);
        EXPECT_EQ(autostart.isEnabledFor(command), c.enabled) << c.body;
    }
    // A tool's working entry is recognised, not doubled; off removes it.
    writeEntry("scrapbinder.desktop", cases[0].body);
    ASSERT_TRUE(autostart.enable(command));
    EXPECT_EQ(entryNames(), std::vector<std::string>{"scrapbinder.desktop"});
    ASSERT_TRUE(autostart.disable(command));
    EXPECT_TRUE(entryNames().empty());
    // Ours pointing elsewhere is overwritten; another program's entry stays.
    writeEntry("Scrapbinder.desktop", "[Desktop Entry]\nExec=/other/Scrapbinder\n");
    writeEntry("notes.desktop", "[Desktop Entry]\nExec=/usr/bin/true\n");
    ASSERT_TRUE(autostart.enable(command));
    EXPECT_TRUE(autostart.isEnabledFor(command));
    ASSERT_TRUE(autostart.disable(command));
    EXPECT_EQ(entryNames(), std::vector<std::string>{"notes.desktop"});
}

TEST(ExecValueTest, QuotingRoundTrips) {
    const char* paths[] = {"/plain/Scrapbinder", "/with space/Scrapbinder", "/q\"uote/`b`/$x/%f/back\\slash/S"};
    for (const char* p : paths) {
        const LogonCommand command{p, {"--data-folder", p}};
        const auto args = ParseExecValue(ExecValueFor(command));
        ASSERT_TRUE(args) << p;
        EXPECT_EQ(*args, (std::vector<std::string>{p, "--data-folder", p}));
    }
    EXPECT_EQ(ExecValueFor({"/with space/S"}), "\"/with space/S\"");
    EXPECT_EQ(ExecValueFor({"/100%/S"}), "\"/100%%/S\"");
    EXPECT_EQ(ExecValueFor({"/a\\b"}), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(ExecValueFor({"/S", {"--data-folder", "/d"}}), "\"/S\" \"--data-folder\" \"/d\"");
}

TEST(VirtualKeyTest, MapsTheKeysTheHotkeyFilesHold) {
    const std::pair<int, unsigned long> table[] = {
        {65, XK_a},       {90, XK_z},         {48, XK_0},        {57, XK_9},         {112, XK_F1},
        {123, XK_F12},    {135, XK_F24},      {187, XK_equal},   {189, XK_minus},    {45, XK_Insert},
        {46, XK_Delete},  {36, XK_Home},      {35, XK_End},      {33, XK_Prior},     {34, XK_Next},
        {37, XK_Left},    {40, XK_Down},      {13, XK_Return},   {27, XK_Escape},    {32, XK_space},
        {9, XK_Tab},      {96, XK_KP_0},      {105, XK_KP_9},    {107, XK_KP_Add},   {111, XK_KP_Divide},
        {186, XK_semicolon}, {222, XK_apostrophe},
        // No key of their own: the bare modifiers, mouse buttons, nonsense.
        {16, 0},          {17, 0},            {18, 0},           {1, 0},             {0, 0},
        {-1, 0},          {255, 0},           {65536, 0},
    };
    for (const auto& [vk, keysym] : table) EXPECT_EQ(KeysymForVirtualKey(vk), keysym) << "vk " << vk;
}

// A combination the text names is one the desktop can grab and send, and
// the other way round (the fake refuses the unnamed ones for that reason).
TEST(VirtualKeyTest, TheNamedKeysAreTheKeysTheDesktopKnows) {
    for (int vk = 0; vk < 256; ++vk) {
        EXPECT_EQ(KeyName(vk).empty(), KeysymForVirtualKey(vk) == 0) << "vk " << vk << " " << KeyName(vk);
    }
}

TEST(LauncherTest, StartsProgramsWithoutAShellAndRefusesBrokenInput) {
    QtLauncher launcher;
    test::TempFolder folder;
    // A name with shell syntax is a file name like any other: nothing runs.
    const fs::path marker = folder / "ran";
    EXPECT_FALSE(launcher.startDetached(folder.path() / ("x; touch " + marker.string())));
    EXPECT_FALSE(launcher.startDetached(""));
    EXPECT_TRUE(launcher.startDetached("/bin/true"));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(launcher.openUrl(""));
    EXPECT_FALSE(launcher.openUrl("https://example.org/\nrm -rf"));
}

// Sounds come from a plugin opened on the first sound, so that no start
// loads Qt Multimedia: it must lie where the program looks for it, open
// once, make a player, and take a WAV file (played, or a beep where the machine has no
// sound device).
TEST(SoundPluginTest, OpensOnceFromNextToTheProgramAndTakesAWavFile) {
#ifndef SB_HAVE_SOUND_PLUGIN
    GTEST_SKIP() << "built without Qt Multimedia";
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "platform_desktop_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const CreateSoundPlayerFunction create = LoadSoundPlugin();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(LoadSoundPlugin(), create);
    const std::unique_ptr<SoundPlayer> player(create());
    ASSERT_TRUE(player);

    const test::TempFolder folder;
    const fs::path wav = folder / "click.wav";
    {
        // 16-bit mono PCM at 8 kHz, 800 samples of silence.
        auto le = [](std::ofstream& out, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        std::ofstream out(wav, std::ios::binary);
        const std::uint32_t data = 800 * 2;
        out << "RIFF";
        le(out, 36 + data, 4);
        out << "WAVEfmt ";
        le(out, 16, 4);     // the format chunk's size
        le(out, 1, 2);      // PCM
        le(out, 1, 2);      // one channel
        le(out, 8000, 4);   // samples a second
        le(out, 16000, 4);  // bytes a second
        le(out, 2, 2);      // bytes a sample
        le(out, 16, 2);     // bits a sample
        out << "data";
        le(out, data, 4);
        out << std::string(data, '\0');
    }
    player->play(QUrl::fromLocalFile(QString::fromStdString(wav.string())));
    player->play(QUrl::fromLocalFile(QString::fromStdString(wav.string())));  // the same file again
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
#endif
}

}  // namespace
}  // namespace sb::platform
