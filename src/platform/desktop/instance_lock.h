#pragma once
// One running program per data folder: an advisory lock on a file in the
// folder, held for the life of the process and dropped by the kernel when
// the process ends, however it ends.
#include "platform/desktop.h"

namespace sb::platform {

inline constexpr const char* kInstanceLockFileName = ".scrapbinder.lock";

class FlockInstanceLock final : public InstanceLock {
public:
    FlockInstanceLock() = default;
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    // False only when another holder has the lock. A folder where the lock
    // file cannot be made gives true: nothing can be told, and refusing to
    // start would be worse than a second instance.
    bool acquire(const std::filesystem::path& dataFolder) override;

private:
    int fd_ = -1;
};

}  // namespace sb::platform
