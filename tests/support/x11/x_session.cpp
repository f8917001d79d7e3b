// The private X display of an end-to-end test: Xvfb, openbox, the clipboard
// through xclip, and a few read-only window queries through Xlib.
#include "support/x11/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SB_E2E_CLIP_OWNER
#error "SB_E2E_CLIP_OWNER must name the sb_e2e_clip_owner helper"
#endif

// POSIX does not declare environ in any header, so it is declared here; the session copies the
// test process's own environment from it in three places.
extern char** environ;

namespace sb::e2e {
namespace {

// A missing or unreadable file yields an empty string rather than an error, which lockOwner and
// the Xvfb log readers rely on.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Paths an X server uses for display n, e.g. n = 42 gives /tmp/.X11-unix/X42 and /tmp/.X42-lock;
// either one existing marks the number as taken.
std::filesystem::path socketPath(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
std::filesystem::path lockPath(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }

// The pid written into a server's lock file, -1 when unreadable.
pid_t lockOwner(int n) {
    // An empty or non-numeric lock leaves the stream failed after the extraction, so the result is
    // -1 and never matches a real pid.
    std::istringstream s(readFile(lockPath(n)));
    long pid = -1;
    s >> pid;
    return s ? static_cast<pid_t>(pid) : -1;
}

// Queries must never end the test: the default Xlib error handler exits on
// e.g. BadWindow when a window vanishes between two calls.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A short-lived connection for one query.
class XConnection {
public:
    // Opening can fail; dpy_ then stays null and callers must test the object through operator
    // bool before any other member.
    explicit XConnection(const std::string& display) : dpy_(nullptr) {
        // The Xlib error handler is process-wide, so it is installed once, on first use, and from
        // then on also covers TestWindow's connections.
        static const bool handlerSet = [] {
            XSetErrorHandler(ignoreXError);
            return true;
        }();
        (void)handlerSet;
        dpy_ = XOpenDisplay(display.c_str());
    }
    ~XConnection() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    explicit operator bool() const { return dpy_ != nullptr; }
    Display* get() const { return dpy_; }
    Window root() const { return DefaultRootWindow(dpy_); }
    // With only_if_exists False the atom is created when the server does not know the name yet, so
    // this never returns None.
    Atom atom(const char* name) const { return XInternAtom(dpy_, name, False); }

    // A property as raw items; nullopt when missing or of another type.
    std::optional<std::vector<unsigned long>> cardinals(Window w, const char* name, Atom type) const {
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so at most 4096 items are read; a property of
        // another type comes back without data and actualType names its real type.
        if (XGetWindowProperty(dpy_, w, atom(name), 0, 4096, False, type, &actualType, &format, &count, &after,
                               &data) != Success)
            return std::nullopt;
        std::optional<std::vector<unsigned long>> out;
        // Only a property of exactly the asked type and 32-bit format fills the result, so a
        // missing property and a mismatched one both give nullopt.
        if (data && actualType == type && format == 32) {
            // Xlib hands 32-bit items back as longs.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            out.emplace(items, items + count);
        }
        if (data) XFree(data);
        return out;
    }

    std::optional<std::string> text(Window w, const char* name, Atom type) const {
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // 65536 32-bit units allow up to 256 KiB of text; for 8-bit data count is the byte count,
        // so embedded NULs are kept.
        if (XGetWindowProperty(dpy_, w, atom(name), 0, 65536, False, type, &actualType, &format, &count, &after,
                               &data) != Success)
            return std::nullopt;
        std::optional<std::string> out;
        if (data && actualType == type && format == 8) out.emplace(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return out;
    }

private:
    Display* dpy_;
};

}  // namespace

// --- construction and teardown ---------------------------------------------

std::vector<std::string> XSession::missingTools(bool windowManager) {
    // Only openbox depends on the flag; each missing name is returned, so an empty vector means
    // the session can start.
    std::vector<std::string> tools{"Xvfb", "xclip"};
    if (windowManager) tools.emplace_back("openbox");
    std::vector<std::string> missing;
    for (const auto& t : tools)
        if (findExecutable(t).empty()) missing.push_back(t);
    return missing;
}

XSession::XSession() : XSession(Options{}) {}

// Order matters: the temp folder exists first so startServer can put its log there, the server
// picks the display number that baseEnv_ needs for DISPLAY, and openbox starts last because it is
// launched with that environment.
XSession::XSession(Options options) : options_(std::move(options)) {
    temp_ = std::make_unique<test::TempFolder>("sb-e2e");
    if (keepTemporaryFolders()) temp_->keep();
    tempDir_ = temp_->path();
    // A throwing constructor never runs the destructor, so the catch below tears down whatever was
    // started and rethrows.
    try {
        startServer();
        for (const char* sub : {"home", "home/.config", "home/.local/share", "home/.cache", "runtime"})
            std::filesystem::create_directories(tempDir_ / sub);
        // The XDG base directory rules require the runtime directory to be owner-only (0700).
        std::filesystem::permissions(tempDir_ / "runtime", std::filesystem::perms::owner_all);

        // Entries without '=' are skipped; a later duplicate name overwrites an earlier one.
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            const auto eq = entry.find('=');
            if (eq != std::string::npos) baseEnv_[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // With WAYLAND_DISPLAY gone and QT_QPA_PLATFORM set to xcb, started programs can only
        // reach the private X server; the test's XAUTHORITY is dropped because this server is
        // started without an authority file.
        baseEnv_.erase("WAYLAND_DISPLAY");
        baseEnv_.erase("XAUTHORITY");
        baseEnv_["DISPLAY"] = display();
        baseEnv_["QT_QPA_PLATFORM"] = "xcb";
        baseEnv_["NO_AT_BRIDGE"] = "1";
        // Home and XDG folders point into the temp folder so started programs read and write no
        // settings outside it.
        baseEnv_["HOME"] = (tempDir_ / "home").string();
        baseEnv_["XDG_CONFIG_HOME"] = (tempDir_ / "home/.config").string();
        baseEnv_["XDG_DATA_HOME"] = (tempDir_ / "home/.local/share").string();
        baseEnv_["XDG_CACHE_HOME"] = (tempDir_ / "home/.cache").string();
        baseEnv_["XDG_RUNTIME_DIR"] = (tempDir_ / "runtime").string();

        if (options_.windowManager) startWindowManager();
    } catch (...) {
        tearDown();
        throw;
    }
}

XSession::~XSession() { tearDown(); }

void XSession::startServer() {
    const auto xvfb = findExecutable("Xvfb");
    if (xvfb.empty()) throw std::runtime_error("Xvfb is not installed");
    // baseEnv_ is not built yet, so Xvfb gets the test's own environment.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);

    std::string failures;
    // Numbers whose socket or lock already exists are skipped; e.g. with the range 50..60 and
    // /tmp/.X50-lock present, the first try is :51.
    for (int n = options_.firstDisplay; n <= options_.lastDisplay; ++n) {
        std::error_code ec;
        if (std::filesystem::exists(socketPath(n), ec) || std::filesystem::exists(lockPath(n), ec)) continue;
        const auto log = tempDir_ / ("Xvfb-" + std::to_string(n) + ".log");
        // -noreset: without a window manager the last client leaving would
        // otherwise reset the server and lose the clipboard.
        ChildProcess server = startProcess(
            xvfb, {":" + std::to_string(n), "-screen", "0", options_.screen, "-nolisten", "tcp", "-noreset"}, env,
            log);
        // Ready when the lock is ours (not a rival's that won the race for n)
        // and the server takes connections.
        const bool up = waitFor(
            [&] {
                // An exited server ends the wait at once instead of using up startTimeout; the
                // checks after the wait tell success from failure.
                if (!server.running()) return true;
                // The temporary XConnection only proves the server accepts clients and is closed
                // again at the end of the expression.
                return lockOwner(n) == server.pid() && XConnection(":" + std::to_string(n));
            },
            options_.startTimeout, 20ms);
        if (up && server.running()) {
            number_ = n;
            server_ = std::move(server);
            return;
        }
        const std::string out = readFile(log);
        // Another Xvfb took n between the existence check and the start; the next number is tried
        // and nothing is added to failures.
        if (!server.running() && out.find("already active") != std::string::npos) continue;  // lost the race
        // Any other failure ends the search at once with the log, rather than trying further
        // numbers.
        failures += ":" + std::to_string(n) + ": " + (up ? "exited" : "did not come up") + "\n" + out;
        server.stop();
        throw std::runtime_error("Xvfb failed to start\n" + failures);
    }
    throw std::runtime_error("no free X display number between " + std::to_string(options_.firstDisplay) + " and " +
                             std::to_string(options_.lastDisplay));
}

void XSession::startWindowManager() {
    const auto openbox = findExecutable("openbox");
    if (openbox.empty()) throw std::runtime_error("openbox is not installed");
    // --sm-disable keeps openbox from contacting a session manager; its output goes to
    // openbox.log, which the error below includes.
    windowManager_ = startProcess(openbox, {"--sm-disable"}, environment(), tempDir_ / "openbox.log");
    // openbox announces itself through _NET_SUPPORTING_WM_CHECK once it
    // manages the screen; from then on the EWMH root properties are there.
    const bool up = waitFor(
        [&] {
            // A fresh connection each poll; the property only has to exist with type WINDOW, its
            // value is not checked.
            if (!windowManager_.running()) return true;
            XConnection x(display());
            return x && x.cardinals(x.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value();
        },
        options_.startTimeout, 20ms);
    if (!up || !windowManager_.running())
        throw std::runtime_error("openbox failed to start on " + display() + "\n" + windowManager_.output());
}

void XSession::tearDown() noexcept {
    try {
        // Programs go first because they are clients of the server; the server stops last so every
        // client leaves before it does.
        for (auto& p : programs_) ChildProcess(std::move(p)).stop();
        programs_.clear();
        trayHost_.stop(1s);
        clipOwner_.stop(1s);
        windowManager_.stop();
        // The pid is read before stop so the lock check below compares against the server that
        // ran.
        const pid_t serverPid = server_.pid();
        server_.stop();
        // A server that had to be killed leaves its lock and socket behind.
        if (number_ >= 0 && serverPid > 0 && lockOwner(number_) == serverPid) {
            std::error_code ec;
            std::filesystem::remove(lockPath(number_), ec);
            std::filesystem::remove(socketPath(number_), ec);
        }
        // Releasing the temp folder last removes it unless keep() was called, after every process
        // writing logs into it has stopped.
        temp_.reset();
    } catch (...) {
        // A destructor must not throw; what could not be stopped dies with
        // its parent through PR_SET_PDEATHSIG.
    }
}

// --- processes --------------------------------------------------------------

std::vector<std::string> XSession::environment(const EnvChanges& changes) const {
    // Changes are applied to a copy: a value sets the variable, nullopt removes it, so baseEnv_
    // stays the same for later calls.
    auto env = baseEnv_;
    for (const auto& [name, value] : changes) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    std::vector<std::string> out;
    out.reserve(env.size());
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

CommandResult XSession::run(const std::vector<std::string>& argv, RunOptions options) const {
    EnvChanges changes;
    // runCommand starts from the test's environment: bring it to the session's.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto name = entry.substr(0, entry.find('='));
        if (!baseEnv_.contains(name)) changes[name] = std::nullopt;
    }
    for (const auto& [name, value] : baseEnv_) changes[name] = value;
    for (const auto& [name, value] : options.env) changes[name] = value;
    options.env = std::move(changes);
    return runCommand(argv, options);
}

ChildProcess XSession::startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                                    const EnvChanges& env) {
    // logCounter_ is shared with writeTemp, so two starts of the same program get distinct logs
    // such as xclip-3.log and xclip-4.log.
    const auto log = tempDir_ / (program.filename().string() + "-" + std::to_string(++logCounter_) + ".log");
    ChildProcess child = startProcess(program, args, environment(env), log);
    // The session shares the process state, so it can stop what the test
    // forgot; entries only the session still holds are done with.
    std::erase_if(programs_, [](const std::shared_ptr<ProcessState>& p) { return p.use_count() == 1; });
    // The returned child and the session share one ProcessState, so tearDown can stop a program
    // the test still holds.
    programs_.push_back(child.state_);
    return child;
}

// --- clipboard --------------------------------------------------------------

unsigned long XSession::clipboardOwner() const { return selectionOwner("CLIPBOARD"); }

unsigned long XSession::selectionOwner(const std::string& selection) const {
    XConnection x(display());
    // 0 is None: no connection or no owner of that selection.
    if (!x) return 0;
    return XGetSelectionOwner(x.get(), x.atom(selection.c_str()));
}

std::filesystem::path XSession::writeTemp(const std::string& stem, const std::string& bytes) {
    // The counter makes each file unique, e.g. clip-7.in; trunc ensures no bytes of an earlier
    // file remain.
    const auto path = tempDir_ / (stem + "-" + std::to_string(++logCounter_) + ".in");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    // Checked after close, so a failure of either the write or the final flush is reported.
    if (!f) throw std::runtime_error("cannot write " + path.string());
    return path;
}

void XSession::takeClipboard(ChildProcess owner, unsigned long before, const std::string& what) {
    // Done when the server names a new owner: from then on the program under
    // test has been told about the change.
    const bool taken = waitFor(
        [&] {
            // An owner that exits, e.g. sb_e2e_clip_owner failing to read one file, ends the wait
            // early and leads to the error below with its output.
            if (!owner.running()) return true;
            const unsigned long now = clipboardOwner();
            // The owner must be non-zero and differ from before; e.g. before = 0x200001 from the
            // previous xclip, and 0x400001 appearing means the new process holds it.
            return now != 0 && now != before;
        },
        10s, 5ms);
    if (!taken || !owner.running())
        throw std::runtime_error("could not take the clipboard for " + what + "\n" + owner.output());
    // The previous owner lost the selection and exits by itself.
    if (clipOwner_ && !clipOwner_.waitExit(1s)) clipOwner_.stop(1s);
    // From here the session holds the owner, so releaseClipboard and tearDown can stop it.
    clipOwner_ = std::move(owner);
}

void XSession::xclipSet(const std::string& mime, const std::string& bytes) {
    const auto xclip = findExecutable("xclip");
    if (xclip.empty()) throw std::runtime_error("xclip is not installed");
    const unsigned long before = clipboardOwner();
    // xclip reads stdin to its end before it takes the selection; a file as
    // stdin delivers any size at once, where a pipe would need a writer.
    const auto input = writeTemp("xclip", bytes);
    // The log reuses the number writeTemp just took, so xclip-N.in and xclip-N.log belong
    // together; the last argument makes the file xclip's stdin.
    ChildProcess owner = startProcess(xclip, {"-selection", "clipboard", "-t", mime, "-i", "-quiet"}, environment(),
                                      tempDir_ / ("xclip-" + std::to_string(logCounter_) + ".log"), input);
    takeClipboard(std::move(owner), before, mime);
}

void XSession::setClipboard(const std::vector<ClipFormat>& formats) {
    // An empty list would start sb_e2e_clip_owner without arguments, which it rejects with exit
    // code 2.
    if (formats.empty()) throw std::invalid_argument("setClipboard: no formats");
    const unsigned long before = clipboardOwner();
    std::vector<std::string> args;
    std::vector<std::string> mimes;
    for (const auto& f : formats) {
        // Arguments come in mime/file pairs, the order sb_e2e_clip_owner expects; mimes is only
        // joined for the error text.
        args.push_back(f.mime);
        args.push_back(writeTemp("clip", f.bytes).string());
        mimes.push_back(f.mime);
    }
    ChildProcess owner = startProcess(SB_E2E_CLIP_OWNER, args, environment(),
                                      tempDir_ / ("clip-owner-" + std::to_string(logCounter_) + ".log"));
    takeClipboard(std::move(owner), before, join(mimes, " "));
}

std::optional<std::string> XSession::xclipGet(const std::string& mime, Millis timeout) const {
    RunOptions o;
    o.timeout = timeout;
    // Run through run() so xclip sees the session's DISPLAY; a target the owner does not offer, or
    // no owner at all, makes xclip fail and gives nullopt.
    const auto r = run({"xclip", "-selection", "clipboard", "-t", mime, "-o"}, o);
    if (!r.ok()) return std::nullopt;
    return r.out;
}

std::vector<std::string> XSession::clipboardTargets() const {
    std::vector<std::string> targets;
    // xclip prints the TARGETS atoms one name per line; no owner gives an empty list, and blank
    // lines are skipped.
    const auto text = xclipGet("TARGETS");
    if (!text) return targets;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) targets.push_back(line);
    return targets;
}

// The X server clears the selection once its owner disconnects.
void XSession::releaseClipboard() { clipOwner_.stop(1s); }

// --- windows ----------------------------------------------------------------

void XSession::startTray() {
    if (findExecutable("trayer").empty()) throw std::runtime_error("trayer is not installed");
    // Per the system tray convention the tray on screen 0 owns _NET_SYSTEM_TRAY_S0, so that
    // ownership marks trayer as ready.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(0);
    // startProgram also registers the process in programs_, so tearDown reaches it through either
    // entry.
    auto tray = startProgram("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                        "24", "--SetDockType", "true"});
    const bool up = waitFor([&] { return !tray.running() || selectionOwner(selection) != 0; }, options_.startTimeout);
    if (!up || !tray.running()) throw std::runtime_error("trayer did not come up\n" + tray.output());
    trayHost_ = std::move(tray);
}

std::optional<unsigned long> XSession::activeWindow() const {
    XConnection x(display());
    if (!x) return std::nullopt;
    const auto v = x.cardinals(x.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!v) return std::nullopt;
    // nullopt when there is no connection or the property is missing or of another type; 0 when it
    // is present but empty.
    return v->empty() ? 0UL : v->front();
}

void XSession::activateWindow(unsigned long window) const {
    XConnection x(display());
    if (!x) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    // The _NET_ACTIVE_WINDOW request goes to the root window with the substructure masks, which is
    // how the window manager receives it; without one, nothing changes.
    e.xclient.message_type = x.atom("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // source: pager, so no focus-stealing rule applies
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.get(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.get());
}

std::vector<ClientWindow> XSession::clientWindows() const {
    std::vector<ClientWindow> out;
    XConnection x(display());
    if (!x) return out;
    // _NET_CLIENT_LIST holds the windows the window manager manages, so without openbox the result
    // is empty.
    const auto list = x.cardinals(x.root(), "_NET_CLIENT_LIST", XA_WINDOW);
    if (!list) return out;
    const Atom utf8 = x.atom("UTF8_STRING");
    for (unsigned long w : *list) {
        // _NET_WM_NAME in UTF-8 is preferred, WM_NAME as STRING is the fallback, and a window with
        // neither, or one that vanished, gets an empty title.
        auto title = x.text(w, "_NET_WM_NAME", utf8);
        if (!title) title = x.text(w, "WM_NAME", XA_STRING);
        out.push_back({w, title.value_or("")});
    }
    return out;
}

std::vector<unsigned long> XSession::windowsTitled(std::string_view title) const {
    std::vector<unsigned long> out;
    // Titles must match exactly; each call opens its own connection and reads the list afresh.
    for (const auto& w : clientWindows())
        if (w.title == title) out.push_back(w.id);
    return out;
}

// --- TestWindow -------------------------------------------------------------

TestWindow::TestWindow(const XSession& session, const std::string& title) {
    // The window lives only as long as this connection, since the server destroys a client's
    // windows when it disconnects, so the connection is held until the destructor.
    Display* dpy = XOpenDisplay(session.display().c_str());
    display_ = dpy;
    // Without a connection no window is made and the destructor has nothing to close.
    if (!dpy) return;
    // A 200x100 white window at 10,10; openbox may place it elsewhere.
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 200, 100, 0, 0, WhitePixel(dpy, 0));
    XStoreName(dpy, window_, title.c_str());
    // Without an input hint openbox never gives the window the focus.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(dpy, window_, &hints);
    XMapWindow(dpy, window_);
    XFlush(dpy);
}

TestWindow::~TestWindow() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::optional<WindowGeometry> XSession::windowGeometry(unsigned long window) const {
    // Parsed from xdotool's text, e.g. "Position: 10,33" gives x 10, y 33 and "Geometry: 200x100"
    // gives width 200, height 100; a missing label or a short match gives nullopt.
    const auto r = run({"xdotool", "getwindowgeometry", std::to_string(window)});
    if (!r.ok()) return std::nullopt;
    WindowGeometry g;
    const auto pos = r.out.find("Position:");
    const auto size = r.out.find("Geometry:");
    if (pos == std::string::npos || size == std::string::npos) return std::nullopt;
    if (std::sscanf(r.out.c_str() + pos, "Position: %d,%d", &g.x, &g.y) != 2) return std::nullopt;
    if (std::sscanf(r.out.c_str() + size, "Geometry: %dx%d", &g.width, &g.height) != 2) return std::nullopt;
    return g;
}

}  // namespace sb::e2e
