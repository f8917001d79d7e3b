#include "platform/desktop/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sb::platform {

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlockInstanceLock::acquire(const std::filesystem::path& dataFolder) {
    if (fd_ >= 0) return true;
    const auto file = dataFolder / kInstanceLockFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    // The descriptor stays open: the lock lives as long as it does.
    fd_ = fd;
    return true;
}

}  // namespace sb::platform
