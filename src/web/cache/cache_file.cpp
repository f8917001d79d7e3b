/*
 * Reads files in another program's cache without following symbolic links or blocking on special
 * files. CacheFile holds one read-only descriptor and accepts only regular files. Its type, size
 * and mtime are filled in lazily through mutable fields by Stat. Reads use pread so they never
 * move a shared file offset. CacheFolder opens a folder through OpenFolderBelow, which walks the
 * path one component at a time from a root. List then yields entries that CacheFile's dirFd
 * constructor can open, with their listed type passed as knownRegular.
 */
#include "web/cache/cache_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace sb::web::cache {

CacheFile::CacheFile(const std::string& path) {
    // O_NONBLOCK: a FIFO planted in a cache folder must not hang the grab.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    statted_ = true;
    size_ = static_cast<std::uint64_t>(st.st_size);
    // The modification time in nanoseconds; for example 2 s and 5 ns gives 2000000005.
    mtime_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

CacheFile::CacheFile(int dirFd, const char* name, bool knownRegular) {
    fd_ = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Without knownRegular the stat happens now, so a non-regular entry is closed at once and ok()
    // is false.
    if (fd_ >= 0 && !knownRegular) (void)Stat();
}

CacheFile::~CacheFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool CacheFile::Stat() const {
    // After the first call this returns only whether the descriptor survived, with no further
    // system call.
    if (statted_ || fd_ < 0) return fd_ >= 0;
    statted_ = true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    mtime_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

std::uint64_t CacheFile::size() const { return Stat() ? size_ : 0; }

std::int64_t CacheFile::mtimeNs() const { return Stat() ? mtime_ : 0; }

bool CacheFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const {
    out.clear();
    if (fd_ < 0) return false;
    // Before the size is known, a read stops where the file ends.
    if (statted_) {
        // A read at or past the end succeeds with empty output. The length is trimmed so it never
        // passes the known size.
        if (offset >= size_) return true;
        length = std::min(length, size_ - offset);
    }
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // pread returns 0 at end of file; the output is shortened to the bytes actually read.
        if (n == 0) break;  // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

std::optional<std::string> CacheFile::ReadAll(std::uint64_t maxSize) const {
    if (!Stat() || size_ > maxSize) return std::nullopt;
    std::string out;
    // A short read means the file changed after the stat, so the result is refused rather than
    // returned partial.
    if (!ReadAt(0, size_, out) || out.size() != size_) return std::nullopt;
    return out;
}

int OpenFolderBelow(const std::string& path, const std::string& root) {
    // With no root the path is opened directly, and symbolic links in it are followed.
    if (root.empty()) return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    std::string_view base = root;
    while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
    if (path.compare(0, base.size(), base) != 0) return -1;
    std::string_view rest = std::string_view(path).substr(base.size());
    // Stops a sibling from passing as a child, for example root "/a/b" with path "/a/bc" leaves
    // rest "c".
    if (!rest.empty() && rest.front() != '/' && base != "/") return -1;
    int fd = ::open(std::string(base).c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    while (fd >= 0 && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts from doubled slashes and "." parts are skipped. ".." gives -1, which ends
        // the walk.
        if (part.empty() || part == ".") continue;
        const int next =
            part == ".." ? -1 : ::openat(fd, part.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
        ::close(fd);
        fd = next;
    }
    return fd;
}

CacheFolder::CacheFolder(const std::string& path, const std::string& root) { fd_ = OpenFolderBelow(path, root); }

CacheFolder::~CacheFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<CacheFolder::Name> CacheFolder::List() const {
    std::vector<Name> names;
    if (fd_ < 0) return names;
    // fdopendir takes over the descriptor it is given.
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(copy), &::closedir);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir.get());
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // DT_UNKNOWN entries are kept because some filesystems do not report a type; they are
        // listed with regular false so CacheFile checks them.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        names.push_back({std::string(name), e->d_type == DT_REG});
    }
    return names;
}

std::uint32_t ReadU32LE(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    // Built from the highest byte down; for example bytes 01 02 03 04 give 0x04030201, while
    // ReadU32BE gives 0x01020304.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::uint64_t ReadU64LE(std::string_view b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::uint32_t ReadU32BE(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

}  // namespace sb::web::cache
