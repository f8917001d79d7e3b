#pragma once
// Keystrokes sent to the window that has the input focus, as if the user
// typed them (the paste keystroke, Tab between form fields).
#include "platform/keys.h"

namespace sb::platform {

enum class SendResult {
    Sent,
    // The desktop has no key for the stroke's key in its current keyboard
    // layout; nothing was sent.
    UnknownKey,
    // No display, or the display cannot take made-up keystrokes.
    NoDisplay,
};

class KeySender {
public:
    virtual ~KeySender() = default;

    // The modifiers the user physically holds down now. A stroke sent while
    // the user holds others arrives with them too (Ctrl+V becomes
    // Ctrl+Alt+V): wait until this is empty, or release them first.
    virtual Modifiers modifiersHeld() const = 0;
    // Presses the stroke's modifiers that are not already down, presses and
    // releases the key, then releases the modifiers it pressed. Every key it
    // pressed is released on every path. Keys are found in the keyboard
    // layout in force at the time of the call.
    virtual SendResult send(const KeyStroke& stroke) = 0;
    // Sends a release of every modifier key held down now (for a sequence
    // that cannot wait for the user); nothing is pressed again afterwards.
    virtual void releaseModifiers() = 0;
};

}  // namespace sb::platform
