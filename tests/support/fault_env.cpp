/*
 * Wraps another Env so that tests can fail chosen writes and replay a power cut. Each mutating
 * method first calls Touch to start tracking its path, then Next to count and log the call and
 * pick a fault, and only then forwards to base_. Reads pass straight through. The current_ and
 * durable_ maps hold per-path inodes: current_ follows every successful change, and durable_
 * follows only what syncs make permanent. DropUnsyncedData writes durable_ back to disk.
 */
#include "support/fault_env.h"

#include <cerrno>
#include <cstring>

namespace sb::test {

using store::Status;

namespace {

// Lexical normalisation makes "a/./b" and "a/b" one key. A trailing separator leaves an empty
// filename, so "data/" becomes "data".
fs::path Key(const fs::path& path) {
    fs::path p = path.lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    return p;
}

}  // namespace

FaultEnv::FaultEnv(store::Env& base) : base_(base) {}

void FaultEnv::FailOp(std::int64_t n, Fault fault) {
    // ops_ is at least 1 when it is compared, so n = 0 never fails anything, and Heal relies on
    // that.
    failAt_ = n;
    fault_ = fault;
    // Only the n-th call fails, and later calls reach the disk again.
    crashAtFault_ = false;
}

void FaultEnv::CrashAt(std::int64_t n, Fault fault) {
    failAt_ = n;
    fault_ = fault;
    // The n-th call gets the given fault, and Next then freezes, so every later call fails as
    // Error.
    crashAtFault_ = true;
}

void FaultEnv::Freeze() { frozen_ = true; }

void FaultEnv::Heal() {
    // ops_, the log and fault_ are kept, and only the triggers are cleared.
    failAt_ = 0;
    crashAtFault_ = false;
    frozen_ = false;
}

void FaultEnv::ResetOps() {
    // failAt_ is not cleared, so a pending fault is counted again from the next call.
    ops_ = 0;
    log_.clear();
}

std::optional<FaultEnv::Fault> FaultEnv::Next(const char* action, const fs::path& path) {
    // Calls are counted and logged before the frozen check, so calls refused after a crash still
    // count.
    ++ops_;
    log_.push_back({action, path});
    if (frozen_) return Fault::Error;  // the program is gone: nothing more lands
    // Example: after CrashAt(3, ShortWrite), call 3 gets ShortWrite and calls 4 onward get Error.
    if (ops_ != failAt_) return std::nullopt;
    if (crashAtFault_) frozen_ = true;
    return fault_;
}

Status FaultEnv::Injected(const char* action, const fs::path& path, Fault fault) {
    // Only DiskFull maps to ENOSPC, and both Error and ShortWrite report EIO.
    const int error = fault == Fault::DiskFull ? ENOSPC : EIO;
    return Status::Error(std::string("Cannot ") + action + " \"" + path.string() + "\": " + std::strerror(error));
}

fs::path FaultEnv::Touch(const fs::path& path) {
    // Only the first call for a key reads the disk, and later calls reuse the tracked inode.
    fs::path key = Key(path);
    if (current_.count(key)) return key;
    InodePtr inode;
    // This tests whether the optional holds a value, not the size, so an existing empty file gets
    // an inode with empty content. A missing or unreadable file stays null in both maps.
    if (base_.FileSize(key))
        if (auto data = base_.ReadWholeFile(key)) inode = std::make_shared<Inode>(Inode{std::move(*data)});
    // The same inode goes into both maps, so the content found now counts as durable.
    current_[key] = durable_[key] = inode;
    return key;
}

void FaultEnv::NoteCreated(const fs::path& key) {
    // A file that was not there now is: a new inode, nothing of it synced.
    if (!current_[key] && base_.FileExists(key)) current_[key] = std::make_shared<Inode>();
}

// Touch comes before the write, so the content before the write is the one that counts as durable.
Status FaultEnv::AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt) {
    const fs::path key = Touch(path);
    const auto fault = Next("append to", path);
    if (fault && *fault != Fault::Error) {
        // Part of the bytes land, then the write fails.
        Status s = base_.AppendBytes(path, bytes.substr(0, bytes.size() / 2), landedAt);
        NoteCreated(key);
        return s ? Injected("append to", path, *fault) : s;
    }
    if (fault) {
        if (landedAt)
            if (const auto size = base_.FileSize(path)) *landedAt = *size;
        return Injected("append to", path, *fault);
    }
    Status s = base_.AppendBytes(path, bytes, landedAt);
    NoteCreated(key);
    return s;
}

Status FaultEnv::WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
    Touch(path);
    const auto fault = Next("write to", path);
    if (fault && *fault != Fault::Error) {
        Status s = base_.WriteAt(path, offset, bytes.substr(0, bytes.size() / 2));
        return s ? Injected("write to", path, *fault) : s;
    }
    if (fault) return Injected("write to", path, *fault);
    return base_.WriteAt(path, offset, bytes);
}

Status FaultEnv::ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    const fs::path key = Touch(path);
    // Any fault fails the whole replace, and nothing is written.
    if (const auto fault = Next("replace", path)) return Injected("replace", path, *fault);
    Status s = base_.ReplaceFileAtomically(path, bytes);
    // A fresh inode goes into both maps, so the data and the name are durable at once.
    if (s) current_[key] = durable_[key] = std::make_shared<Inode>(Inode{std::string(bytes)});
    return s;
}

Status FaultEnv::CreateEmptyFile(const fs::path& path) {
    const fs::path key = Touch(path);
    if (const auto fault = Next("create", path)) return Injected("create", path, *fault);
    Status s = base_.CreateEmptyFile(path);
    NoteCreated(key);
    return s;
}

Status FaultEnv::TruncateFile(const fs::path& path, std::uint64_t length) {
    Touch(path);
    // The cut shows in the durable content only after a later SyncFile.
    if (const auto fault = Next("cut", path)) return Injected("cut", path, *fault);
    return base_.TruncateFile(path, length);
}

Status FaultEnv::SyncFile(const fs::path& path) {
    const fs::path key = Touch(path);
    if (const auto fault = Next("flush", path)) return Injected("flush", path, *fault);
    Status s = base_.SyncFile(path);
    // The synced content is read back from disk. A path with no tracked inode records nothing.
    if (s && current_[key])
        if (auto data = base_.ReadWholeFile(key)) current_[key]->synced = std::move(*data);
    return s;
}

Status FaultEnv::RemoveFile(const fs::path& path) {
    const fs::path key = Touch(path);
    if (const auto fault = Next("remove", path)) return Injected("remove", path, *fault);
    Status s = base_.RemoveFile(path);
    // durable_ keeps the old inode until SyncDir, so a drop before that brings the file back.
    if (s) current_[key] = nullptr;
    return s;
}

Status FaultEnv::RenameFile(const fs::path& from, const fs::path& to) {
    // Both names are tracked before the rename so that both can be restored. The fault is reported
    // against the source.
    const fs::path fromKey = Touch(from), toKey = Touch(to);
    if (const auto fault = Next("rename", from)) return Injected("rename", from, *fault);
    Status s = base_.RenameFile(from, to);
    if (s) {
        // The inode moves with the name: its synced content follows it, and the old name becomes
        // empty.
        current_[toKey] = current_[fromKey];
        current_[fromKey] = nullptr;
    }
    return s;
}

Status FaultEnv::CopyFile(const fs::path& from, const fs::path& to) {
    // Only the destination is tracked, and it becomes durable at once with the copied bytes.
    const fs::path key = Touch(to);
    if (const auto fault = Next("copy to", to)) return Injected("copy to", to, *fault);
    Status s = base_.CopyFile(from, to);
    if (s) {
        auto inode = std::make_shared<Inode>();
        if (auto data = base_.ReadWholeFile(key)) inode->synced = std::move(*data);
        current_[key] = durable_[key] = inode;
    }
    return s;
}

Status FaultEnv::CreateDirectories(const fs::path& dir) {
    // Folders are counted and logged but not tracked.
    if (const auto fault = Next("create the folder", dir)) return Injected("create the folder", dir, *fault);
    return base_.CreateDirectories(dir);
}

Status FaultEnv::SyncDir(const fs::path& dir) {
    if (const auto fault = Next("flush the folder", dir)) return Injected("flush the folder", dir, *fault);
    Status s = base_.SyncDir(dir);
    if (!s) return s;
    const fs::path folder = Key(dir);
    // Only direct children of the folder become durable, removals (null) included.
    for (auto& [key, inode] : current_)
        if (key.parent_path() == folder) durable_[key] = inode;
    return s;
}

// Example: a new file appended with "abc" and never synced has no durable entry and is removed.
// After SyncFile alone it is still removed. After SyncFile and then SyncDir it comes back as
// "abc".
void FaultEnv::DropUnsyncedData() {
    for (const auto& [key, inode] : durable_) {
        if (inode) {
            (void)base_.ReplaceFileAtomically(key, inode->synced);
        } else if (base_.FileExists(key)) {
            (void)base_.RemoveFile(key);
        }
    }
    // Tracking restarts, so the next Touch reads the restored disk. ops_ and the log are kept.
    current_.clear();
    durable_.clear();
    Heal();
}

}  // namespace sb::test
