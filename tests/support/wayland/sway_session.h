#pragma once
// End-to-end harness for Wayland: a headless Sway (pixman renderer, no input
// devices, XWayland on) in a private runtime folder, run as an ordinary user
// (Sway refuses root: under root the session takes a system user of its own,
// "sbwayland", made when missing). Programs of the session run as that user
// with its environment; wl-clipboard plays the other programs.
//
//     if (auto missing = SwaySession::missingTools(); !missing.empty()) GTEST_SKIP() << ...;
//     SwaySession sway;                          // compositor and XWayland are up
//     sway.giveToUser(data.path());              // the program writes there
//     auto app = sway.start(program, {...});     // as the user, both displays set
//     sway.copy("text/plain", "hello");          // wl-copy
//     sway.paste("text/plain");                  // wl-paste
#include "support/x11/x_session.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::e2e {

class SwaySession {
public:
    // sway, Xwayland, wl-copy, wl-paste (and setpriv under root); the
    // missing ones, empty when all are there.
    static std::vector<std::string> missingTools();

    // Starts Sway and waits until it accepts clients and has named its X
    // display, then gives its seat the keyboard `keyboardProgram` adds
    // (without a keyboard no client gets the focus); throws
    // std::runtime_error with the output when that fails.
    explicit SwaySession(const std::filesystem::path& keyboardProgram);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    std::string waylandDisplay() const { return wayland_; }
    std::string xDisplay() const { return x_; }
    const std::filesystem::path& tempDir() const { return temp_->path(); }

    // The environment of the session's programs: PATH, HOME, the XDG folders
    // inside tempDir(), XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY,
    // NO_AT_BRIDGE=1, QTWEBENGINE_DISABLE_SANDBOX=1; `changes` last.
    std::vector<std::string> environment(const EnvChanges& changes = {}) const;
    // Makes `path` and everything below it the session user's.
    void giveToUser(const std::filesystem::path& path) const;

    // `program`, or a copy of it in the session's folder when the session's
    // user may not run it where it is (a build below /root).
    std::filesystem::path reachable(const std::filesystem::path& program) const;
    // Runs a command as the session's user and waits for it (give programs
    // of the build through reachable()).
    CommandResult run(const std::vector<std::string>& argv, Millis timeout = 10s, const std::string& input = {}) const;
    // Starts a program as the session's user; its output goes to
    // tempDir()/<name>-<n>.log. The caller's handle stops it; do that before
    // the session ends.
    ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                       const EnvChanges& env = {});

    // Another program copies `bytes` as `mime` (wl-copy, kept in the
    // foreground as a child of the session); returns once it is on offer.
    void copy(const std::string& mime, const std::string& bytes);
    // wl-paste of `mime`; nullopt when nothing (or not that type) is on offer.
    std::optional<std::string> paste(const std::string& mime) const;
    // The types on offer (wl-paste --list-types); empty for none.
    std::vector<std::string> offeredTypes() const;
    // Types a key (F5) into the window that has the focus, through the
    // session's keyboard; returns once it was sent.
    void typeKey();
    // A Sway command through its IPC (swaymsg); its output.
    CommandResult swaymsg(const std::vector<std::string>& args) const;

private:
    std::vector<std::string> asUser(std::vector<std::string> argv) const;
    ChildProcess launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const std::filesystem::path& log, const std::filesystem::path& input = {}) const;

    std::unique_ptr<test::TempFolder> temp_;
    unsigned uid_ = 0, gid_ = 0;
    bool switchUser_ = false;
    std::string wayland_, x_;
    ChildProcess sway_;
    ChildProcess keyboard_;
    ChildProcess copier_;
    int logCounter_ = 0;
};

}  // namespace sb::e2e
