#pragma once
// Key combinations as plain values: what a hotkey is made of, what the
// program sends to another window, and how both read as text
// ("Ctrl+Shift+V"). Keys are the Windows virtual-key codes that the option
// and hotkey files store (65..90 letters, 48..57 digits, 112.. F-keys ...);
// each platform maps them to its own key names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sb::platform {

// The modifier keys, valued as the files store them (a sum: 1 Alt, 2 Ctrl,
// 4 Shift) plus 8 for the Super ("Windows") key, as the hotkey API of that
// system values it.
enum class Modifier : std::uint8_t {
    Alt = 1,
    Ctrl = 2,
    Shift = 4,
    Super = 8,
};

// A set of modifiers.
class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier m) : bits_(static_cast<std::uint8_t>(m)) {}  // NOLINT: a set of one

    // From a stored sum; nullopt when it is negative or holds a bit that
    // stands for no modifier.
    static std::optional<Modifiers> FromStored(int sum);
    // The stored sum (1 Alt + 2 Ctrl + 4 Shift + 8 Super).
    constexpr int stored() const { return bits_; }

    constexpr bool has(Modifier m) const { return (bits_ & static_cast<std::uint8_t>(m)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    // Whether every modifier of `other` is also in this set.
    constexpr bool contains(Modifiers other) const { return (bits_ & other.bits_) == other.bits_; }

    constexpr Modifiers operator|(Modifiers o) const { return Modifiers(bits_ | o.bits_); }
    constexpr Modifiers operator&(Modifiers o) const { return Modifiers(bits_ & o.bits_); }
    // The modifiers of this set that are not in `o`.
    constexpr Modifiers without(Modifiers o) const { return Modifiers(bits_ & ~o.bits_); }
    Modifiers& operator|=(Modifiers o) { return *this = *this | o; }
    friend constexpr bool operator==(Modifiers, Modifiers) = default;

private:
    constexpr explicit Modifiers(int bits) : bits_(static_cast<std::uint8_t>(bits & 0x0F)) {}
    std::uint8_t bits_ = 0;
};

constexpr Modifiers operator|(Modifier a, Modifier b) { return Modifiers(a) | Modifiers(b); }

// Virtual-key codes the program itself names (the paste keystrokes).
namespace vk {
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kInsert = 45;
inline constexpr int kV = 'V';
}  // namespace vk

// The readable name of a virtual-key code ("V", "F5", "Insert", "Num 0");
// empty for a code that stands for no key of its own (the bare modifiers,
// mouse buttons) or that no layout-independent key answers to.
std::string_view KeyName(int virtualKey);
// The code for a name as KeyName gives it, compared without regard to case;
// nullopt when no key has that name.
std::optional<int> VirtualKeyNamed(std::string_view name);

// A key with modifiers: a hotkey, or a keystroke to send.
struct KeyCombo {
    Modifiers modifiers;
    int virtualKey = 0;

    // From the numbers the option and hotkey files store; nullopt when the
    // modifier sum holds an unknown bit or the code is outside 1..255.
    // A code that KeyName does not know is kept: whether the desktop has
    // such a key is the registration's to say.
    static std::optional<KeyCombo> FromStored(int modifierSum, int virtualKey);

    // "Ctrl+Alt+Shift+Super+K" (modifiers in that order, only those held);
    // a code without a name reads "Key 123".
    std::string text() const;
    // The inverse of text(): modifier and key names separated by '+',
    // spaces around them and case ignored, so "Ctrl + Alt + K" and
    // "ctrl+shift+v" are read as well ("Control", "Win" and "Meta" are also
    // taken). nullopt when a part is unknown, a modifier is named twice or
    // there is not exactly one key, last.
    static std::optional<KeyCombo> Parse(std::string_view text);

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// One keystroke the program sends to the window in front: the key pressed
// and released while its modifiers are down.
struct KeyStroke {
    KeyCombo keys;

    static constexpr KeyStroke Of(Modifiers modifiers, int virtualKey) { return {{modifiers, virtualKey}}; }
    std::string text() const { return keys.text(); }
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The strokes a paste is made of.
inline constexpr KeyStroke kCtrlV = KeyStroke::Of(Modifier::Ctrl, vk::kV);
inline constexpr KeyStroke kCtrlShiftV = KeyStroke::Of(Modifier::Ctrl | Modifier::Shift, vk::kV);
inline constexpr KeyStroke kShiftInsert = KeyStroke::Of(Modifier::Shift, vk::kInsert);
inline constexpr KeyStroke kTab = KeyStroke::Of({}, vk::kTab);

}  // namespace sb::platform
