#pragma once
// One running program per data folder: an advisory lock on a file, held for
// the life of the process and dropped by the kernel when the process ends,
// however it ends. The file is ".scrapbinder.lock" in the data folder; a
// folder the user cannot write (a read-only copy, a CD, another user's
// folder) gets its lock file in the user's runtime folder instead, named
// after the folder's real path, so that it is locked all the same.
#include "platform/desktop.h"

#include <string>

namespace sb::platform {

inline constexpr const char* kInstanceLockFileName = ".scrapbinder.lock";

class FlockInstanceLock final : public InstanceLock {
public:
    // `runtimeDir` is where the lock of a folder that cannot be written
    // goes; empty means UserRuntimeDir().
    explicit FlockInstanceLock(std::filesystem::path runtimeDir = {});
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    // False when another holder has the lock, or when something other than
    // a plain file (a symbolic link) is in the lock file's place: then
    // refused() says why. When no lock file can be made at all (no runtime
    // folder either) it gives true: refusing to start would be worse than a
    // second instance.
    bool acquire(const std::filesystem::path& dataFolder) override;
    // Why acquire() refused though no other holder was seen; empty otherwise.
    const std::string& refused() const { return refused_; }

    // The file that holds the lock; empty before acquire or when none could
    // be made.
    const std::filesystem::path& lockFile() const { return file_; }

private:
    std::filesystem::path runtimeDir_;
    std::filesystem::path file_;
    std::string refused_;
    int fd_ = -1;
};

// Name of the lock file of `dataFolder` in a runtime folder.
std::string RuntimeLockFileName(const std::filesystem::path& dataFolder);

// True when this process may create files in `folder` (an existing folder,
// not on a read-only file system, writable by the effective user).
bool FolderWritable(const std::filesystem::path& folder);

}  // namespace sb::platform
