#pragma once
// Which keystroke makes a program paste: Ctrl+V for most, Ctrl+Shift+V for
// terminals (where Ctrl+V means "insert the next key literally"). A small
// table by window class, kept in option.ini under [PasteKeys] so the user
// can add a program:
//   [PasteKeys]
//   Default=Ctrl+V
//   Gnome-terminal=Ctrl+Shift+V
// Keys are WM_CLASS names (the class or the instance name, case ignored).
#include "platform/keys.h"

#include <string>
#include <string_view>
#include <vector>

namespace sb::paste {

inline constexpr const char* kPasteKeysSection = "PasteKeys";
inline constexpr const char* kDefaultPasteKeyName = "Default";

struct PasteKeyEntry {
    std::string windowClass;
    platform::KeyStroke stroke;
    friend bool operator==(const PasteKeyEntry&, const PasteKeyEntry&) = default;
};

struct PasteKeyTable {
    platform::KeyStroke fallback = platform::kCtrlV;  // for every program not listed
    std::vector<PasteKeyEntry> entries;

    // The stroke for a window of this class: the first entry naming its
    // class or its instance (case ignored), else the fallback.
    platform::KeyStroke For(std::string_view instance, std::string_view className) const;
};

// The table the program starts with: the common terminals of the Linux
// desktops. xterm is not among them: it has no key that pastes the
// clipboard until its translations are set.
PasteKeyTable DefaultPasteKeys();

// The [PasteKeys] section of an INI file's text read over `base`: each line
// sets or replaces the stroke of one class, "Default" the fallback. A value
// that is not a key combination is skipped and its line reported in
// `rejected` (when given). No section: `base` unchanged.
PasteKeyTable ReadPasteKeys(std::string_view iniText, PasteKeyTable base, std::vector<std::string>* rejected = nullptr);

// Whether the INI text has a [PasteKeys] section at all.
bool HasPasteKeysSection(std::string_view iniText);

}  // namespace sb::paste
