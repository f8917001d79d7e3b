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
#include <utility>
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
// sets or replaces the stroke of one class, "Default" the fallback; an empty
// value takes the class out of the table (it then pastes with the
// fallback), which is how a built-in row is removed. A value that is not a
// key combination is skipped and its line reported in `rejected` (when
// given). A class named twice takes its first readable line, the one an
// INI write replaces. No section: `base` unchanged.
PasteKeyTable ReadPasteKeys(std::string_view iniText, PasteKeyTable base, std::vector<std::string>* rejected = nullptr);

// Whether the INI text has a [PasteKeys] section at all.
bool HasPasteKeysSection(std::string_view iniText);

// --- editing the table (the Option dialog) -----------------------------------------------

// The strokes offered for a row: Ctrl+V, Ctrl+Shift+V, Shift+Insert.
std::vector<platform::KeyStroke> CommonPasteStrokes();

// Why `windowClass` (ends trimmed) cannot be a row's class, or empty when it
// can: it must not be empty, hold "=" or a line break (the INI line would
// read differently), begin with "[" or ";", or be "Default" (the fallback).
std::string PasteKeyClassProblem(std::string_view windowClass);

// The index of the row of this class (case ignored), or -1.
int FindPasteKey(const PasteKeyTable& table, std::string_view windowClass);

// The key=value lines that, written into [PasteKeys] over a file that reads
// as `before`, make it read as `after`: a new or changed row with its
// stroke, a row gone with an empty value, "Default" when the fallback
// changed. Nothing when the tables are the same, so lines the user wrote
// by hand stay as they are.
std::vector<std::pair<std::string, std::string>> PasteKeyChanges(const PasteKeyTable& before,
                                                                 const PasteKeyTable& after);

}  // namespace sb::paste
