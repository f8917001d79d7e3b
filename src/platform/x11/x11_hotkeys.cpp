#include "platform/x11/x11_hotkeys.h"

#include "platform/x11/virtual_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

// Xlib's macros (None, Status) must come after the Qt headers.
#include "platform/x11/keyboard_mapping.h"

#include <cstdlib>
#include <vector>

namespace sb::platform {

namespace {

constexpr std::uint16_t kWantedModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t XMaskFor(int modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & 1) mask |= XCB_MOD_MASK_1;  // Alt
    if (modifiers & 2) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 4) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 8) mask |= XCB_MOD_MASK_4;  // Super, where desktops put it
    return mask;
}

}  // namespace

X11Hotkeys::X11Hotkeys(QObject* parent) : Hotkeys(parent) {
    auto* app = qGuiApp;
    if (!app) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display() || !x11->connection()) return;
    display_ = x11->display();
    connection_ = x11->connection();
    root_ = static_cast<std::uint32_t>(DefaultRootWindow(display_));
    app->installNativeEventFilter(this);
}

X11Hotkeys::~X11Hotkeys() {
    if (!connection_) return;
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    for (const auto& [id, grab] : grabs_) ungrab(grab);
    xcb_flush(connection_);
}

// The modifier bit that a lock key sets, found from the modifier mapping
// (Num Lock is usually Mod2, Scroll Lock often none).
std::uint16_t X11Hotkeys::lockMaskFor(const KeyboardMapping& mapping, unsigned long keysym) const {
    const auto found = mapping.find(keysym);
    if (!found) return 0;
    const KeyCode code = found->keycode;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return 0;
    std::uint16_t mask = 0;
    for (int mod = 0; mod < 8 && !mask; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[mod * map->max_keypermod + k] == code) {
                mask = static_cast<std::uint16_t>(1u << mod);
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

HotkeyRegistration X11Hotkeys::registerHotkey(int id, int modifiers, int virtualKey) {
    unregisterHotkey(id);
    if (!connection_) return HotkeyRegistration::Failed(HotkeyFailure::NoDisplay);
    const unsigned long keysym = KeysymForVirtualKey(virtualKey);
    if (keysym == 0 || !KeyCombo::FromStored(modifiers, virtualKey))
        return HotkeyRegistration::Failed(HotkeyFailure::UnknownKey);
    // The layout in force now, not the one the toolkit's connection saw
    // at start-up.
    const KeyboardMapping mapping(display_);
    const auto key = mapping.find(keysym);
    if (!key) return HotkeyRegistration::Failed(HotkeyFailure::UnknownKey);
    const Grab grab{static_cast<std::uint8_t>(key->keycode), XMaskFor(modifiers)};
    for (const auto& [otherId, other] : grabs_) {
        if (other.keycode == grab.keycode && other.modifiers == grab.modifiers)
            return HotkeyRegistration::Failed(HotkeyFailure::TakenByThisProgram);
    }

    // The hotkey must work whatever lock keys are on, so every combination
    // of them is grabbed; a failure of any one means the key is taken.
    const std::uint16_t locks[] = {XCB_MOD_MASK_LOCK, lockMaskFor(mapping, XK_Num_Lock),
                                   lockMaskFor(mapping, XK_Scroll_Lock)};
    std::vector<std::uint16_t> masks{0};
    for (const std::uint16_t lock : locks) {
        if (lock == 0 || (lock & grab.modifiers)) continue;
        const std::size_t n = masks.size();
        bool known = false;
        for (std::size_t i = 0; i < n; ++i) known = known || (masks[i] & lock);
        if (known) continue;
        for (std::size_t i = 0; i < n; ++i) masks.push_back(masks[i] | lock);
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t extra : masks) {
        cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, grab.modifiers | extra, grab.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool ok = true;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            ok = false;  // BadAccess: another client holds the combination
            std::free(error);
        }
    }
    if (!ok) {
        ungrab(grab);
        xcb_flush(connection_);
        return HotkeyRegistration::Failed(HotkeyFailure::TakenByAnotherProgram);
    }
    grabs_[id] = grab;
    return {};
}

void X11Hotkeys::ungrab(const Grab& grab) {
    // Ungrabbing with "any modifier" would also drop grabs of our other ids
    // on the same key, so each lock combination is released one by one.
    for (std::uint16_t extra = 0; extra < 256; ++extra) {
        if (extra & kWantedModifiers) continue;
        xcb_ungrab_key(connection_, grab.keycode, root_, grab.modifiers | extra);
    }
}

void X11Hotkeys::unregisterHotkey(int id) {
    const auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    const Grab grab = it->second;
    grabs_.erase(it);
    if (!connection_) return;
    ungrab(grab);
    xcb_flush(connection_);
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    const std::uint16_t mods = press->state & kWantedModifiers;
    for (const auto& [id, grab] : grabs_) {
        if (grab.keycode == press->detail && grab.modifiers == mods) {
            // The press made the key grab active until the key goes up; a
            // quick press may have its modifiers up first, and keys sent
            // for the hotkey would then come back here instead of reaching
            // the focused window. Only the press was wanted.
            if (press->event == root_) {
                xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
                xcb_flush(connection_);
            }
            // Delivered from the event loop, not from inside the toolkit's
            // event dispatch: the handler may open dialogs.
            const int hotkeyId = id;
            QMetaObject::invokeMethod(this, [this, hotkeyId] { emit pressed(hotkeyId); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

}  // namespace sb::platform
