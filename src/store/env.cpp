/*
 * Implements the Env operations that are built on the virtual primitives, so every Env shares
 * them. These are a reading helper, case-insensitive name lookup and the cleanup of temporaries
 * left by interrupted saves.
 */
#include "env.h"

#include "ascii_case.h"

namespace sb::store {

std::optional<std::string> Env::ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length) {
    std::string out;
    if (!ReadAtInto(path, offset, length, out)) return std::nullopt;
    return out;
}

fs::path Env::ResolveCaseInsensitive(const fs::path& dir, std::string_view name) {
    fs::path exact = dir / fs::path(std::string(name));
    // FileExists counts a dangling link as present, so an exact name held by a link wins over
    // other spellings.
    if (FileExists(exact)) return exact;
    if (const auto names = ListDirectory(dir.empty() ? fs::path(".") : dir))
        for (const std::string& entry : *names)
            if (EqualsAsciiNoCase(entry, name)) return dir / entry;
    return exact;
}

Status RemoveLeftoverTemporaries(Env& env, const fs::path& dir) {
    Status first;
    const auto names = env.ListDirectory(dir);
    // `first` is still the default Status here, so a missing or unlistable folder reports no
    // failure.
    if (!names) return first;  // a missing folder has no leftovers
    const std::string_view suffix = kTempSuffix;
    for (const std::string& name : *names) {
        // A name equal to the suffix alone is not a temporary and is left in place.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const fs::path path = dir / name;
        if (!env.FileSize(path)) continue;  // not a regular file
        // Only the first failure is kept, and later names are still tried.
        if (Status s = env.RemoveFile(path); !s && first) first = s;
    }
    return first;
}

}  // namespace sb::store
