#include "paste/paste_keys.h"

#include <algorithm>
#include <cctype>

namespace sb::paste {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Calls `line` for each line of the section, key and value trimmed.
template <typename F>
bool ForEachSectionLine(std::string_view text, F&& line) {
    bool inSection = false, found = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view l = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!l.empty() && l.front() == '[') {
            const std::size_t close = l.find(']');
            inSection = close != std::string_view::npos && SameName(Trim(l.substr(1, close - 1)), kPasteKeysSection);
            found = found || inSection;
            continue;
        }
        if (!inSection || l.empty() || l.front() == ';') continue;
        const std::size_t eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        line(Trim(l.substr(0, eq)), Trim(l.substr(eq + 1)), l);
    }
    return found;
}

}  // namespace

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
    ForEachSectionLine(iniText, [&](std::string_view key, std::string_view value, std::string_view line) {
        const auto combo = platform::KeyCombo::Parse(value);
        if (!combo || key.empty()) {
            if (rejected) rejected->emplace_back(line);
            return;
        }
        const platform::KeyStroke stroke{*combo};
        if (SameName(key, kDefaultPasteKeyName)) {
            base.fallback = stroke;
            return;
        }
        auto it = std::find_if(base.entries.begin(), base.entries.end(),
                               [&](const PasteKeyEntry& e) { return SameName(e.windowClass, key); });
        if (it != base.entries.end()) {
            it->stroke = stroke;
        } else {
            base.entries.push_back({std::string(key), stroke});
        }
    });
    return base;
}

bool HasPasteKeysSection(std::string_view iniText) {
    return ForEachSectionLine(iniText, [](std::string_view, std::string_view, std::string_view) {});
}

}  // namespace sb::paste
