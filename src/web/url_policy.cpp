#include "web/url_policy.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace sb::web {
namespace {

namespace fs = std::filesystem;

// Whether `path` is `root` or lies below it, part by part (both absolute
// and without "." or "..").
bool IsWithin(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r) {
        if (r->empty()) continue;  // the trailing "/" of "dir/"
        if (p == path.end() || *p != *r) return false;
        ++p;
    }
    return true;
}

}  // namespace

bool ViewMayLoadScheme(std::string_view scheme) {
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower == "file" || lower == "data" || lower == "about";
}

bool ViewMayReadFile(const fs::path& path, const std::vector<fs::path>& roots) {
    if (!path.is_absolute()) return false;
    const fs::path written = path.lexically_normal();
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // A link whose target is missing is left as it is by weakly_canonical:
    // follow it by hand (the target may appear later).
    for (int depth = 0; fs::is_symlink(fs::symlink_status(real, ec)); ++depth) {
        if (depth == 8) return false;
        const fs::path target = fs::read_symlink(real, ec);
        if (ec) return false;
        real = fs::weakly_canonical(real.parent_path() / target, ec);
        if (ec) return false;
    }
    for (const fs::path& root : roots) {
        if (!root.is_absolute()) continue;
        const fs::path realRoot = fs::weakly_canonical(root, ec);
        if (ec) continue;
        if (IsWithin(written, root.lexically_normal()) && IsWithin(real, realRoot)) return true;
    }
    return false;
}

}  // namespace sb::web
