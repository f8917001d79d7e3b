/*
 * Reads, looks up and diffs the table of paste keystrokes by window class. A line scanner walks
 * the INI text once, tracking whether it is inside [PasteKeys]. It hands each key=value line to a
 * callback: ReadPasteKeys edits its copy of the base table, and HasPasteKeysSection only asks
 * whether the section was met. Class names are compared with SameName throughout, so lookups,
 * duplicate checks and PasteKeyChanges all agree on which classes are the same.
 */
#include "paste/paste_keys.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace sb::paste {
namespace {

// Unequal lengths differ at once; otherwise bytes compare with case ignored, cast to unsigned char
// because std::tolower on a negative char is undefined.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A trailing '\r' is also dropped, so a file with CRLF line ends reads the same as one with LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Calls `line` for each line of the section, key and value trimmed.
template <typename F>
bool ForEachSectionLine(std::string_view text, F&& line) {
    // found stays true once any header names the section, and every [PasteKeys] section in the
    // text is read, not just the first.
    bool inSection = false, found = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view l = Trim(text.substr(0, end));
        // The last line may have no newline: npos makes substr take the rest, and the emptied text
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!l.empty() && l.front() == '[') {
            const std::size_t close = l.find(']');
            // A header without ']' closes the current section rather than opening one; "[
            // pastekeys ]" still matches because the name is trimmed and case is ignored.
            inSection = close != std::string_view::npos && SameName(Trim(l.substr(1, close - 1)), kPasteKeysSection);
            found = found || inSection;
            continue;
        }
        // Lines beginning with ';' are comments; blank lines and lines outside the section are
        // skipped.
        if (!inSection || l.empty() || l.front() == ';') continue;
        const std::size_t eq = l.find('=');
        // A line with no '=' is dropped silently and never reported as rejected.
        if (eq == std::string_view::npos) continue;
        // Only the first '=' splits, so the value may itself contain '='.
        line(Trim(l.substr(0, eq)), Trim(l.substr(eq + 1)), l);
    }
    return found;
}

}  // namespace

// The first entry in table order that matches either name wins. An empty name never matches, so a
// window with no class or instance gets the fallback.
platform::KeyStroke PasteKeyTable::For(std::string_view instance, std::string_view className) const {
    for (const PasteKeyEntry& e : entries) {
        if ((!className.empty() && SameName(e.windowClass, className)) ||
            (!instance.empty() && SameName(e.windowClass, instance)))
            return e.stroke;
    }
    return fallback;
}

PasteKeyTable DefaultPasteKeys() {
    PasteKeyTable t;
    for (const char* name : {"Gnome-terminal", "konsole", "Xfce4-terminal", "Mate-terminal", "Lxterminal",
                             "QTerminal", "Terminator", "Tilix", "Alacritty", "kitty", "st-256color", "Sakura",
                             "Terminology", "Guake", "Tilda", "Roxterm", "org.wezfurlong.wezterm"})
        t.entries.push_back({name, platform::kCtrlShiftV});
    return t;
}

PasteKeyTable ReadPasteKeys(std::string_view iniText, PasteKeyTable base, std::vector<std::string>* rejected) {
    // Only lines that pass the checks below enter seen. A rejected first line for a class
    // therefore lets a later readable one count, while a later duplicate of an accepted line is
    // dropped before it touches base.
    std::vector<std::string> seen;  // classes already set by an earlier line
    ForEachSectionLine(iniText, [&](std::string_view key, std::string_view value, std::string_view line) {
        const auto combo = value.empty() ? std::nullopt : platform::KeyCombo::Parse(value);
        // "Default=" is not a removal: combo is nullopt and removal is false, so the line is
        // rejected and the fallback kept.
        const bool removal = value.empty() && !SameName(key, kDefaultPasteKeyName);
        if (key.empty() || (!combo && !removal)) {
            if (rejected) rejected->emplace_back(line);
            return;
        }
        if (std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return SameName(s, key); })) return;
        seen.emplace_back(key);
        // combo is set here, because an empty Default value was rejected above.
        if (SameName(key, kDefaultPasteKeyName)) {
            base.fallback = platform::KeyStroke{*combo};
            return;
        }
        // Example: "Tilix=" erases the built-in Tilix row; "Foo=Ctrl+V" with no Foo row appends
        // after the built-ins, so For still finds those first.
        const int at = FindPasteKey(base, key);
        if (removal) {
            if (at >= 0) base.entries.erase(base.entries.begin() + at);
        } else if (at >= 0) {
            base.entries[static_cast<std::size_t>(at)].stroke = platform::KeyStroke{*combo};
        } else {
            base.entries.push_back({std::string(key), platform::KeyStroke{*combo}});
        }
    });
    return base;
}

bool HasPasteKeysSection(std::string_view iniText) {
    return ForEachSectionLine(iniText, [](std::string_view, std::string_view, std::string_view) {});
}

std::vector<platform::KeyStroke> CommonPasteStrokes() {
    return {platform::kCtrlV, platform::kCtrlShiftV, platform::kShiftInsert};
}

// The same rules keep a row's class readable back as one key: the check runs on the trimmed name,
// as ReadPasteKeys trims keys.
std::string PasteKeyClassProblem(std::string_view windowClass) {
    const std::string_view name = Trim(windowClass);
    if (name.empty()) return "Type the window class of the program (xprop WM_CLASS shows it).";
    if (name.find_first_of("=\r\n") != std::string_view::npos)
        return "A window class cannot contain \"=\" or a line break.";
    if (name.front() == '[' || name.front() == ';') return "A window class cannot begin with \"[\" or \";\".";
    if (SameName(name, kDefaultPasteKeyName))
        return "\"Default\" stands for every other program; choose its keystroke in the box above the table.";
    return {};
}

int FindPasteKey(const PasteKeyTable& table, std::string_view windowClass) {
    const std::string_view name = Trim(windowClass);
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        if (SameName(table.entries[i].windowClass, name)) return static_cast<int>(i);
    return -1;
}

// The fallback line comes first, then removals, then new or changed rows. Example: before {A:
// Ctrl+V}, after {A: Shift+Insert, B: Ctrl+V} gives A=Shift+Insert and B=Ctrl+V; before {A}, after
// {} gives A with an empty value. A row whose class differs only in case counts as the same row.
std::vector<std::pair<std::string, std::string>> PasteKeyChanges(const PasteKeyTable& before,
                                                                 const PasteKeyTable& after) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (after.fallback != before.fallback) lines.emplace_back(kDefaultPasteKeyName, after.fallback.text());
    for (const PasteKeyEntry& e : before.entries)
        if (FindPasteKey(after, e.windowClass) < 0) lines.emplace_back(e.windowClass, std::string());
    for (const PasteKeyEntry& e : after.entries) {
        const int was = FindPasteKey(before, e.windowClass);
        if (was < 0 || before.entries[static_cast<std::size_t>(was)].stroke != e.stroke)
            lines.emplace_back(e.windowClass, e.stroke.text());
    }
    return lines;
}

}  // namespace sb::paste
