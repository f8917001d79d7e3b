#pragma once
// End-to-end test harness: a private X display (Xvfb + openbox), child
// processes that never outlive the test, and clipboard access through xclip.
//
// Typical use in a test:
//
//     if (auto missing = sb::e2e::XSession::missingTools(); !missing.empty())
//         GTEST_SKIP() << "not installed: " << sb::e2e::join(missing, ", ");
//     sb::e2e::XSession x;                        // Xvfb :N and openbox are up
//     x.startTray();                              // a tray host for the icon
//     sb::e2e::TempDataFolder data;               // copy of the delivered files
//     auto app = x.startProgram(sb::e2e::portableFolder() / "Scrapbinder",
//                               {/* the option naming data.path() */});
//     x.run({"xdotool", "key", "ctrl+p"});         // keys go to the session
//     ASSERT_TRUE(sb::e2e::waitFor([&] { return !x.windowsTitled("Scrapbinder").empty(); },
//                                  std::chrono::seconds(20))) << app.output();
//     x.xclipSet("text/plain", "hello");           // another program copies
//     x.setClipboard({{"text/plain", "t"}, {"text/html", "<b>t</b>"}});  // a browser copies
//     ...
//     // Everything started through x is stopped when x goes out of scope;
//     // app.output() holds the program's stdout+stderr for failure messages.
//
// The header includes no Xlib header (its macros clash with gtest); window
// ids are plain unsigned long.
//
// Failures to set up (no free display, Xvfb dies, xclip cannot take the
// clipboard) throw std::runtime_error with the tool's own output; gtest
// reports that as a failed test.
//
// Process hygiene. Every child runs in a process group of its own (so its
// own children, e.g. the background half of xclip or a helper the program
// starts, are reached by one kill) and gets SIGTERM from the kernel if the
// test process dies without running destructors (PR_SET_PDEATHSIG). X
// clients also exit by themselves once the display goes away. Children
// start with default signal handlers and an empty signal mask; no command
// line is ever handed to a shell.
//
// The harness ignores SIGPIPE in the test process, so that writing to a child
// that has died gives EPIPE instead of killing the test.
#include "support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sb::e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Changes to a child's environment: name -> value; std::nullopt removes the
// variable.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Polls pred every `interval` until it returns true or `timeout` has passed.
// Returns the last result of pred (it is always called at least once, and once
// more after the deadline).
bool waitFor(const std::function<bool()>& pred, Millis timeout, Millis interval = 25ms);

// "a, b, c"
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// The full path of `program` searched on PATH (or itself when it holds a
// slash and is executable); empty when not found.
std::filesystem::path findExecutable(std::string_view program);

// SB_E2E_KEEP=1: the session's and the data folders' temporary folders stay
// after the test, to look at.
bool keepTemporaryFolders();

// ---------------------------------------------------------------------------
// Running commands

struct CommandResult {
    int exitCode = -1;      // exit status when the command exited normally, else -1
    int signal = 0;         // signal that ended it, 0 when it exited normally
    bool timedOut = false;  // killed by runCommand after its timeout
    std::string out;        // everything it wrote to stdout
    std::string err;        // everything it wrote to stderr

    bool ok() const { return !timedOut && signal == 0 && exitCode == 0; }
    // One line for assertion messages: status plus stderr.
    std::string describe() const;
};

struct RunOptions {
    Millis timeout = 10s;
    std::string input;       // fed to stdin, which is then closed
    EnvChanges env;          // applied on top of the test process's environment
};

// Runs argv[0] (searched on PATH) with argv, waits for it and collects its
// output. On timeout the whole process group is killed. A command that leaves
// a background child behind holding stdout open does not block this call:
// after the command itself has exited, output is collected for a short grace
// period only. Throws std::runtime_error when the program cannot be started.
CommandResult runCommand(const std::vector<std::string>& argv, const RunOptions& options = {});

// ---------------------------------------------------------------------------
// Long-running children

struct ProcessState;  // shared between a handle and the session that tracks it

// Handle of a started program. Movable, not copyable. Destroying the handle
// stops the program (SIGTERM to its process group, SIGKILL after the grace
// period). An empty (default-constructed or moved-from) handle does nothing.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(std::shared_ptr<ProcessState> state);
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    explicit operator bool() const { return state_ != nullptr; }
    pid_t pid() const;

    // True while the program has not exited (reaps it when it has).
    bool running() const;
    // Waits up to `timeout` for the program to exit by itself.
    bool waitExit(Millis timeout) const;
    // Raw wait status once the program has exited.
    std::optional<int> waitStatus() const;
    // Exit code once it exited normally; nullopt while running or if a signal ended it.
    std::optional<int> exitCode() const;

    // SIGTERM to the process group, then SIGKILL when the group's leader has
    // not exited after `grace`; the rest of the group is killed as well.
    void stop(Millis grace = 3s) const;
    // SIGKILL to the process group at once.
    void kill() const;
    // Sends `sig` to the leader only (e.g. SIGUSR1 to a program under test).
    void signal(int sig) const;

    // The file that receives the program's stdout and stderr, and its text so
    // far (for failure messages). Empty path when output is not logged.
    std::filesystem::path logFile() const;
    std::string output() const;

private:
    friend class XSession;
    std::shared_ptr<ProcessState> state_;
};

// Starts `program` (a path, or a name searched on PATH) with `args` and the
// complete environment `env` (NAME=VALUE strings). stdin reads `stdinFile`
// (/dev/null when empty); stdout and stderr go to `logFile` (appended;
// /dev/null when empty). Throws std::runtime_error when it cannot be started.
ChildProcess startProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const std::filesystem::path& logFile,
                          const std::filesystem::path& stdinFile = {});

// ---------------------------------------------------------------------------
// The X session

// One format of a multi-format clipboard content.
struct ClipFormat {
    std::string mime;   // e.g. "text/html", "chromium/x-source-url", "x-kde-passwordManagerHint"
    std::string bytes;
};

// A toplevel window known to the window manager.
struct ClientWindow {
    unsigned long id = 0;
    std::string title;  // _NET_WM_NAME (UTF-8), or WM_NAME when that is missing
};

// A window's client area as xdotool reports it.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class XSession {
public:
    struct Options {
        int firstDisplay = 90;           // display numbers probed, in order
        int lastDisplay = 189;
        std::string screen = "1280x800x24";
        bool windowManager = true;       // start openbox
        Millis startTimeout = 20s;       // for Xvfb and for openbox, each
    };

    // The tools a session needs: Xvfb, xclip and (with a window manager)
    // openbox. Returns the missing ones; empty when all are installed.
    static std::vector<std::string> missingTools(bool windowManager = true);

    // Starts Xvfb on the first free display number (neither /tmp/.X11-unix/XN
    // nor /tmp/.XN-lock exists; when another server wins the race for a number
    // the next one is tried), waits until it accepts connections, then starts
    // openbox and waits until it manages the screen. Throws std::runtime_error
    // with the servers' output when that fails.
    XSession();
    explicit XSession(Options options);
    // Stops every program started through the session, the clipboard owner,
    // openbox and Xvfb (in that order), removes stale lock and socket files of
    // its display and the temporary folder (kept when SB_E2E_KEEP=1).
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    int displayNumber() const { return number_; }
    std::string display() const { return ":" + std::to_string(number_); }

    // Private temporary folder of the session: logs of the started programs
    // ("<name>-<n>.log") and the home/XDG folders of the children.
    const std::filesystem::path& tempDir() const { return tempDir_; }

    // The environment every child gets: the test's own, with DISPLAY set to
    // this display, QT_QPA_PLATFORM=xcb (the test runner may set offscreen),
    // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
    // inside tempDir() (so nothing touches the real user's settings or
    // autostart folder), NO_AT_BRIDGE=1, and WAYLAND_DISPLAY and XAUTHORITY
    // removed. `changes` are applied last.
    std::vector<std::string> environment(const EnvChanges& changes = {}) const;

    // runCommand with this session's environment (plus options.env).
    CommandResult run(const std::vector<std::string>& argv, RunOptions options = {}) const;

    // Position and size of `window` from "xdotool getwindowgeometry"
    // ("Position: X,Y (screen: 0)", "Geometry: WxH"); none when it is gone.
    std::optional<WindowGeometry> windowGeometry(unsigned long window) const;

    // Starts a program on this display with environment(env); its output goes
    // to tempDir()/<file name>-<n>.log. The session keeps track of it and stops
    // it at the latest in its destructor; the returned handle may stop it sooner.
    ChildProcess startProgram(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                              const EnvChanges& env = {});

    // --- clipboard (CLIPBOARD selection) -------------------------------------

    // Makes an outside program own the clipboard with `bytes` under the one
    // target `mime`, as a copy in another program would. Runs
    //     xclip -selection clipboard -t <mime> -i -quiet
    // with stdin read from a file in tempDir() holding the bytes (xclip reads
    // stdin to its end before it takes the selection). -quiet keeps xclip in the foreground (without it
    // xclip forks and the parent exits at once), so the session holds the
    // real owner as a child and can stop it. Returns once the X server names a
    // new owner of CLIPBOARD, i.e. once the change is visible to the program
    // under test. The previous xclip owner is not stopped first (that would
    // show an empty clipboard in between): it loses the selection, exits by
    // itself and is reaped here. Throws std::runtime_error when xclip fails.
    void xclipSet(const std::string& mime, const std::string& bytes);

    // Like xclipSet, but offers several formats at once, as browsers (text/
    // plain + text/html + chromium/x-source-url) and password managers
    // (+ x-kde-passwordManagerHint "secret") do. The owner is the harness's own
    // Qt helper sb_e2e_clip_owner on the xcb platform, so it also offers what
    // Qt adds by itself (UTF8_STRING, TEXT, ... for text/plain). Throws
    // std::runtime_error when it cannot take the clipboard.
    void setClipboard(const std::vector<ClipFormat>& formats);

    // Reads the clipboard's content for `mime` with
    //     xclip -selection clipboard -t <mime> -o
    // nullopt when there is no owner, the owner does not offer `mime`, or
    // xclip does not answer within `timeout`.
    std::optional<std::string> xclipGet(const std::string& mime, Millis timeout = 5s) const;

    // The targets the current owner offers (xclip -t TARGETS), empty without owner.
    std::vector<std::string> clipboardTargets() const;

    // Note: an xclip owner answers a request for any target with its bytes;
    // only its TARGETS list is limited to the one `mime`.

    // Stops the owner started by xclipSet / setClipboard, if it still runs.
    void releaseClipboard();

    // X window that owns CLIPBOARD, 0 for none.
    unsigned long clipboardOwner() const;
    // X window that owns the selection named `selection` (e.g. "PRIMARY",
    // "_NET_SYSTEM_TRAY_S0"), 0 for none.
    unsigned long selectionOwner(const std::string& selection) const;

    // --- windows -------------------------------------------------------------

    // Starts a system tray host (trayer, a "panel" window at the top right)
    // and returns once it owns _NET_SYSTEM_TRAY_S0, so that a tray icon the
    // program shows afterwards is docked. Stopped with the session. Throws
    // std::runtime_error when trayer is missing or does not come up.
    void startTray();

    // _NET_ACTIVE_WINDOW of the root window; nullopt when the property is
    // missing (no window manager, or none has been active yet), 0 for None.
    std::optional<unsigned long> activeWindow() const;
    // Asks the window manager to activate `window` (a _NET_ACTIVE_WINDOW
    // client message to the root window, source 2 = pager, which openbox
    // always honours). Returns at once; wait for activeWindow() to follow.
    void activateWindow(unsigned long window) const;
    // The window manager's client list (_NET_CLIENT_LIST) with titles.
    std::vector<ClientWindow> clientWindows() const;
    // Client windows whose title is exactly `title`.
    std::vector<unsigned long> windowsTitled(std::string_view title) const;

private:
    void startServer();
    void startWindowManager();
    void takeClipboard(ChildProcess owner, unsigned long before, const std::string& what);
    std::filesystem::path writeTemp(const std::string& stem, const std::string& bytes);
    void tearDown() noexcept;

    Options options_;
    std::unique_ptr<test::TempFolder> temp_;
    std::filesystem::path tempDir_;  // temp_'s path
    std::map<std::string, std::string> baseEnv_;
    int number_ = -1;
    ChildProcess server_;
    ChildProcess windowManager_;
    ChildProcess clipOwner_;
    ChildProcess trayHost_;
    std::vector<std::shared_ptr<ProcessState>> programs_;
    int logCounter_ = 0;
};

// A plain toplevel window of the test's own (white, 200x100, WM_NAME =
// title), mapped on the session's display until destruction: something for
// the window manager to activate, or a window to switch away to.
class TestWindow {
public:
    TestWindow(const XSession& session, const std::string& title);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    // The X window id; 0 when the display could not be opened.
    unsigned long id() const { return window_; }

private:
    void* display_ = nullptr;  // Display*, kept out of this header (Xlib macros clash with gtest)
    unsigned long window_ = 0;
};

// ---------------------------------------------------------------------------
// Data folders

// The built portable folder: $SB_E2E_PORTABLE_FOLDER when set, else the
// folder the build lays out (SCRAPBINDER_DATA_FOLDER of the build tree).
std::filesystem::path portableFolder();

// A temporary data folder holding a fresh copy of the files delivered in the
// portable folder (rule files, List.dat, documents, pictures, icons) and the
// empty folders data, Image, Image/Trush; without the executables and without
// anything a previous run of the program wrote there (indexes, buffer,
// options). Removed with its contents on destruction (kept when SB_E2E_KEEP=1).
// path(), operator/, write() and read() come from the shared TempFolder.
class TempDataFolder : public test::TempFolder {
public:
    // Throws std::runtime_error when a delivered file is missing in `source`
    // (build the scrapbinder_data_folder target first).
    explicit TempDataFolder(const std::filesystem::path& source = portableFolder());

    // The delivered files copied, relative to the folder.
    static const std::vector<std::string>& deliveredFiles();
};

}  // namespace sb::e2e
