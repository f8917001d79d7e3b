#pragma once
// Global hotkeys: key grabs on the root window of the toolkit's own X
// connection; the presses come back through its event stream.
#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>

struct _XDisplay;
struct xcb_connection_t;

namespace sb::platform {

class KeyboardMapping;

class X11Hotkeys final : public Hotkeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Without an X11 session (another Qt platform) every registration fails.
    explicit X11Hotkeys(QObject* parent = nullptr);
    ~X11Hotkeys() override;

    // Grabs the key with the modifiers under every combination of Caps Lock,
    // Num Lock and Scroll Lock. Fails when the key has no keycode in the
    // current keymap, another program holds any of the combinations
    // (BadAccess), or another of our ids already has this combination.
    HotkeyRegistration registerHotkey(int id, int modifiers, int virtualKey) override;
    using Hotkeys::registerHotkey;
    void unregisterHotkey(int id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;  // X modifier mask without lock keys
    };

    void ungrab(const Grab& grab);
    std::uint16_t lockMaskFor(const KeyboardMapping& mapping, unsigned long keysym) const;

    _XDisplay* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::map<int, Grab> grabs_;
};

}  // namespace sb::platform
