#pragma once
// The rest of the desktop the program relies on: windows, hotkeys, the tray,
// sounds, the single-instance lock, log-on start and starting programs;
// keystrokes and time live beside it (key_sender.h, clock.h).
#include "platform/keys.h"

#include <QIcon>
#include <QObject>
#include <QPoint>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;

namespace sb::platform {

// An opaque handle of a top-level window of any program; kNoWindow for
// none. Asking about a window that has gone answers "none", empty or false.
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

enum class WindowState {
    Gone,       // no such window (closed, or never was)
    Hidden,     // exists but is not shown (withdrawn, unmapped)
    Minimized,  // iconified: raise() shows it again
    Normal,     // shown on the screen
};

// WM_CLASS: the program's instance and class names, as window rules match
// them ("xterm" / "XTerm").
struct WindowClass {
    std::string instance;
    std::string className;
    friend bool operator==(const WindowClass&, const WindowClass&) = default;
};

// What a window is to the desktop. Only an application window is a place
// the user works in; panels and the desktop are not, nor a window that keeps
// itself out of the taskbar (a notification, a dropdown terminal's helper).
enum class WindowType {
    Application,
    Panel,       // a dock or panel (_NET_WM_WINDOW_TYPE_DOCK on X11)
    Desktop,     // the desktop's background window
    OffTaskbar,  // asks not to be listed in the taskbar
};

// Window titles and activation (EWMH on X11). Everything but the titles
// and the state needs a window manager; without one the lists are empty,
// there is no active window and activation fails.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Title of the window in front, or empty when none is known.
    virtual std::string foregroundWindowTitle() const = 0;

    // The window that has the focus as the window manager says, kNoWindow
    // when none is known.
    virtual WindowId activeWindow() const = 0;
    // The window's title (UTF-8); empty when it has none or has gone.
    virtual std::string title(WindowId window) const = 0;
    // Empty names when the window has none or has gone.
    virtual WindowClass windowClass(WindowId window) const = 0;
    // The window manager's top-level windows, bottom to top.
    virtual std::vector<WindowId> stackingOrder() const = 0;
    virtual WindowState state(WindowId window) const = 0;
    bool isMinimized(WindowId window) const { return state(window) == WindowState::Minimized; }
    // Application for a window of unknown type.
    virtual WindowType type(WindowId window) const {
        (void)window;
        return WindowType::Application;
    }

    // Calls `changed` with the new active window each time the window
    // manager names another one, on the thread that asked, until the next
    // call replaces it. False when the desktop cannot tell (no window
    // manager publishes an active window): callers then look at
    // stackingOrder() when they need to know.
    virtual bool watchActiveWindow(std::function<void(WindowId)> changed) {
        (void)changed;
        return false;
    }

    // Asks the window manager to bring the window to the front and give it
    // the focus, showing it again when it is minimised. Returns at once:
    // false when the request could not be made (no window manager, the
    // window has gone); true does not mean that the window got the focus,
    // waitForFocus() tells that.
    virtual bool raise(WindowId window) = 0;
    // Waits, for at most `timeout`, until the window is the active one and
    // holds the input focus; whether it does by then.
    virtual bool waitForFocus(WindowId window, std::chrono::milliseconds timeout) = 0;
};

// Why a hotkey could not be had.
enum class HotkeyFailure {
    None,
    TakenByAnotherProgram,  // another program holds the combination
    TakenByThisProgram,     // another of our own numbers holds it
    UnknownKey,             // no key of the current keyboard layout has that code
    NoDisplay,              // no desktop to register with
};

// The outcome of a registration; true exactly when the hotkey is in force.
struct HotkeyRegistration {
    HotkeyFailure failure = HotkeyFailure::None;

    static HotkeyRegistration Failed(HotkeyFailure why) { return {why}; }
    bool ok() const { return failure == HotkeyFailure::None; }
    explicit operator bool() const { return ok(); }
};

// Global hotkeys registered by number. Modifiers are the sum of 1 Alt,
// 2 Ctrl, 4 Shift (8 Super); keys are the Windows virtual-key codes stored
// in the option and hotkey files (65..90 letters, 48..57 digits, 112..
// F-keys ...).
class Hotkeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Registering an id again replaces its combination; a failed
    // registration leaves the id unregistered.
    virtual HotkeyRegistration registerHotkey(int id, int modifiers, int virtualKey) = 0;
    HotkeyRegistration registerHotkey(int id, const KeyCombo& combo) {
        return registerHotkey(id, combo.modifiers.stored(), combo.virtualKey);
    }
    virtual void unregisterHotkey(int id) = 0;
    // What the hotkey does, for desktops that list the program's shortcuts
    // in their settings; given before registerHotkey().
    virtual void describe(int id, const std::string& what) {
        (void)id;
        (void)what;
    }

    // False where the combinations reach this program only while one of its
    // own windows has the focus (X11 grabs under a Wayland compositor
    // without a shortcuts portal): the user binds the command lines in the
    // desktop's shortcut settings instead.
    bool reachEveryWindow() const { return reachEveryWindow_; }
    void setReachEveryWindow(bool reach) { reachEveryWindow_ = reach; }
signals:
    void pressed(int id);

private:
    bool reachEveryWindow_ = true;
};

// The notification-area icon.
class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the desktop has no notification area now.
    virtual bool available() const = 0;
    // Shows the icon, now or as soon as a notification area appears.
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    // The menu the icon offers on a right press: popped up by the icon
    // itself (XEmbed trays) or exported for the tray to show
    // (StatusNotifierItem trays). Without one, rightPressed() is sent.
    virtual void setMenu(QMenu* menu) = 0;
    // True while the icon is added and a notification area shows it: only
    // then can the window be hidden into it.
    virtual bool iconShown() const = 0;
    virtual void modify(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    // A balloon message from the icon that does not wait for the user;
    // nothing happens while the icon is not shown.
    virtual void showMessage(const QString& title, const QString& text) = 0;
signals:
    void leftPressed();
    void rightPressed(const QPoint& globalPos);
};

class Sound {
public:
    virtual ~Sound() = default;
    // Plays the file without waiting; a missing file gives the default beep.
    virtual void play(const std::string& file) = 0;
};

// One running program per data folder.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock for the life of the process; false when another process
    // holds it.
    virtual bool acquire(const std::filesystem::path& dataFolder) = 0;
};

// What runs at log-on: a program and its arguments (no shell).
struct LogonCommand {
    LogonCommand(std::filesystem::path p = {}, std::vector<std::string> a = {})
        : program(std::move(p)), arguments(std::move(a)) {}
    std::filesystem::path program;
    std::vector<std::string> arguments;
    friend bool operator==(const LogonCommand&, const LogonCommand&) = default;
};

// Start at log-on (an XDG autostart entry on Linux).
class Autostart {
public:
    virtual ~Autostart() = default;
    // True exactly when an entry that works starts `command`, whoever
    // wrote it.
    virtual bool isEnabledFor(const LogonCommand& command) const = 0;
    // Makes sure an entry starts `command` (an existing one is kept).
    virtual bool enable(const LogonCommand& command) = 0;
    // Removes every entry that starts `command`; true when none is left.
    virtual bool disable(const LogonCommand& command) = 0;
    // The file that holds the setting, for messages; empty when none is known.
    virtual std::filesystem::path location() const = 0;
};

// Starting other programs and opening documents; arguments never pass
// through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool startDetached(const std::filesystem::path& program) = 0;
    virtual bool openUrl(const std::string& url) = 0;
};

class Clipboard;
class Clock;
class KeySender;

// Everything above, owned together. The real desktop and the tests' fake
// both hand one of these to the main window.
struct Platform {
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Clock> clock;  // before the pieces that use it, so it outlives them
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<KeySender> keys;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<Launcher> launcher;
    // What the desktop allows when it is not plain X11 (a Wayland session),
    // told the user once in a tray message; empty otherwise.
    std::string desktopNotice;
    ~Platform();
};

// The X11/Qt implementation for the real desktop.
std::unique_ptr<Platform> CreateDesktopPlatform();

}  // namespace sb::platform
