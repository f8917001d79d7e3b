// The real desktop: Qt for the clipboard, tray, sounds and launching, Xlib
// and xcb for windows and hotkeys, XTest for keystrokes, POSIX for the
// lock, XDG for log-on start.
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/portal_hotkeys.h"
#include "platform/desktop/qt_clipboard.h"
#include "platform/desktop/qt_launcher.h"
#include "platform/desktop/qt_sound.h"
#include "platform/desktop/qt_tray.h"
#include "platform/desktop/xdg_autostart.h"
#include "platform/x11/x11_hotkeys.h"
#include "platform/x11/x11_key_sender.h"
#include "platform/x11/x11_window_system.h"

#include <QDBusConnection>
#ifdef SB_HAVE_WAYLAND
#include "platform/wayland/foreign_toplevel_windows.h"
#include "platform/wayland/wayland_clipboard.h"
#endif
#ifdef SB_HAVE_WAYLAND_KEYS
#include "platform/wayland/virtual_keyboard_sender.h"
#endif

namespace sb::platform {

namespace {

std::unique_ptr<Clipboard> DesktopClipboard() {
#ifdef SB_HAVE_WAYLAND
    // Under a Wayland compositor an X window sees the clipboard only while
    // an X window has the focus; the compositor's data-control protocol, when
    // it offers one, follows every change.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (auto board = WaylandClipboard::Create()) return board;
    }
#endif
    return std::make_unique<QtClipboard>();
}

std::unique_ptr<WindowSystem> DesktopWindows(const Clipboard& clipboard) {
#ifdef SB_HAVE_WAYLAND
    // With the Wayland clipboard the window in front is a Wayland toplevel
    // (native or XWayland), which only the compositor knows.
    if (dynamic_cast<const WaylandClipboard*>(&clipboard)) {
        if (auto windows = ForeignToplevelWindows::Start()) return windows;
    }
#else
    (void)clipboard;
#endif
    return std::make_unique<X11WindowSystem>();
}

std::unique_ptr<KeySender> DesktopKeys(const Clipboard& clipboard) {
#ifdef SB_HAVE_WAYLAND_KEYS
    // Made-up X keystrokes reach X windows only; the compositor's virtual
    // keyboard reaches every window.
    if (dynamic_cast<const WaylandClipboard*>(&clipboard)) {
        if (auto keys = VirtualKeyboardSender::Create()) return keys;
    }
#else
    (void)clipboard;
#endif
    return std::make_unique<X11KeySender>();
}

std::unique_ptr<Hotkeys> DesktopHotkeys() {
    auto grabs = std::make_unique<X11Hotkeys>();
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return grabs;
    // Under a Wayland compositor an X grab sees the keys only while an X
    // window has the focus; the desktop portal's shortcuts, where offered,
    // reach the program everywhere. Bare keys stay grabs.
    // (Without a session bus address there is no portal to ask: libdbus
    // would start a bus of its own.)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        PortalHotkeys::Offered(QDBusConnection::sessionBus()))
        return std::make_unique<PortalHotkeys>(QDBusConnection::sessionBus(), std::move(grabs));
    grabs->setReachEveryWindow(false);
    return grabs;
}

// What a Wayland session allows, for the user; empty on X11.
std::string WaylandNotice(const Clipboard& clipboard, const KeySender& keys, const Hotkeys& hotkeys) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return {};
    const std::string bind =
        hotkeys.reachEveryWindow()
            ? " Global and item hotkeys go through the desktop's shortcut settings, which may ask you to confirm "
              "them or let you choose other keys."
            : " Global and item hotkeys work only while a Scrapbinder window has the focus: bind "
              "\"scrapbinder --toggle-capture\", \"--show-window\" and \"--paste-hotkey N\" in the desktop's "
              "shortcut settings instead (Tools > Option, \"Globe Hotkeys\", names the commands in full; "
              "Help, \"Wayland\").";
#ifdef SB_HAVE_WAYLAND
    if (dynamic_cast<const WaylandClipboard*>(&clipboard)) {
        std::string notice = "Scrapbinder follows the clipboard of this Wayland desktop." + bind;
        if (dynamic_cast<const X11KeySender*>(&keys))
            notice += " This desktop offers no virtual keyboard: a paste puts the clip on the clipboard, and you "
                      "paste it with Ctrl+V.";
        return notice;
    }
#else
    (void)keys;
#endif
    (void)clipboard;
    return "This Wayland desktop lets Scrapbinder see the clipboard only when one of its windows gets the "
           "focus: copies made meanwhile in other programs are missed, and pastes reach only X11 programs."
           " Desktops with the data-control protocol (KDE Plasma, Sway, Hyprland and other wlroots ones, "
           "COSMIC) have neither limit." +
           bind;
}

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform() {
    auto p = std::make_unique<Platform>();
    p->clipboard = DesktopClipboard();
    p->clock = std::make_unique<SteadyClock>();
    p->windows = DesktopWindows(*p->clipboard);
    p->keys = DesktopKeys(*p->clipboard);
    p->hotkeys = DesktopHotkeys();
    p->tray = std::make_unique<QtTray>();
    p->sound = std::make_unique<QtSound>();
    p->instanceLock = std::make_unique<FlockInstanceLock>();
    p->autostart = std::make_unique<XdgAutostart>();
    p->launcher = std::make_unique<QtLauncher>();
    p->desktopNotice = WaylandNotice(*p->clipboard, *p->keys, *p->hotkeys);
    return p;
}

}  // namespace sb::platform
