/*
 * Picks a per-user runtime folder and derives a stable name part for a data folder. UserRuntimeDir
 * falls back from the environment to an owner-only folder under /tmp. RealFolderPath reduces any
 * spelling of a folder to one path, and FolderKey hashes that path, so two spellings of one folder
 * give the same key.
 */
#include "platform/desktop/runtime_dir.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sb::platform {

namespace fs = std::filesystem;

fs::path UserRuntimeDir() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        std::error_code ec;
        if (fs::is_directory(dir, ec)) return dir;
    }
    const fs::path own = fs::path("/tmp") / ("scrapbinder-" + std::to_string(::getuid()));
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Someone else may have made it first: use it only when it is ours and
    // closed to others.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at this name fails the directory test
    // instead of being used.
    if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return own;
}

fs::path RealFolderPath(const fs::path& folder) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) real = fs::absolute(folder).lexically_normal();
    // "/a/b/" and "/a/b" are one folder.
    if (real.has_relative_path() && !real.has_filename()) real = real.parent_path();
    return real;
}

std::string FolderKey(const fs::path& folder) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const std::string real = RealFolderPath(folder).native();
    for (unsigned char c : real) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace sb::platform
