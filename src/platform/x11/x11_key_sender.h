#pragma once
// Keystrokes through the XTest extension: the X server treats them as the
// keyboard's own, so they reach whichever window has the focus.
#include "platform/key_sender.h"

struct _XDisplay;  // Display; Xlib's macros stay out of this header

namespace sb::platform {

class X11KeySender final : public KeySender {
public:
    X11KeySender() = default;
    ~X11KeySender() override;
    X11KeySender(const X11KeySender&) = delete;
    X11KeySender& operator=(const X11KeySender&) = delete;

    // From the keys down in the server's keymap (XQueryKeymap), read by
    // their keysyms: Shift_L/R, Control_L/R, Alt_L/R and Meta_L/R,
    // Super_L/R and Hyper_L/R.
    Modifiers modifiersHeld() const override;
    // The key's keysym is looked up in the keyboard mapping the server has
    // at the time of the call (read afresh: a layout switched a moment ago
    // counts), on the unshifted level first; a keysym found only on the
    // shifted level of its key is sent with Shift.
    // TODO: a keysym that no key of the layout carries could be sent by
    // mapping it to a spare keycode for the moment of the stroke; today it
    // answers UnknownKey.
    SendResult send(const KeyStroke& stroke) override;
    void releaseModifiers() override;

private:
    // The connection, opened at the first use; null without a display or
    // without the XTest extension.
    _XDisplay* display() const;
    mutable _XDisplay* display_ = nullptr;
    mutable bool triedOpen_ = false;
};

}  // namespace sb::platform
