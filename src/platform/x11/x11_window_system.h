#pragma once
// Window titles through the EWMH properties of the window manager.
#include "platform/desktop.h"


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

private:
    _XDisplay* display() const;

    // A connection of its own, opened at the first question: reading
    // properties never disturbs the toolkit's event handling.
    mutable _XDisplay* display_ = nullptr;
    mutable bool triedOpen_ = false;
};

}  // namespace sb::platform
