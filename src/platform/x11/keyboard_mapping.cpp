#include "platform/x11/keyboard_mapping.h"

#include "platform/x11/x_error_trap.h"

namespace sb::platform {

KeyboardMapping::KeyboardMapping(Display* d) {
    XDisplayKeycodes(d, &min_, &max_);
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min_), max_ - min_ + 1, &perCode);
    if (!syms) {
        max_ = min_ - 1;
        return;
    }
    XPtr<KeySym> owned(syms);
    perCode_ = perCode;
    syms_.assign(syms, syms + static_cast<std::size_t>(perCode) * static_cast<std::size_t>(max_ - min_ + 1));
}

std::optional<KeyboardMapping::Found> KeyboardMapping::find(KeySym sym) const {
    if (sym == NoSymbol) return std::nullopt;
    // Columns: first group unshifted, shifted, second group unshifted,
    // shifted; beyond them the third levels.
    for (int column = 0; column < perCode_ && column < 4; ++column) {
        for (int code = min_; code <= max_; ++code) {
            if (at(code, column) == sym) return Found{static_cast<KeyCode>(code), column % 2 == 1};
        }
    }
    return std::nullopt;
}

KeySym KeyboardMapping::at(int keycode, int column) const {
    if (keycode < min_ || keycode > max_ || column < 0 || column >= perCode_) return NoSymbol;
    return syms_[static_cast<std::size_t>((keycode - min_) * perCode_ + column)];
}

}  // namespace sb::platform
