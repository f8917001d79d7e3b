#pragma once
// The server's keyboard mapping as it is at the moment of the question.
// Xlib keeps its own copy, brought up to date only by mapping events read
// on that connection; the toolkit reads its events through xcb and our own
// connections read none, so that copy goes stale when the user switches
// the layout.
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace sb::platform {

class KeyboardMapping {
public:
    // Reads the whole mapping (one round trip); empty when that fails.
    explicit KeyboardMapping(Display* d);

    // The keysym on the unshifted level of the first group.
    KeySym base(int keycode) const { return at(keycode, 0); }

    struct Found {
        KeyCode keycode = 0;
        bool shifted = false;  // found on the shifted level only
    };
    // The key carrying `sym`: unshifted in the first group, else shifted in
    // the first group, else in the second group (toolkits match shortcuts
    // there too). Levels that need a third-level key (AltGr) are not used.
    std::optional<Found> find(KeySym sym) const;

private:
    KeySym at(int keycode, int column) const;

    int min_ = 8;
    int max_ = 7;
    int perCode_ = 0;
    std::vector<KeySym> syms_;
};

}  // namespace sb::platform
