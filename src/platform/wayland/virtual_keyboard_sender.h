#pragma once
// Keystrokes on a Wayland desktop through the compositor's virtual-keyboard
// protocol: a keyboard of the program's own is added to the seat, with the
// desktop's XKB layout (from the XKB_DEFAULT_* settings, else the system's
// default), and its keys reach whichever window has the focus, native or
// XWayland.
#include "platform/key_sender.h"

#include <memory>
#include <string>

namespace sb::platform {

class VirtualKeyboardSender final : public KeySender {
public:
    // nullptr when there is no compositor at `display` (empty:
    // $WAYLAND_DISPLAY) or it offers no virtual keyboards.
    static std::unique_ptr<VirtualKeyboardSender> Create(const std::string& display = {});
    ~VirtualKeyboardSender() override;

    // Wayland tells no client what the user holds down: always none. The
    // strokes set their own modifier state, so a held key of the user's does
    // not reach the target with them.
    Modifiers modifiersHeld() const override { return {}; }
    // The key's keysym is looked up in the keymap the keyboard was given, on
    // the unshifted level first (a keysym only on the shifted level is sent
    // with Shift).
    SendResult send(const KeyStroke& stroke) override;
    void releaseModifiers() override;

private:
    struct Impl;
    VirtualKeyboardSender();
    std::unique_ptr<Impl> impl_;
};

}  // namespace sb::platform
