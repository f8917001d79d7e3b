#pragma once
// Window titles, stacking and activation through the EWMH properties and
// messages of the window manager.
#include "platform/desktop.h"

#include <QSocketNotifier>

#include <memory>

struct _XDisplay;  // Display; Xlib's macros stay out of this header

namespace sb::platform {

class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem() = default;
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // _NET_ACTIVE_WINDOW's _NET_WM_NAME, else its WM_NAME; empty without a
    // window manager, without a display or when the window has gone.
    std::string foregroundWindowTitle() const override;

    WindowId activeWindow() const override;
    // _NET_WM_NAME, else WM_NAME.
    std::string title(WindowId window) const override;
    WindowClass windowClass(WindowId window) const override;
    // _NET_CLIENT_LIST_STACKING.
    std::vector<WindowId> stackingOrder() const override;
    // Iconic from WM_STATE or _NET_WM_STATE_HIDDEN; otherwise the map state.
    WindowState state(WindowId window) const override;
    // Panel and Desktop from _NET_WM_WINDOW_TYPE, OffTaskbar from
    // _NET_WM_STATE_SKIP_TASKBAR.
    WindowType type(WindowId window) const override;
    // Property changes of _NET_ACTIVE_WINDOW on the root window, heard on a
    // connection of their own that the event loop watches. False without a
    // window manager or display.
    bool watchActiveWindow(std::function<void(WindowId)> changed) override;
    // A minimised window is mapped again (the ICCCM way to restore it), then
    // a _NET_ACTIVE_WINDOW message goes to the root window with source 2
    // (a pager), which window managers honour without focus-stealing rules.
    bool raise(WindowId window) override;
    // Polls _NET_ACTIVE_WINDOW and the input focus (the window or one of its
    // children) every few milliseconds; blocks the calling thread.
    bool waitForFocus(WindowId window, std::chrono::milliseconds timeout) override;

private:
    _XDisplay* display() const;
    bool hasFocus(_XDisplay* d, WindowId window) const;

    // A connection of its own, opened at the first question: reading
    // properties never disturbs the toolkit's event handling.
    mutable _XDisplay* display_ = nullptr;
    mutable bool triedOpen_ = false;

    void readWatchEvents();
    // The watch's own connection: only the event loop's notifier reads it,
    // so no event is left waiting in a queue the notifier never sees.
    _XDisplay* watch_ = nullptr;
    std::unique_ptr<QSocketNotifier> watchNotifier_;
    std::function<void(WindowId)> activeChanged_;
    WindowId lastActive_ = kNoWindow;
};

}  // namespace sb::platform
