#pragma once
// An Env for tests that wraps another one (normally the POSIX Env on a
// temporary folder) and injects failures in LevelDB's manner:
//
// - Every mutating call (append, write-at, replace, create, cut, sync,
//   remove, rename, copy, make folder, sync folder) is counted, failed ones
//   included, so a test can cut "at op 1, 2, ... N" of an operation in turn.
// - FailOp(n, fault) fails only the n-th one; CrashAt(n, fault) fails the
//   n-th one and every later one without touching the disk (the program
//   stopped there); Freeze() does that from now on.
// - Faults: Error (nothing written, EIO); ShortWrite (half the bytes of an
//   append or write-at land, then EIO); DiskFull (the same with ENOSPC).
//   Operations without bytes to cut fail as Error with the fault's errno.
//   ReplaceFileAtomically and CopyFile fail whole, as their contract says.
// - DropUnsyncedData() models a power cut: every file is put back to what
//   the Env's durability contracts promise would survive.
//
// The power-cut model, kept simple:
//   Each file (an "inode") remembers its content as of its last SyncFile.
//   Files that exist when first touched count as synced with their content
//   then. Names are tracked per path: a name change (creation by append or
//   CreateEmptyFile, RemoveFile, RenameFile) becomes durable only with
//   SyncDir of its folder. ReplaceFileAtomically and CopyFile are durable
//   at once, data and name. Folders themselves are assumed durable.
//   So after a drop: a path shows the synced content of the inode its last
//   durable name pointed to, or no file.
#include "store/env.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sb::test {

namespace fs = std::filesystem;

class FaultEnv final : public store::Env {
public:
    enum class Fault { Error, ShortWrite, DiskFull };

    explicit FaultEnv(store::Env& base);

    // --- faults -----------------------------------------------------------------
    void FailOp(std::int64_t n, Fault fault = Fault::Error);
    void CrashAt(std::int64_t n, Fault fault = Fault::Error);
    void Freeze();
    // No more faults; a frozen Env works again.
    void Heal();

    // Mutating calls so far (failed ones included), and a log of them.
    struct Op {
        std::string action;  // "append to", "flush", ...
        fs::path path;
    };
    std::int64_t MutatingOps() const { return ops_; }
    const std::vector<Op>& OpLog() const { return log_; }
    void ResetOps();

    // Puts every file touched through this Env back to what would survive a
    // power cut now (see above), then heals: the next run starts clean.
    void DropUnsyncedData();

    // --- Env ------------------------------------------------------------------------
    std::optional<std::uint64_t> FileSize(const fs::path& path) override { return base_.FileSize(path); }
    bool FileExists(const fs::path& path) override { return base_.FileExists(path); }
    std::optional<std::string> ReadWholeFile(const fs::path& path) override { return base_.ReadWholeFile(path); }
    bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) override {
        return base_.ReadAtInto(path, offset, length, out);
    }
    std::optional<std::vector<std::string>> ListDirectory(const fs::path& dir) override {
        return base_.ListDirectory(dir);
    }

    store::Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt = nullptr) override;
    store::Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) override;
    store::Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes) override;
    store::Status CreateEmptyFile(const fs::path& path) override;
    store::Status TruncateFile(const fs::path& path, std::uint64_t length) override;
    store::Status SyncFile(const fs::path& path) override;
    store::Status RemoveFile(const fs::path& path) override;
    store::Status RenameFile(const fs::path& from, const fs::path& to) override;
    store::Status CopyFile(const fs::path& from, const fs::path& to) override;
    store::Status CreateDirectories(const fs::path& dir) override;
    store::Status SyncDir(const fs::path& dir) override;

private:
    struct Inode {
        std::string synced;
    };
    using InodePtr = std::shared_ptr<Inode>;  // null: no file at the path

    // Counts the call; returns the fault to apply to it, if any.
    std::optional<Fault> Next(const char* action, const fs::path& path);
    static store::Status Injected(const char* action, const fs::path& path, Fault fault);
    // Starts tracking a path: its current content counts as durable.
    fs::path Touch(const fs::path& path);
    // After a call that may have created the file at `key`.
    void NoteCreated(const fs::path& key);

    store::Env& base_;
    std::int64_t ops_ = 0;
    std::int64_t failAt_ = 0;
    Fault fault_ = Fault::Error;
    bool crashAtFault_ = false;
    bool frozen_ = false;
    std::vector<Op> log_;
    std::map<fs::path, InodePtr> current_;
    std::map<fs::path, InodePtr> durable_;
};

}  // namespace sb::test
