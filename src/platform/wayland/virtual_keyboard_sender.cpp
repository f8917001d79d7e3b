#include "platform/wayland/virtual_keyboard_sender.h"

#include "platform/x11/virtual_keys.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>

namespace sb::platform {
namespace {

// Keymap format of the core protocol: XKB text.
constexpr std::uint32_t kXkbV1 = 1;
constexpr std::uint32_t kPressed = 1, kReleased = 0;
// XKB keycodes are evdev codes plus 8.
constexpr std::uint32_t kEvdevOffset = 8;

std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

struct VirtualKeyboardSender::Impl {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    // The modifier masks of the keymap and the keys that carry them.
    xkb_mod_mask_t shift = 0, ctrl = 0, alt = 0, super = 0;
    xkb_keycode_t shiftKey = 0, ctrlKey = 0, altKey = 0, superKey = 0;

    ~Impl() {
        if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
        if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            wl_display_roundtrip(display);
            wl_display_disconnect(display);
        }
        if (keymap) xkb_keymap_unref(keymap);
        if (context) xkb_context_unref(context);
    }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* self = static_cast<Impl*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat) {
            self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 && !self->manager) {
            self->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

    // The first key whose unshifted (level 0) or shifted (level 1) symbol is
    // `sym`; the level in `shifted`.
    std::optional<xkb_keycode_t> KeyFor(xkb_keysym_t sym, bool& shifted) const {
        for (int level = 0; level < 2; ++level) {
            for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); ++k) {
                const xkb_keysym_t* syms = nullptr;
                const int n =
                    xkb_keymap_key_get_syms_by_level(keymap, k, 0, static_cast<xkb_level_index_t>(level), &syms);
                for (int i = 0; i < n; ++i) {
                    if (syms[i] == sym) {
                        shifted = level == 1;
                        return k;
                    }
                }
            }
        }
        return std::nullopt;
    }
    xkb_keycode_t ModifierKey(xkb_keysym_t sym) const {
        bool shifted = false;
        return KeyFor(sym, shifted).value_or(0);
    }
    void Key(xkb_keycode_t key, std::uint32_t state) {
        zwp_virtual_keyboard_v1_key(keyboard, NowMs(), key - kEvdevOffset, state);
    }
    void Mods(xkb_mod_mask_t depressed) { zwp_virtual_keyboard_v1_modifiers(keyboard, depressed, 0, 0, 0); }
};

VirtualKeyboardSender::VirtualKeyboardSender() : impl_(std::make_unique<Impl>()) {}
VirtualKeyboardSender::~VirtualKeyboardSender() = default;

std::unique_ptr<VirtualKeyboardSender> VirtualKeyboardSender::Create(const std::string& display) {
    std::unique_ptr<VirtualKeyboardSender> sender(new VirtualKeyboardSender);
    Impl& impl = *sender->impl_;
    impl.display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!impl.display) return nullptr;
    impl.registry = wl_display_get_registry(impl.display);
    wl_registry_add_listener(impl.registry, &Impl::kRegistryListener, &impl);
    if (wl_display_roundtrip(impl.display) < 0 || !impl.manager || !impl.seat) return nullptr;

    impl.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!impl.context) return nullptr;
    // The layout the desktop's settings name (XKB_DEFAULT_LAYOUT ...).
    impl.keymap = xkb_keymap_new_from_names(impl.context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!impl.keymap) return nullptr;
    char* text = xkb_keymap_get_as_string(impl.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    const int fd = ::memfd_create("sb-keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (!written) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    impl.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(impl.manager, impl.seat);
    zwp_virtual_keyboard_v1_keymap(impl.keyboard, kXkbV1, fd, static_cast<std::uint32_t>(size));
    ::close(fd);
    // A compositor that refuses virtual keyboards ends the connection.
    if (wl_display_roundtrip(impl.display) < 0) return nullptr;

    auto mask = [&](const char* name) {
        const xkb_mod_index_t i = xkb_keymap_mod_get_index(impl.keymap, name);
        return i == XKB_MOD_INVALID ? 0u : (1u << i);
    };
    impl.shift = mask(XKB_MOD_NAME_SHIFT);
    impl.ctrl = mask(XKB_MOD_NAME_CTRL);
    impl.alt = mask(XKB_MOD_NAME_ALT);
    impl.super = mask(XKB_MOD_NAME_LOGO);
    impl.shiftKey = impl.ModifierKey(XKB_KEY_Shift_L);
    impl.ctrlKey = impl.ModifierKey(XKB_KEY_Control_L);
    impl.altKey = impl.ModifierKey(XKB_KEY_Alt_L);
    impl.superKey = impl.ModifierKey(XKB_KEY_Super_L);
    return sender;
}

SendResult VirtualKeyboardSender::send(const KeyStroke& stroke) {
    Impl& impl = *impl_;
    const xkb_keysym_t sym = static_cast<xkb_keysym_t>(KeysymForVirtualKey(stroke.keys.virtualKey));
    bool shifted = false;
    const std::optional<xkb_keycode_t> key = sym ? impl.KeyFor(sym, shifted) : std::nullopt;
    if (!key) return SendResult::UnknownKey;

    const Modifiers m = stroke.keys.modifiers;
    struct Held {
        bool on;
        xkb_keycode_t key;
        xkb_mod_mask_t mask;
    };
    const Held held[] = {{m.has(Modifier::Ctrl), impl.ctrlKey, impl.ctrl},
                         {m.has(Modifier::Alt), impl.altKey, impl.alt},
                         {m.has(Modifier::Shift) || shifted, impl.shiftKey, impl.shift},
                         {m.has(Modifier::Super), impl.superKey, impl.super}};
    xkb_mod_mask_t mods = 0;
    for (const Held& h : held) {
        if (!h.on || !h.key) continue;
        impl.Key(h.key, kPressed);
        mods |= h.mask;
        impl.Mods(mods);
    }
    impl.Key(*key, kPressed);
    impl.Key(*key, kReleased);
    for (const Held& h : held) {
        if (!h.on || !h.key) continue;
        impl.Key(h.key, kReleased);
        mods &= ~h.mask;
        impl.Mods(mods);
    }
    // Dealt with by the compositor before the caller goes on.
    if (wl_display_roundtrip(impl.display) < 0) return SendResult::NoDisplay;
    return SendResult::Sent;
}

void VirtualKeyboardSender::releaseModifiers() {
    Impl& impl = *impl_;
    for (const xkb_keycode_t k : {impl.ctrlKey, impl.altKey, impl.shiftKey, impl.superKey})
        if (k) impl.Key(k, kReleased);
    impl.Mods(0);
    wl_display_roundtrip(impl.display);
}

}  // namespace sb::platform
