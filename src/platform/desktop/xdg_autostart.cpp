/*
 * Keeps the program's log-on start in the user's XDG autostart folder. enable writes one desktop
 * entry whose Exec value quotes the command. entriesStarting finds every entry in the folder that
 * would start that command: it parses each file's Exec value back, resolves its program through
 * PATH and compares the result with the command. isEnabledFor and disable build on that search, so
 * an entry written under another file name also counts and is also removed.
 */
#include "platform/desktop/xdg_autostart.h"

#include "store/file_io.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sb::platform {

namespace fs = std::filesystem;

namespace {

// A trailing '\r' also goes, so files with CRLF line ends read the same.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The general escapes of a desktop entry string value.
std::string UnescapeString(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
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
            // Other escapes, such as \" or \$, keep their backslash for the Exec quoting level
            // that ParseExecValue reads next.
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
        // A key given twice takes its last value; Hidden counts only when it is exactly "true".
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
        // An empty HOME falls back to the password database's home folder; with neither, the
        // result is empty and callers give up.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) return {};
    return fs::path(homeDir) / ".config" / "autostart";
}

std::string ExecValueFor(const LogonCommand& command) {
    std::vector<std::string> parts{command.program.string()};
    parts.insert(parts.end(), command.arguments.begin(), command.arguments.end());
    std::string out;
    // Two levels of escaping, for example: argument a"b becomes "a\"b" after quoting and "a\\"b"
    // in the file. ParseExecValue undoes the string level, then the quoting level, and gets a"b
    // back. 50% is written as "50%%" and reads back as 50%.
    for (const std::string& part : parts) {
        // Quoting level: inside double quotes '"', '`', '$' and '\' take a
        // backslash; a literal '%' is doubled so it is not a field code.
        std::string quoted = "\"";
        for (const char c : part) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
            if (c == '%') quoted.push_back('%');
            quoted.push_back(c);
        }
        quoted.push_back('"');
        // String level: every backslash is escaped once more.
        if (!out.empty()) out.push_back(' ');
        for (const char c : quoted) {
            if (c == '\\') out.push_back('\\');
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::vector<std::string>> ParseExecValue(std::string_view value) {
    // The string-level escapes are undone first, so the loop below sees only quoting-level
    // backslashes.
    const std::string v = UnescapeString(value);
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        // Runs of blanks between arguments give no empty argument; an empty pair of quotes sets
        // inArg and so does give one.
        if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(std::move(cur));
            cur.clear();
            inArg = false;
        } else if (c == '"') {
            inArg = true;
            for (++i;; ++i) {
                // A quote left open makes the whole value unusable.
                if (i >= v.size()) return std::nullopt;
                if (v[i] == '"') break;
                if (v[i] == '\\' && i + 1 < v.size()) ++i;
                if (v[i] == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
                cur.push_back(v[i]);
            }
        } else {
            inArg = true;
            // Outside quotes only %% is changed, to one %; a field code such as %U stays as two
            // characters for IsFieldCode.
            if (c == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
            cur.push_back(v[i]);
        }
    }
    if (inArg) args.push_back(std::move(cur));
    return args;
}

fs::path ResolveExecProgram(const std::string& program, std::string_view searchPath) {
    auto executable = [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
    };
    if (program.empty()) return {};
    // A name with a slash is not searched: only an absolute path to an executable regular file is
    // accepted, so "bin/sb" or "./sb" gives an empty path.
    if (program.find('/') != std::string::npos) {
        const fs::path p(program);
        return p.is_absolute() && executable(p) ? p : fs::path();
    }
    while (true) {
        const auto colon = searchPath.find(':');
        const std::string_view dir = searchPath.substr(0, colon);
        // Empty and relative PATH entries are skipped, so the current folder is never searched.
        if (!dir.empty() && fs::path(dir).is_absolute()) {
            const fs::path candidate = fs::path(dir) / program;
            if (executable(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        searchPath.remove_prefix(colon + 1);
    }
}

namespace {

// Field codes expand to nothing when an entry is started at log-on.
bool IsFieldCode(const std::string& arg) {
    // Only an argument that is a code on its own counts; one like "--file=%f" stays and is
    // compared as it stands.
    return arg.size() == 2 && arg[0] == '%' && std::string_view("fFuUdDnNickvm").find(arg[1]) != std::string_view::npos;
}

bool Starts(const Entry& e, const LogonCommand& command) {
    if (!e.exec || e.hidden || e.switchedOff) return false;
    auto args = ParseExecValue(*e.exec);
    if (!args || args->empty()) return false;
    // Field codes are dropped before the comparison, so an entry ending in %U still matches a
    // command without that argument.
    std::erase_if(*args, IsFieldCode);
    const char* path = std::getenv("PATH");
    const fs::path program = ResolveExecProgram(args->front(), path ? path : "");
    std::error_code ec;
    // equivalent compares files, not spellings, so a link or another path to the same program
    // matches; an error counts as no match.
    if (program.empty() || !fs::equivalent(program, command.program, ec) || ec) return false;
    // The remaining arguments must equal the command's, in the same order and number.
    return std::equal(args->begin() + 1, args->end(), command.arguments.begin(), command.arguments.end());
}

}  // namespace

fs::path XdgAutostart::folder() const { return folder_ ? *folder_ : DefaultAutostartFolder(); }

fs::path XdgAutostart::entryPath() const {
    const fs::path dir = folder();
    if (dir.empty()) return {};
    return dir / kAutostartEntryName;
}

std::vector<fs::path> XdgAutostart::entriesStarting(const LogonCommand& command) const {
    std::vector<fs::path> found;
    const fs::path dir = folder();
    if (dir.empty()) return found;
    std::error_code ec;
    // A folder that is missing or cannot be read gives what was found before the error, possibly
    // nothing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::error_code sizeError;
        // An entry is a few lines; anything large is not one.
        if (file.extension() != ".desktop" || !it->is_regular_file(sizeError) || it->file_size(sizeError) > 64 * 1024 ||
            sizeError)
            continue;
        const auto text = store::ReadWholeFile(file);
        if (text && Starts(ReadEntry(*text), command)) found.push_back(file);
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool XdgAutostart::isEnabledFor(const LogonCommand& command) const { return !entriesStarting(command).empty(); }

bool XdgAutostart::enable(const LogonCommand& command) {
    const fs::path file = entryPath();
    if (file.empty()) return false;
    // An entry a desktop tool made for the program is not doubled.
    if (isEnabledFor(command)) return true;
    // With an empty search path only an absolute path to an executable file resolves, so a bare
    // program name is refused here.
    if (ResolveExecProgram(command.program.string(), {}).empty()) return false;
    // A control character cannot be written into one line of the entry.
    std::string all = command.program.string();
    for (const std::string& a : command.arguments) all += a;
    for (const char c : all) {
        // This also refuses tab and newline in any argument.
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return false;
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Scrapbinder\n"
                       "Comment=Clipboard manager\n"
                       "Icon=scrapbinder\n";
    text += "Exec=" + ExecValueFor(command) + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return store::ReplaceFileAtomically(file, text).ok();
}

bool XdgAutostart::disable(const LogonCommand& command) {
    // Nothing to remove counts as success; any failed removal, or an entry still found afterwards,
    // makes the result false.
    bool removed = true;
    for (const fs::path& file : entriesStarting(command)) {
        std::error_code ec;
        if (!fs::remove(file, ec) || ec) removed = false;
    }
    return removed && !isEnabledFor(command);
}

}  // namespace sb::platform
