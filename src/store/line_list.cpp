/*
 * Splits text into lines and joins lines back into text, and uses the two to load and save whole
 * line files through Env. IniFile uses the same pair for its lines.
 */
#include "line_list.h"

#include "env.h"

namespace sb::store {

LineList SplitLines(std::string_view text) {
    LineList out;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.emplace_back(text.substr(start, i - start));
            // A CR directly followed by LF is one ending, so "a\r\n\rb\n" gives "a", "", "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

std::string JoinLines(const LineList& lines) {
    std::string out;
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    // Reserved exactly: each line plus two bytes for CR LF. SplitLines gives the same list back
    // for lines that hold no CR or LF.
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::optional<LineList> LoadLineList(Env& env, const fs::path& path, Status* damaged) {
    const fs::path file = env.ResolveCaseInsensitive(path.parent_path(), path.filename().string());
    if (const auto size = env.FileSize(file); size && *size > kMaxLineListBytes) {
        // `damaged` is set only here; otherwise it keeps whatever the caller gave it.
        if (damaged)
            *damaged = Status::Error("\"" + file.string() + "\" is damaged: it holds " +
                                     std::to_string(*size >> 20) + " MB where a few kilobytes are expected. " +
                                     "Scrapbinder uses its defaults instead and leaves the file unchanged.");
        // Returns an empty list rather than nullopt, so an oversized file counts as read with no
        // entries.
        return LineList{};
    }
    const auto text = env.ReadWholeFile(file);
    if (!text) return std::nullopt;
    return SplitLines(*text);
}

Status SaveLineList(Env& env, const fs::path& path, const LineList& lines) {
    return env.ReplaceFileAtomically(env.ResolveCaseInsensitive(path.parent_path(), path.filename().string()),
                                     JoinLines(lines));
}

// Passes no `damaged`, so an oversized file here just gives an empty list.
std::optional<LineList> LoadLineList(const fs::path& path) { return LoadLineList(DefaultEnv(), path); }
Status SaveLineList(const fs::path& path, const LineList& lines) { return SaveLineList(DefaultEnv(), path, lines); }

}  // namespace sb::store
