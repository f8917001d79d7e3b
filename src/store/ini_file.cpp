/*
 * Edits INI files held in memory as a list of lines. Every read scans those lines through Find,
 * which tracks the current section header and returns the first matching key. A write reloads the
 * file, edits a copy of the lines, replaces the file atomically and only then adopts the copy.
 * ParseProfileInteger and ReadIniText serve readers outside an IniFile.
 */
#include "ini_file.h"

#include "ascii_case.h"
#include "line_list.h"

#include <optional>

namespace sb::store {
namespace {

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}


// The section name of a "[Name]" line, or nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // Text after the first ']' is ignored: "[ Main ] x" names "Main".
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// Splits "Key=Value"; nullopt for lines without "=" and for comments.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    // The key ends at the first '=', so "a=b=c" gives key "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

}  // namespace

std::optional<std::int32_t> ParseProfileInteger(std::string_view value) {
    value = Trim(value);
    bool negative = false;
    std::size_t i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    if (i >= value.size() || value[i] < '0' || value[i] > '9') return std::nullopt;
    std::int64_t v = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        v = v * 10 + (value[i] - '0');
        // Clamped while accumulating, so "99999999999" gives INT32_MAX and its negative gives
        // -INT32_MAX, never INT32_MIN. Digits stop at the first other character, so "12abc" gives
        // 12.
        if (v > INT32_MAX) v = INT32_MAX;  // clamp rather than wrap on absurd values
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::optional<std::string> ReadIniText(Env& env, const fs::path& path) {
    // The path is used as given, with no case-insensitive lookup. A size that cannot be found does
    // not stop the read.
    if (const auto size = env.FileSize(path); size && *size > kMaxIniFileBytes) return std::nullopt;
    return env.ReadWholeFile(path);
}

IniFile::IniFile(Env& env, fs::path path) : env_(&env), path_(std::move(path)) { Reload(); }
IniFile::IniFile(fs::path path) : IniFile(DefaultEnv(), std::move(path)) {}

void IniFile::Reload() {
    const fs::path file = env_->ResolveCaseInsensitive(path_.parent_path(), path_.filename().string());
    // Reset on every reload, so a file that has shrunk back below the limit is read and written
    // normally again.
    damaged_ = Status::Ok();
    if (const auto size = env_->FileSize(file); size && *size > kMaxIniFileBytes) {
        damaged_ = Status::Error("\"" + file.string() + "\" is damaged: it holds " + std::to_string(*size >> 20) +
                                 " MB where a few kilobytes are expected. Scrapbinder uses its defaults instead and "
                                 "leaves the file unchanged.");
        lines_.clear();
        return;
    }
    const auto text = env_->ReadWholeFile(file);
    lines_ = text ? SplitLines(*text) : std::vector<std::string>{};
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const auto& line : lines_) {
        // A section named twice is searched in both places, in file order, and the first matching
        // key wins.
        if (auto name = SectionName(line)) {
            inSection = EqualsAsciiNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValue(line); kv && EqualsAsciiNoCase(kv->first, key)) {
            // The returned pointer is to scratch_ and stays valid only until the next Find on this
            // object.
            scratch_ = std::string(kv->second);
            return &scratch_;
        }
    }
    return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    const std::string* v = Find(section, key);
    return v ? *v : std::string(fallback);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    const std::string* v = Find(section, key);
    if (!v) return fallback;
    return ParseProfileInteger(*v).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // The fallback becomes 1 or 0, so "2" reads as true and "abc" gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

Status IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Reload();  // another writer of the same file may have added keys since
    // A damaged file is refused with its own message and left untouched.
    if (!damaged_) return damaged_;
    std::string entry = std::string(key) + "=" + std::string(value);
    for (char& c : entry)
        if (c == '\r' || c == '\n') c = ' ';  // one key, one line
    std::vector<std::string> lines = lines_;
    bool inSection = false;
    std::optional<std::size_t> sectionEnd;  // insertion point after the last line of the section
    bool written = false;
    // Stops at the first matching key. sectionEnd follows the section's last non-blank line, so
    // for "[A]", "x=1", "", "[B]" a new key of A goes in at index 2, before the blank line.
    for (std::size_t i = 0; i < lines.size() && !written; ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = EqualsAsciiNoCase(*name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
        if (auto kv = KeyValue(lines[i]); kv && EqualsAsciiNoCase(kv->first, key)) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        } else {
            // A new section is appended after a blank separator line, unless the file already ends
            // with a blank line.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
    }
    Status s = env_->ReplaceFileAtomically(env_->ResolveCaseInsensitive(path_.parent_path(), path_.filename().string()),
                                           JoinLines(lines));
    // On failure lines_ keeps the reloaded content, which matches the file still on disk.
    if (s) lines_ = std::move(lines);
    return s;
}

Status IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

Status IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

}  // namespace sb::store
