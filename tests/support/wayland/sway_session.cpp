/*
 * Brings up a headless Sway compositor for end-to-end tests and runs programs inside it, under a
 * dedicated system user when the test runs as root. The constructor lays out private runtime, home
 * and XDG folders and writes a config whose exec line records XWayland's DISPLAY in a file. It
 * then starts Sway, polls until the Wayland socket and that file appear, and starts the keyboard
 * helper. Every later command goes through environment() and asUser(), so it sees the session's
 * displays and runs under the session's ids. run() waits for a command, while launch() and start()
 * leave it running; wl-copy and wl-paste act as other clipboard programs.
 */
#include "support/wayland/sway_session.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sb::e2e {
namespace {

constexpr const char* kUser = "sbwayland";

// The session's user, made as a system user without a home when missing.
std::pair<unsigned, unsigned> SessionUser() {
    // An existing user is reused, with its uid and gid taken from the passwd entry.
    if (const passwd* pw = ::getpwnam(kUser)) return {pw->pw_uid, pw->pw_gid};
    // Another test may make it at the same moment: look again either way.
    runCommand({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group", kUser});
    // Success is judged by this second lookup rather than by useradd's result, so a user made
    // meanwhile by a concurrent test also counts.
    if (const passwd* pw = ::getpwnam(kUser)) return {pw->pw_uid, pw->pw_gid};
    throw std::runtime_error(std::string("cannot make the user ") + kUser + " for the Wayland session");
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Strips trailing newlines and spaces only, e.g. ":1\n" becomes ":1"; leading whitespace stays.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// setpriv is needed only under root, because asUser wraps commands with it only then. A tool
// counts as missing when findExecutable finds no executable file of that name on PATH.
std::vector<std::string> SwaySession::missingTools() {
    std::vector<std::string> missing;
    std::vector<std::string> tools = {"sway", "swaymsg", "Xwayland", "wl-copy", "wl-paste"};
    if (::geteuid() == 0) tools.push_back("setpriv");
    for (const std::string& t : tools)
        if (findExecutable(t).empty()) missing.push_back(t);
    return missing;
}

SwaySession::SwaySession(const std::filesystem::path& keyboardProgram)
    : temp_(std::make_unique<test::TempFolder>("sbsway")) {
    if (keepTemporaryFolders()) temp_->keep();
    // Only a root test switches to the system user. Otherwise the session keeps the test's own
    // ids, and giveToUser() and asUser() change nothing.
    switchUser_ = ::geteuid() == 0;
    if (switchUser_) {
        std::tie(uid_, gid_) = SessionUser();
    } else {
        uid_ = ::getuid();
        gid_ = ::getgid();
    }
    const auto& dir = tempDir();
    // create_directory is enough because tempDir() already exists; these folders become HOME, the
    // XDG folders and XDG_RUNTIME_DIR in environment().
    for (const char* sub : {"runtime", "home", "config", "data", "cache"}) std::filesystem::create_directory(dir / sub);
    ::chmod((dir / "runtime").c_str(), 0700);
    // Sway runs its exec lines through the shell; the line names a fixed
    // file of this session only.
    temp_->write("sway.config", "xwayland enable\n"
                                "output HEADLESS-1 resolution 1280x800\n"
                                "exec printenv DISPLAY > \"" +
                                    (dir / "x-display").string() + ".part\" && mv \"" + (dir / "x-display").string() +
                                    ".part\" \"" + (dir / "x-display").string() + "\"\n");
    // The whole folder, sway.config and runtime included, must belong to the session user before
    // Sway starts, because Sway runs as that user and creates its sockets in runtime.
    giveToUser(dir);

    // WAYLAND_DISPLAY and DISPLAY are removed so Sway does not connect to an outer display. The
    // headless backend and pixman renderer need no screen or GPU, and with no libinput devices the
    // seat has no keyboard until the helper adds one.
    sway_ = launch({"sway", "--config", (dir / "sway.config").string()},
                   environment({{"WAYLAND_DISPLAY", std::nullopt},
                                {"DISPLAY", std::nullopt},
                                {"WLR_BACKENDS", "headless"},
                                {"WLR_RENDERER", "pixman"},
                                {"WLR_LIBINPUT_NO_DEVICES", "1"}}),
                   dir / "sway.log");
    const bool up = waitFor(
        [&] {
            // A Sway that has exited ends the wait early; the check after waitFor turns that into
            // an error that carries its log.
            if (!sway_.running()) return true;
            for (const auto& e : std::filesystem::directory_iterator(dir / "runtime")) {
                const std::string name = e.path().filename().string();
                // The socket is named wayland-N, and names with a dot, such as a lock file beside
                // it, are skipped; when several match, the last one listed wins.
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) wayland_ = name;
            }
            // x-display appears only through the exec line's final mv, so its content is complete
            // whenever the file exists.
            return !wayland_.empty() && std::filesystem::exists(dir / "x-display");
        },
        30s, 50ms);
    if (!up || !sway_.running()) {
        const std::string log = ReadFile(dir / "sway.log");
        sway_.stop();
        throw std::runtime_error("sway did not come up:\n" + log);
    }
    x_ = Trimmed(ReadFile(dir / "x-display"));
    if (x_.empty()) throw std::runtime_error("sway named no X display (XWayland off?)");
    // The keyboard helper gets the full session environment, so it connects to this Sway;
    // reachable() copies it when the session user cannot run it where it lies.
    keyboard_ = launch({reachable(keyboardProgram).string()}, environment(), dir / "keyboard.log");
    // The helper signals readiness by printing "ready" to its log, and output() rereads that log
    // on every poll.
    if (!waitFor([&] { return !keyboard_.running() || keyboard_.output().find("ready") != std::string::npos; }, 10s) ||
        !keyboard_.running())
        throw std::runtime_error("no keyboard for the session: " + keyboard_.output());
}

SwaySession::~SwaySession() {
    // Clients stop first, then the compositor they are connected to, which gets the longest grace.
    copier_.stop(1s);
    keyboard_.stop(1s);
    sway_.stop(3s);
}

std::vector<std::string> SwaySession::asUser(std::vector<std::string> argv) const {
    // Without a user switch the command runs unchanged as the test's own user.
    if (!switchUser_) return argv;
    // setpriv sets the real and effective ids and drops supplementary groups before exec, e.g.
    // {"id"} becomes {"setpriv", "--reuid", "998", "--regid", "998", "--clear-groups", "--",
    // "id"}.
    std::vector<std::string> wrapped = {
        "setpriv", "--reuid", std::to_string(uid_), "--regid", std::to_string(gid_), "--clear-groups", "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

std::vector<std::string> SwaySession::environment(const EnvChanges& changes) const {
    const auto& dir = tempDir();
    // The map holds one entry per name, so later assignments replace earlier ones, and the output
    // comes out sorted by name.
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
        {"HOME", (dir / "home").string()},
        {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"XDG_DATA_HOME", (dir / "data").string()},
        {"XDG_CACHE_HOME", (dir / "cache").string()},
        {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
        {"NO_AT_BRIDGE", "1"},
        {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
        {"LANG", "C.UTF-8"},
    };
    // These stay unset until the constructor has found the displays, which is why Sway itself is
    // launched without them.
    if (!wayland_.empty()) env["WAYLAND_DISPLAY"] = wayland_;
    if (!x_.empty()) env["DISPLAY"] = x_;
    // The changes apply last: a value sets or replaces the variable, and nullopt removes it.
    for (const auto& [name, value] : changes) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

void SwaySession::giveToUser(const std::filesystem::path& path) const {
    if (!switchUser_) return;
    std::error_code ec;
    // chown follows a symlink given as `path` itself, while the entries below use lchown, so a
    // link inside the tree is changed itself rather than its target.
    if (::chown(path.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot chown " + path.string());
    // A plain file needs no walk; a missing path has already failed at chown above.
    if (!std::filesystem::is_directory(path, ec)) return;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        if (::lchown(e.path().c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot chown " + e.path().string());
}

CommandResult SwaySession::run(const std::vector<std::string>& argv, Millis timeout, const std::string& input) const {
    // runCommand applies changes to the test's environment: every variable
    // of the session is set, the test runner's display settings removed.
    EnvChanges env = {{"QT_QPA_PLATFORM", std::nullopt}, {"XAUTHORITY", std::nullopt}};
    // Each NAME=value entry is split at its first '=', so a value that contains '=' stays whole.
    for (const std::string& kv : environment()) {
        const auto eq = kv.find('=');
        env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    RunOptions options;
    options.timeout = timeout;
    options.input = input;
    options.env = std::move(env);
    // asUser wraps the command last, so runCommand looks up setpriv, or the program itself, on the
    // test process's PATH.
    return runCommand(asUser(argv), options);
}

ChildProcess SwaySession::launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::filesystem::path& log, const std::filesystem::path& input) const {
    const std::vector<std::string> wrapped = asUser(argv);
    // The wrapped command's first word becomes the executed program and the rest its arguments, so
    // under root setpriv is what startProcess runs.
    return startProcess(wrapped[0], std::vector<std::string>(wrapped.begin() + 1, wrapped.end()), env, log, input);
}

std::filesystem::path SwaySession::reachable(const std::filesystem::path& program) const {
    // A build tree below a folder only root may enter (/root) is out of the
    // user's reach: the program then runs from a copy in the session's folder.
    if (!switchUser_ || program.parent_path().empty() || run({"test", "-x", program.string()}).ok()) return program;
    // The portable program folder travels whole: the window program, the web
    // engine's plugin and the delivered files lie beside the program.
    const std::filesystem::path folder = program.parent_path();
    // List.dat beside the program marks a portable folder, which is copied whole into bin/<folder
    // name>.
    if (std::filesystem::exists(folder / "List.dat")) {
        const std::filesystem::path copyFolder = tempDir() / "bin" / folder.filename();
        const std::filesystem::path copy = copyFolder / program.filename();
        // An existing copy is reused, so later calls in the same session skip the copy; a copy
        // already made is not refreshed.
        if (std::filesystem::exists(copy)) return copy;
        std::filesystem::create_directories(copyFolder);
        std::filesystem::copy(folder, copyFolder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The session user gets ownership so it can read and run the copy.
        giveToUser(tempDir() / "bin");
        return copy;
    }
    // Any other program is copied alone into bin/, named by its file name only.
    const std::filesystem::path copy = tempDir() / "bin" / program.filename();
    if (std::filesystem::exists(copy)) return copy;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    giveToUser(copy.parent_path());
    return copy;
}

ChildProcess SwaySession::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const EnvChanges& env) {
    std::vector<std::string> argv = {reachable(program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // logCounter_ is shared with copy(), e.g. a start that follows one earlier start and one copy
    // writes app-3.log.
    const std::filesystem::path log =
        tempDir() / (program.filename().string() + "-" + std::to_string(++logCounter_) + ".log");
    ChildProcess child = launch(argv, environment(env), log);
    return child;
}

void SwaySession::copy(const std::string& mime, const std::string& bytes) {
    // The bytes pass through a file owned by the session user, which becomes wl-copy's standard
    // input.
    const std::filesystem::path input = tempDir() / ("copy-" + std::to_string(++logCounter_));
    temp_->write(input.filename().string(), bytes);
    giveToUser(input);
    // --foreground keeps wl-copy serving the clipboard as this session's child instead of forking
    // away, so the session can stop it.
    ChildProcess next = launch({"wl-copy", "--foreground", "--type", mime}, environment(),
                               tempDir() / ("wl-copy-" + std::to_string(logCounter_) + ".log"), input);
    // The previous copier loses the clipboard and ends by itself.
    if (!waitFor(
            [&] {
                const auto types = offeredTypes();
                // The wait ends once the type is on offer or wl-copy has exited; an exit is then
                // reported as a failure with its output.
                return !next.running() || std::find(types.begin(), types.end(), mime) != types.end();
            },
            10s, 50ms) ||
        !next.running())
        throw std::runtime_error("wl-copy did not take the clipboard: " + next.output());
    // Move assignment stops the previous copier, with a three-second grace, only after the new one
    // has taken the clipboard.
    copier_ = std::move(next);
}

std::optional<std::string> SwaySession::paste(const std::string& mime) const {
    const CommandResult r = run({"wl-paste", "--no-newline", "--type", mime}, 10s);
    // A failing wl-paste, when nothing or not that type is on offer, maps to nullopt; a successful
    // paste with no bytes gives an empty string.
    if (!r.ok()) return std::nullopt;
    return r.out;
}

std::vector<std::string> SwaySession::offeredTypes() const {
    const CommandResult r = run({"wl-paste", "--list-types"}, 10s);
    std::vector<std::string> types;
    if (!r.ok()) return types;
    std::istringstream in(r.out);
    // wl-paste prints one type per line, and empty lines are dropped.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) types.push_back(line);
    return types;
}

void SwaySession::typeKey() {
    const auto typed = [&] {
        std::size_t n = 0;
        const std::string out = keyboard_.output();
        // Counting every "typed" in the helper's whole log gives a running total, so a key counts
        // as sent only when the total grows past the count taken before the signal.
        for (auto at = out.find("typed"); at != std::string::npos; at = out.find("typed", at + 1)) ++n;
        return n;
    };
    const std::size_t before = typed();
    // SIGUSR1 asks the helper to type a key.
    keyboard_.signal(SIGUSR1);
    if (!waitFor([&] { return typed() > before; }, 10s))
        throw std::runtime_error("the session's keyboard did not type");
}

CommandResult SwaySession::swaymsg(const std::vector<std::string>& args) const {
    std::string socket;
    // Sway's IPC socket in the runtime folder starts with "sway-ipc."; when several are listed,
    // the last one is used.
    for (const auto& e : std::filesystem::directory_iterator(tempDir() / "runtime"))
        if (e.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = e.path().string();
    std::vector<std::string> argv = {"swaymsg", "--socket", socket};
    argv.insert(argv.end(), args.begin(), args.end());
    // swaymsg runs as the session user, which owns the runtime folder holding the socket.
    return run(argv, 10s);
}

}  // namespace sb::e2e
