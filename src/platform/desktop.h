#pragma once
// The rest of the desktop the program relies on: windows, hotkeys, the tray,
// sounds, the single-instance lock, log-on start and starting programs.
#include <QIcon>
#include <QObject>
#include <QPoint>

#include <filesystem>
#include <memory>
#include <string>

namespace sb::platform {

// Window titles and activation (EWMH on X11).
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Title of the window in front, or empty when none is known.
    virtual std::string foregroundWindowTitle() const = 0;
};

// Global hotkeys registered by number. Modifiers are the sum of 1 Alt,
// 2 Ctrl, 4 Shift; keys are the Windows virtual-key codes stored in the
// option and hotkey files (65..90 letters, 48..57 digits, 112.. F-keys ...).
class Hotkeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the combination cannot be had (taken by another program).
    virtual bool registerHotkey(int id, int modifiers, int virtualKey) = 0;
    virtual void unregisterHotkey(int id) = 0;
signals:
    void pressed(int id);
};

// The notification-area icon.
class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the desktop has no notification area.
    virtual bool available() const = 0;
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void modify(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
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

// Start at log-on (an XDG autostart entry on Linux).
class Autostart {
public:
    virtual ~Autostart() = default;
    // True exactly when the entry starts `program`.
    virtual bool isEnabledFor(const std::filesystem::path& program) const = 0;
    virtual bool enable(const std::filesystem::path& program) = 0;
    virtual bool disable() = 0;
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

// Everything above, owned together. The real desktop and the tests' fake
// both hand one of these to the main window.
struct Platform {
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<Launcher> launcher;
    ~Platform();
};

// The X11/Qt implementation for the real desktop.
std::unique_ptr<Platform> CreateDesktopPlatform();

}  // namespace sb::platform
