#include "platform/desktop/xdg_autostart.h"

#include "store/file_io.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sb::platform {

namespace fs = std::filesystem;

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The general escapes of a desktop entry string value.
std::string UnescapeString(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out.push_back(v[i]);
            continue;
        }
        const char c = v[++i];
        switch (c) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.push_back('\\');
            out.push_back(c);
        }
    }
    return out;
}

struct Entry {
    std::optional<std::string> exec;
    bool hidden = false;
    bool switchedOff = false;
};

// Reads the keys of the [Desktop Entry] group that decide whether it runs.
Entry ReadEntry(std::string_view text) {
    Entry e;
    bool inGroup = false;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key == "Exec") e.exec = std::string(value);
        if (key == "Hidden") e.hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled") e.switchedOff = value == "false";
    }
    return e;
}

}  // namespace

fs::path DefaultAutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && fs::path(config).is_absolute()) return fs::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    std::string homeDir = home ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) return {};
    return fs::path(homeDir) / ".config" / "autostart";
}

std::string ExecValueFor(const fs::path& program) {
    // Quoting level: inside double quotes '"', '`', '$' and '\' take a
    // backslash; a literal '%' is doubled so it is not a field code.
    std::string quoted = "\"";
    for (const char c : program.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    // String level: every backslash is escaped once more.
    std::string out;
    for (const char c : quoted) {
        if (c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::optional<std::vector<std::string>> ParseExecValue(std::string_view value) {
    const std::string v = UnescapeString(value);
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(std::move(cur));
            cur.clear();
            inArg = false;
        } else if (c == '"') {
            inArg = true;
            for (++i;; ++i) {
                if (i >= v.size()) return std::nullopt;
                if (v[i] == '"') break;
                if (v[i] == '\\' && i + 1 < v.size()) ++i;
                if (v[i] == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
                cur.push_back(v[i]);
            }
        } else {
            inArg = true;
            if (c == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
            cur.push_back(v[i]);
        }
    }
    if (inArg) args.push_back(std::move(cur));
    return args;
}

fs::path XdgAutostart::entryPath() const {
    const fs::path folder = folder_ ? *folder_ : DefaultAutostartFolder();
    if (folder.empty()) return {};
    return folder / kAutostartEntryName;
}

bool XdgAutostart::isEnabledFor(const fs::path& program) const {
    const fs::path file = entryPath();
    if (file.empty()) return false;
    const auto text = store::ReadWholeFile(file);
    if (!text) return false;
    const Entry e = ReadEntry(*text);
    if (!e.exec || e.hidden || e.switchedOff) return false;
    const auto args = ParseExecValue(*e.exec);
    return args && args->size() == 1 && fs::path((*args)[0]).lexically_normal() == program.lexically_normal();
}

bool XdgAutostart::enable(const fs::path& program) {
    const fs::path file = entryPath();
    if (file.empty()) return false;
    // A control character cannot be written into one line of the entry.
    for (const char c : program.string()) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Scrapbinder\n"
                       "Comment=Clipboard manager\n";
    text += "Exec=" + ExecValueFor(program) + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return store::ReplaceFileAtomically(file, text).ok();
}

bool XdgAutostart::disable() {
    const fs::path file = entryPath();
    if (file.empty()) return false;
    std::error_code ec;
    fs::remove(file, ec);
    return !ec && !fs::exists(file, ec);
}

}  // namespace sb::platform
