#include "platform/x11/x11_key_sender.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

// Xlib's macros (None, Status) must come after the Qt headers.
#include "platform/x11/keyboard_mapping.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace sb::platform {

namespace {

struct ModifierKeys {
    Modifier modifier;
    std::array<KeySym, 4> syms;  // the first one is pressed when we press it
};

constexpr std::array<ModifierKeys, 4> kModifierKeys = {{
    {Modifier::Shift, {XK_Shift_L, XK_Shift_R, NoSymbol, NoSymbol}},
    {Modifier::Ctrl, {XK_Control_L, XK_Control_R, NoSymbol, NoSymbol}},
    {Modifier::Alt, {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R}},
    {Modifier::Super, {XK_Super_L, XK_Super_R, XK_Hyper_L, XK_Hyper_R}},
}};

std::optional<Modifier> ModifierOf(KeySym sym) {
    if (sym == NoSymbol) return std::nullopt;
    for (const ModifierKeys& m : kModifierKeys) {
        for (const KeySym s : m.syms) {
            if (s == sym) return m.modifier;
        }
    }
    return std::nullopt;
}

// Keycodes of the modifier keys that are down now, with their modifier.
std::vector<std::pair<KeyCode, Modifier>> ModifierKeysDown(Display* d, const KeyboardMapping& mapping) {
    char keys[32] = {};
    XQueryKeymap(d, keys);
    std::vector<std::pair<KeyCode, Modifier>> down;
    for (int code = 0; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        if (const auto m = ModifierOf(mapping.base(code))) down.emplace_back(static_cast<KeyCode>(code), *m);
    }
    return down;
}

// Waits until the server has carried out what this program asked on the
// toolkit's own connection (a hotkey's keyboard grab let go, a clipboard
// taken). The keys go out on a connection of their own, and the server may
// take them first; a hotkey pressed and let go at once meets no other wait
// before the keys.
void SettleToolkitConnection() {
    auto* app = qGuiApp;
    if (!app) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Presses keys and releases them in reverse order when it goes, whichever
// way the stroke ends.
class PressedKeys {
public:
    explicit PressedKeys(Display* d) : d_(d) {}
    ~PressedKeys() {
        for (auto it = codes_.rbegin(); it != codes_.rend(); ++it) XTestFakeKeyEvent(d_, *it, False, CurrentTime);
        XSync(d_, False);
    }
    PressedKeys(const PressedKeys&) = delete;
    PressedKeys& operator=(const PressedKeys&) = delete;

    void press(KeyCode code) {
        codes_.push_back(code);
        XTestFakeKeyEvent(d_, code, True, CurrentTime);
    }
    void releaseLast() {
        XTestFakeKeyEvent(d_, codes_.back(), False, CurrentTime);
        codes_.pop_back();
    }

private:
    Display* d_;
    std::vector<KeyCode> codes_;
};

}  // namespace

X11KeySender::~X11KeySender() {
    if (display_) XCloseDisplay(display_);
}

Display* X11KeySender::display() const {
    if (!triedOpen_) {
        triedOpen_ = true;
        display_ = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }
    return display_;
}

Modifiers X11KeySender::modifiersHeld() const {
    Display* d = display();
    if (!d) return {};
    const KeyboardMapping mapping(d);
    Modifiers held;
    for (const auto& [code, modifier] : ModifierKeysDown(d, mapping)) held |= modifier;
    return held;
}

SendResult X11KeySender::send(const KeyStroke& stroke) {
    Display* d = display();
    if (!d) return SendResult::NoDisplay;
    const KeyboardMapping mapping(d);

    const KeySym sym = KeysymForVirtualKey(stroke.keys.virtualKey);
    const auto key = sym == NoSymbol ? std::nullopt : mapping.find(sym);
    if (!key) return SendResult::UnknownKey;
    Modifiers wanted = stroke.keys.modifiers;
    if (key->shifted) wanted |= Modifier::Shift;

    Modifiers held;
    for (const auto& [code, modifier] : ModifierKeysDown(d, mapping)) held |= modifier;

    // Every key is looked up before the first one goes down.
    std::vector<KeyCode> modifierCodes;
    for (const ModifierKeys& m : kModifierKeys) {
        if (!wanted.without(held).has(m.modifier)) continue;
        const auto found = mapping.find(m.syms[0]);
        if (!found) return SendResult::UnknownKey;
        modifierCodes.push_back(found->keycode);
    }

    SettleToolkitConnection();
    XErrorTrap trap(d);
    PressedKeys pressed(d);
    for (const KeyCode code : modifierCodes) pressed.press(code);
    pressed.press(key->keycode);
    pressed.releaseLast();
    return SendResult::Sent;
}

void X11KeySender::releaseModifiers() {
    Display* d = display();
    if (!d) return;
    const KeyboardMapping mapping(d);
    for (const auto& [code, modifier] : ModifierKeysDown(d, mapping)) XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

}  // namespace sb::platform
