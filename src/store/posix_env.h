/*
 * Declares PosixEnv, an Env whose every file and directory operation is an override, plus a list
 * of confinement roots that ConfineTo and ConfinedRootOf share under one mutex.
 */
#pragma once
// The Env over the POSIX file calls. Each call opens, works and closes: the
// store keeps no file open between operations.
#include "env.h"

#include <mutex>
#include <vector>

namespace sb::store {

// Marked final, so no further subclass can override these calls.
class PosixEnv final : public Env {
public:
    PosixEnv() = default;

    std::optional<std::uint64_t> FileSize(const fs::path& path) override;
    bool FileExists(const fs::path& path) override;
    std::optional<std::string> ReadWholeFile(const fs::path& path) override;
    bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) override;
    std::unique_ptr<FileView> MapAppendOnlyFile(const fs::path& path) override;
    MappedScan ScanMapped(const fs::path& path, std::uint64_t offset, std::uint64_t length,
                          const std::function<void(std::string_view)>& scan) override;
    std::optional<std::vector<std::string>> ListDirectory(const fs::path& dir) override;

    // Default arguments on a virtual function come from the static type of the call, so a call
    // through Env& uses Env's default for landedAt, not this one.
    Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt = nullptr) override;
    Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) override;
    Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes) override;
    Status CreateEmptyFile(const fs::path& path) override;
    Status TruncateFile(const fs::path& path, std::uint64_t length) override;
    Status SyncFile(const fs::path& path) override;
    Status RemoveFile(const fs::path& path) override;
    Status RenameFile(const fs::path& from, const fs::path& to) override;
    Status CopyFile(const fs::path& from, const fs::path& to) override;
    Status CreateDirectories(const fs::path& dir) override;
    Status SyncDir(const fs::path& dir) override;
    Status ConfineTo(const fs::path& root) override;

    // The confined root `path` lies below (the deepest), or empty.
    fs::path ConfinedRootOf(const fs::path& path) const;

private:
    // Mutable so that a const member such as ConfinedRootOf can still lock it while reading
    // roots_.
    mutable std::mutex mutex_;
    // A vector because several roots may be held; ConfinedRootOf picks the deepest one that
    // contains the path.
    std::vector<fs::path> roots_;  // absolute, lexically normal
};

}  // namespace sb::store
