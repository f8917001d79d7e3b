#include "posix_env.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sb::store {
namespace {

Status Fail(const char* action, const fs::path& path, int error = errno) {
    if (error == ELOOP)
        return Status::Error(std::string("Cannot ") + action + " \"" + path.string() +
                             "\": it, or a folder on its way, is a symbolic link, and only the data folder's own "
                             "plain files and folders are used");
    return Status::Error(std::string("Cannot ") + action + " \"" + path.string() + "\": " + std::strerror(error));
}

// Data files are plain files in the data folder: a symbolic link in their
// place is never followed (a planted link would make a save write outside
// the folder), and a FIFO or device never blocks an open.
constexpr int kFileFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now so that the caller sees a failing close.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Where a path is opened from: below a confined root, the descriptor of its
// folder (reached from the root through folders opened without following
// links) and its last part; elsewhere the current folder and the whole path.
class Place {
public:
    Place(const PosixEnv& env, const fs::path& path) {
        const fs::path root = env.ConfinedRootOf(path);
        if (root.empty()) {
            leaf_ = path.string();
            return;
        }
        confined_ = true;
        std::vector<std::string> parts;
        for (const fs::path& part : fs::absolute(path).lexically_normal().lexically_relative(root))
            if (!part.empty() && part != ".") parts.push_back(part.string());
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        leaf_ = parts.empty() ? "." : parts.back();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const int next = OpenFolder(fd, parts[i]);
            const int error = errno;
            ::close(fd);
            if (next < 0) {
                error_ = error;
                return;
            }
            fd = next;
        }
        dir_ = fd;
    }
    ~Place() {
        if (dir_ >= 0) ::close(dir_);
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // A part of a confined path that is a link fails with ELOOP.
    static int OpenFolder(int dir, const std::string& name) {
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOTDIR) {
            struct stat st {};
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
        }
        return fd;
    }

    // False with errno set when the way to the path could not be walked.
    bool ok() const {
        if (error_ != 0) errno = error_;
        return error_ == 0;
    }
    int error() const { return error_; }
    int dir() const { return confined_ ? dir_ : AT_FDCWD; }
    const std::string& leaf() const { return leaf_; }
    bool confined() const { return confined_; }

private:
    bool confined_ = false;
    int dir_ = -1;
    int error_ = 0;
    std::string leaf_;
};

// Opens a data file and makes sure it is a regular file; -1 with errno set
// otherwise (ELOOP for a symbolic link, in its place or on its way).
int OpenDataFile(const Place& place, int flags, mode_t mode = 0644) {
    if (!place.ok()) return -1;
    const int fd = ::openat(place.dir(), place.leaf().c_str(), flags | kFileFlags, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A folder of the data folder, for listing or flushing.
int OpenFolderAt(const Place& place) {
    if (!place.ok()) return -1;
    if (!place.confined()) return ::open(place.leaf().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return Place::OpenFolder(place.dir(), place.leaf());
}

bool WriteFully(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PwriteFully(int fd, std::string_view bytes, std::uint64_t offset) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Some file systems cannot sync a folder at all; that is no failure of ours.
bool SyncFolderFd(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

fs::path FolderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

// Flushes the folder that holds `place`.
bool SyncFolderOf(const Place& place, const fs::path& path) {
    if (place.confined()) return SyncFolderFd(place.dir());
    Fd dfd(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dfd.valid() && SyncFolderFd(dfd.get());
}

// A temporary name beside `place` that nothing has yet: "<name>.<six
// letters>.tmp~", created with O_EXCL so that no file or link already there
// is ever opened. A leftover of a killed save ends in ".tmp~" too and is
// removed at the next start (RemoveLeftoverTemporaries).
int CreateUniqueTemp(const Place& place, std::string& tmp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    static std::mutex randomMutex;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".";
        {
            const std::lock_guard lock(randomMutex);
            for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
        }
        tmp = place.leaf() + suffix + kTempSuffix;
        const int fd = ::openat(place.dir(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kFileFlags, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes `fill` to a temporary file beside `path`, fsyncs it, renames it over
// `path` and fsyncs the folder. `fill` returns false with errno set.
template <typename Fill>
Status ReplaceThroughTemp(const Place& place, const fs::path& path, Fill&& fill) {
    if (!place.ok()) return Fail("replace", path);
    // The rename would put a plain file in place of a link; a link there is
    // refused like every other write through one.
    struct stat st {};
    if (::fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return Fail("replace", path, ELOOP);
    std::string tmp;
    {
        Fd fd(CreateUniqueTemp(place, tmp));
        if (!fd.valid()) return Fail("create a temporary file for", path);
        if (!fill(fd.get()) || ::fsync(fd.get()) != 0) {
            Status s = Fail("write", fs::path(path.string() + tmp.substr(place.leaf().size())));
            ::unlinkat(place.dir(), tmp.c_str(), 0);
            return s;
        }
        if (!fd.close()) {
            Status s = Fail("close", fs::path(path.string() + tmp.substr(place.leaf().size())));
            ::unlinkat(place.dir(), tmp.c_str(), 0);
            return s;
        }
    }
    if (::renameat(place.dir(), tmp.c_str(), place.dir(), place.leaf().c_str()) != 0) {
        Status s = Fail("replace", path);
        ::unlinkat(place.dir(), tmp.c_str(), 0);
        return s;
    }
    // Make the rename itself durable. The new file is in place whatever
    // happens here; a folder that cannot be synced is still reported.
    if (!SyncFolderOf(place, path)) return Fail("flush the folder of", path);
    return Status::Ok();
}

}  // namespace

Status PosixEnv::ConfineTo(const fs::path& root) {
    std::error_code ec;
    fs::path normal = fs::absolute(root, ec).lexically_normal();
    if (ec) return Status::Error("Cannot find the folder \"" + root.string() + "\": " + ec.message());
    if (normal.filename().empty()) normal = normal.parent_path();  // a trailing separator
    const std::lock_guard lock(mutex_);
    if (std::find(roots_.begin(), roots_.end(), normal) == roots_.end()) roots_.push_back(normal);
    return Status::Ok();
}

fs::path PosixEnv::ConfinedRootOf(const fs::path& path) const {
    const std::lock_guard lock(mutex_);
    if (roots_.empty()) return {};
    std::error_code ec;
    const fs::path normal = fs::absolute(path, ec).lexically_normal();
    if (ec) return {};
    fs::path best;
    for (const fs::path& root : roots_) {
        auto r = root.begin();
        auto p = normal.begin();
        for (; r != root.end() && p != normal.end() && *r == *p; ++r, ++p) {
        }
        if (r == root.end() && std::distance(root.begin(), root.end()) > std::distance(best.begin(), best.end()))
            best = root;
    }
    return best;
}

std::optional<std::uint64_t> PosixEnv::FileSize(const fs::path& path) {
    const Place place(*this, path);
    struct stat st {};
    // No link followed: a link in a data file's place is no data file.
    if (!place.ok() || ::fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool PosixEnv::FileExists(const fs::path& path) {
    const Place place(*this, path);
    // A way that cannot be walked (a folder on it is a link) counts as
    // taken, and so does a dangling link: nothing is created through them.
    if (!place.ok()) return place.error() != ENOENT;
    struct stat st {};
    return ::fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::string> PosixEnv::ReadWholeFile(const fs::path& path) {
    Fd fd(OpenDataFile(Place(*this, path), O_RDONLY));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

bool PosixEnv::ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) {
    Fd fd(OpenDataFile(Place(*this, path), O_RDONLY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        out.clear();
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (offset >= size) {
        out.clear();
        return true;
    }
    length = std::min(length, size - offset);
    // Resized without clearing first: a reused buffer of the same size is
    // not zero-filled again only to be overwritten (searches read whole
    // index files in equal chunks).
    out.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd.get(), out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

namespace {

class MappedFile final : public Env::FileView {
public:
    MappedFile(void* address, std::size_t size) : address_(address), size_(size) {}
    ~MappedFile() override { ::munmap(address_, size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view bytes() const override { return {static_cast<const char*>(address_), size_}; }

private:
    void* address_;
    std::size_t size_;
};

}  // namespace

std::unique_ptr<Env::FileView> PosixEnv::MapAppendOnlyFile(const fs::path& path) {
    Fd fd(OpenDataFile(Place(*this, path), O_RDONLY));
    if (!fd.valid()) return nullptr;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_size <= 0) return nullptr;
    const auto size = static_cast<std::size_t>(st.st_size);
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (address == MAP_FAILED) return nullptr;
    return std::make_unique<MappedFile>(address, size);
}

namespace {

// A page of a mapped file that was cut off the file faults its reader with
// SIGBUS. During ScanMapped the faulting read jumps back out of the scan
// instead; any other SIGBUS goes to the disposition that was there before.
struct ScanGuard {
    sigjmp_buf jump;
    const char* from = nullptr;
    const char* to = nullptr;
};
thread_local ScanGuard* tScanGuard = nullptr;
struct sigaction gEarlierBusAction {};
std::once_flag gBusHandlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
    ScanGuard* guard = tScanGuard;
    const auto* at = static_cast<const char*>(info->si_addr);
    if (guard && at >= guard->from && at < guard->to) {
        tScanGuard = nullptr;
        siglongjmp(guard->jump, 1);
    }
    if (gEarlierBusAction.sa_flags & SA_SIGINFO) {
        if (gEarlierBusAction.sa_sigaction) return gEarlierBusAction.sa_sigaction(signal, info, context);
    } else if (gEarlierBusAction.sa_handler != SIG_DFL && gEarlierBusAction.sa_handler != SIG_IGN &&
               gEarlierBusAction.sa_handler) {
        return gEarlierBusAction.sa_handler(signal);
    }
    // The default: the faulting read runs again and ends the program as it would have.
    ::signal(SIGBUS, SIG_DFL);
}

void InstallBusHandler() {
    std::call_once(gBusHandlerInstalled, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &gEarlierBusAction);
    });
}

// Kept out of line and apart from anything with a destructor: a fault
// returns here through siglongjmp.
[[gnu::noinline]] bool RunGuarded(ScanGuard& guard, std::string_view bytes,
                                  const std::function<void(std::string_view)>& scan) {
    if (sigsetjmp(guard.jump, 0) != 0) return false;
    tScanGuard = &guard;
    scan(bytes);
    tScanGuard = nullptr;
    return true;
}

}  // namespace

Env::MappedScan PosixEnv::ScanMapped(const fs::path& path, std::uint64_t offset, std::uint64_t length,
                                     const std::function<void(std::string_view)>& scan) {
    Fd fd(OpenDataFile(Place(*this, path), O_RDONLY));
    if (!fd.valid()) return MappedScan::Unavailable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return MappedScan::Unavailable;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (offset >= size || length == 0) {
        scan({});
        return MappedScan::Done;
    }
    length = std::min(length, size - offset);
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = offset - offset % page;
    const auto mapped = static_cast<std::size_t>(offset - start + length);
    void* address = ::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, fd.get(), static_cast<off_t>(start));
    if (address == MAP_FAILED) return MappedScan::Unavailable;
    // No MADV_SEQUENTIAL: it lets the kernel drop the pages read first, and
    // the next fill of the same list wants them in the page cache.
    InstallBusHandler();
    ScanGuard guard;
    guard.from = static_cast<const char*>(address);
    guard.to = guard.from + mapped;
    const bool whole = RunGuarded(guard, std::string_view(guard.from + (offset - start), length), scan);
    ::munmap(address, mapped);
    return whole ? MappedScan::Done : MappedScan::Cut;
}

std::optional<std::vector<std::string>> PosixEnv::ListDirectory(const fs::path& dir) {
    const int fd = OpenFolderAt(Place(*this, dir));
    if (fd < 0) return std::nullopt;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const bool failed = errno != 0;
    ::closedir(d);
    if (failed) return std::nullopt;
    return names;
}

Status PosixEnv::AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt) {
    Fd fd(OpenDataFile(Place(*this, path), O_WRONLY | O_APPEND | O_CREAT));
    if (!fd.valid()) return Fail("open for appending", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail("examine", path);
    if (landedAt) *landedAt = static_cast<std::uint64_t>(st.st_size);
    if (!WriteFully(fd.get(), bytes)) return Fail("append to", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status PosixEnv::WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
    Fd fd(OpenDataFile(Place(*this, path), O_WRONLY));
    if (!fd.valid()) return Fail("open for writing", path);
    if (!PwriteFully(fd.get(), bytes, offset)) return Fail("write to", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status PosixEnv::ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    return ReplaceThroughTemp(Place(*this, path), path, [&](int fd) { return WriteFully(fd, bytes); });
}

Status PosixEnv::CreateEmptyFile(const fs::path& path) {
    Fd fd(OpenDataFile(Place(*this, path), O_WRONLY | O_CREAT | O_TRUNC));
    if (!fd.valid()) return Fail("create", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status PosixEnv::TruncateFile(const fs::path& path, std::uint64_t length) {
    Fd fd(OpenDataFile(Place(*this, path), O_WRONLY));
    if (!fd.valid()) return Fail("open for writing", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail("examine", path);
    if (length > static_cast<std::uint64_t>(st.st_size))
        return Status::Error("Cannot lengthen \"" + path.string() + "\" by cutting it");
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) return Fail("cut", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status PosixEnv::SyncFile(const fs::path& path) {
    Fd fd(OpenDataFile(Place(*this, path), O_RDONLY));
    if (!fd.valid()) return Fail("open for flushing", path);
    if (::fdatasync(fd.get()) != 0) return Fail("flush", path);
    return Status::Ok();
}

Status PosixEnv::RemoveFile(const fs::path& path) {
    const Place place(*this, path);
    if (!place.ok() || ::unlinkat(place.dir(), place.leaf().c_str(), 0) != 0) return Fail("remove", path);
    return Status::Ok();
}

Status PosixEnv::RenameFile(const fs::path& from, const fs::path& to) {
    const Place a(*this, from), b(*this, to);
    if (!a.ok() || !b.ok() || ::renameat(a.dir(), a.leaf().c_str(), b.dir(), b.leaf().c_str()) != 0) {
        const int error = errno;
        if (error == ELOOP) return Fail("rename", from, ELOOP);
        return Status::Error("Cannot rename \"" + from.string() + "\" to \"" + to.string() +
                             "\": " + std::strerror(error));
    }
    return Status::Ok();
}

Status PosixEnv::CopyFile(const fs::path& from, const fs::path& to) {
    Fd in(OpenDataFile(Place(*this, from), O_RDONLY));
    if (!in.valid()) return Fail("open for reading", from);
    int readError = 0;
    Status s = ReplaceThroughTemp(Place(*this, to), to, [&](int out) {
        char block[1 << 16];
        for (;;) {
            ssize_t n = ::read(in.get(), block, sizeof block);
            if (n < 0) {
                if (errno == EINTR) continue;
                readError = errno;
                return false;
            }
            if (n == 0) return true;
            if (!WriteFully(out, std::string_view(block, static_cast<std::size_t>(n)))) return false;
        }
    });
    if (readError != 0) return Fail("read", from, readError);
    return s;
}

Status PosixEnv::CreateDirectories(const fs::path& dir) {
    const fs::path root = ConfinedRootOf(dir);
    std::error_code ec;
    if (root.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return Status::Error("Cannot create the folder \"" + dir.string() + "\": " + ec.message());
        if (!fs::is_directory(dir, ec))
            return Status::Error("Cannot create the folder \"" + dir.string() + "\": a file has its name");
        return Status::Ok();
    }
    // The root as the user named it; below it, one folder at a time, none a link.
    fs::create_directories(root, ec);
    Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return Fail("create the folder", root);
    for (const fs::path& part : fs::absolute(dir).lexically_normal().lexically_relative(root)) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (::mkdirat(fd.get(), name.c_str(), 0755) != 0 && errno != EEXIST) return Fail("create the folder", dir);
        const int next = Place::OpenFolder(fd.get(), name);
        if (next < 0) {
            if (errno == ENOTDIR)
                return Status::Error("Cannot create the folder \"" + dir.string() + "\": a file has its name");
            return Fail("create the folder", dir);
        }
        fd.reset(next);
    }
    return Status::Ok();
}

Status PosixEnv::SyncDir(const fs::path& dir) {
    Fd fd(OpenFolderAt(Place(*this, dir)));
    if (!fd.valid()) return Fail("open the folder", dir);
    if (!SyncFolderFd(fd.get())) return Fail("flush the folder", dir);
    return Status::Ok();
}

Env& DefaultEnv() {
    static PosixEnv env;
    return env;
}

}  // namespace sb::store
