#include "platform/desktop/instance_lock.h"

#include "platform/desktop/runtime_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sb::platform {

namespace {

enum class LockOutcome { Taken, Held, NoFile, NotAFile };

LockOutcome LockFile(const std::filesystem::path& file, int* fdOut) {
    // A link (or FIFO, device) in the lock's place is not a lock file: a
    // link to a file elsewhere would give each start a lock of its own.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return errno == ELOOP ? LockOutcome::NotAFile : LockOutcome::NoFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LockOutcome::NotAFile;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? LockOutcome::Held : LockOutcome::NoFile;
    }
    *fdOut = fd;
    return LockOutcome::Taken;
}

}  // namespace

FlockInstanceLock::FlockInstanceLock(std::filesystem::path runtimeDir) : runtimeDir_(std::move(runtimeDir)) {}

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string RuntimeLockFileName(const std::filesystem::path& dataFolder) {
    return "scrapbinder-" + FolderKey(dataFolder) + ".lock";
}

bool FolderWritable(const std::filesystem::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool FlockInstanceLock::acquire(const std::filesystem::path& dataFolder) {
    if (fd_ >= 0) return true;
    // Whether a folder can be written is the same for every start of one
    // user, so all of them look for the lock in the same place.
    std::filesystem::path file;
    if (FolderWritable(dataFolder)) {
        file = dataFolder / kInstanceLockFileName;
    } else {
        const std::filesystem::path dir = runtimeDir_.empty() ? UserRuntimeDir() : runtimeDir_;
        if (dir.empty()) return true;
        file = dir / RuntimeLockFileName(dataFolder);
    }
    int fd = -1;
    switch (LockFile(file, &fd)) {
        case LockOutcome::Held:
            return false;
        case LockOutcome::NotAFile:
            // Two instances would store every copy twice: fail closed.
            refused_ = "\"" + file.string() +
                       "\" is not a plain file (a symbolic link?), so Scrapbinder cannot tell whether it already runs "
                       "on this data folder. Remove it and start again.";
            return false;
        case LockOutcome::NoFile:
            return true;
        case LockOutcome::Taken:
            break;
    }
    // The descriptor stays open: the lock lives as long as it does.
    fd_ = fd;
    file_ = file;
    return true;
}

}  // namespace sb::platform
