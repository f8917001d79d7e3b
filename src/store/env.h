#pragma once
// Every file operation the store does on the data folder goes through an Env:
// the program uses the POSIX one, tests wrap it to inject failures and to
// model a power cut.
//
// Durability words used below:
//   durable  - on return the change survives a power cut (it was fsynced,
//              and so was the folder entry when a name changed).
//   buffered - on return other readers see the change, but a power cut may
//              lose it (and a torn append may leave part of it) until the
//              file is synced with SyncFile (and, for a new file or a changed
//              name, its folder with SyncDir).
// Failures are reported as a Status whose message names the action and the
// file; reads report failure as nullopt / false.
//
// Data files are plain files: a symbolic link (or FIFO, device) in a data
// file's place is never read or written through; the call fails, naming the
// file. FileExists counts such a name as taken, so nothing is created
// through a dangling link either.
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

class Env {
public:
    Env() = default;
    virtual ~Env() = default;
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    // --- reads (never change anything) ---------------------------------------

    // Size of a regular file; nullopt when it is missing or not a regular
    // file (a symbolic link is not followed).
    virtual std::optional<std::uint64_t> FileSize(const fs::path& path) = 0;

    // True when something (file, folder, link, even a dangling one) has the
    // name.
    virtual bool FileExists(const fs::path& path) = 0;

    // The whole file; nullopt when it cannot be opened or read.
    virtual std::optional<std::string> ReadWholeFile(const fs::path& path) = 0;

    // Up to `length` bytes at `offset` into `out`, which the caller reuses
    // (its capacity is kept); fewer bytes when the file ends first, none when
    // `offset` is at or past the end. False when the file cannot be read.
    virtual bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) = 0;

    // A read-only view of the file's bytes as far as the file reached when
    // it was mapped, without copying them (bytes appended later are not in
    // it). Only for files that are appended to, never cut below what their
    // records point at (the clip buffer): a mapped page cut off the file
    // faults the reader. nullptr when this Env has no mappings or the file
    // cannot be mapped: read through ReadAtInto instead.
    class FileView {
    public:
        virtual ~FileView() = default;
        virtual std::string_view bytes() const = 0;
    };
    virtual std::unique_ptr<FileView> MapAppendOnlyFile(const fs::path& /*path*/) { return nullptr; }

    // Calls `scan` once with the bytes [offset, offset + length) of the file
    // (fewer where it ends first) through a read-only mapping, without
    // copying them: a large index is scanned at the cost of its page table
    // instead of a copy of every byte. A file cut shorter while `scan` reads
    // it ends the call early instead of faulting the program. For a short
    // scan on the calling thread; `scan` must not throw, and what it holds
    // on its stack must need no destroying, since a cut file leaves it at
    // once. Answers Unavailable when this Env has no mappings or the file
    // cannot be mapped (read through ReadAtInto then), Cut when the file
    // was cut during the scan.
    enum class MappedScan { Done, Unavailable, Cut };
    virtual MappedScan ScanMapped(const fs::path& /*path*/, std::uint64_t /*offset*/, std::uint64_t /*length*/,
                                  const std::function<void(std::string_view)>& /*scan*/) {
        return MappedScan::Unavailable;
    }

    // The same into a fresh string; nullopt when the file cannot be read.
    std::optional<std::string> ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length);

    // Names of the entries of a folder (no "." or ".."), in no set order;
    // nullopt when the folder cannot be listed.
    virtual std::optional<std::vector<std::string>> ListDirectory(const fs::path& dir) = 0;

    // Names in the data folder are matched without regard to ASCII case:
    // the entry of `dir` named `name` (the exact spelling first, then any
    // spelling), or `dir / name` when none exists.
    fs::path ResolveCaseInsensitive(const fs::path& dir, std::string_view name);

    // --- writes ----------------------------------------------------------------

    // Appends the bytes at the end, creating a missing file. `landedAt` (when
    // given) receives the file's size before the append as soon as it is
    // known, also when the write then fails, so that a caller can cut a
    // partial append back with TruncateFile. Never shortens the file.
    // Buffered: a power cut may lose the bytes or keep only a part of them.
    virtual Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt = nullptr) = 0;

    // Writes the bytes at `offset` of an existing file; nothing else in it
    // changes (no truncation, no creation). On failure part of the bytes may
    // have been written. Buffered.
    virtual Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) = 0;

    // Replaces the file as a whole: the bytes go to a new temporary file
    // beside it ("<name>.<random>.tmp~", never an existing file or link),
    // are fsynced, the temporary file is renamed over the
    // old one and the folder is fsynced. On failure the old file is as it was
    // and the temporary file is removed. Durable: after a power cut the path
    // holds the old or the new bytes, never a mix.
    virtual Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes) = 0;

    // Creates the file empty, or cuts an existing one to length 0. Buffered.
    virtual Status CreateEmptyFile(const fs::path& path) = 0;

    // Cuts an existing file to `length` bytes; refuses to make it longer
    // (used to take back the part of a failed append). Buffered.
    virtual Status TruncateFile(const fs::path& path, std::uint64_t length) = 0;

    // Flushes the file's data and size to the disk (fdatasync). After it
    // every buffered write to this file so far is durable; a file that was
    // just created also needs SyncDir of its folder for its name to be.
    virtual Status SyncFile(const fs::path& path) = 0;

    // Removes a file (not a folder). A missing file is an error. Buffered
    // until SyncDir of its folder.
    virtual Status RemoveFile(const fs::path& path) = 0;

    // Renames a file, replacing `to` when it exists (atomically for other
    // readers). Buffered until SyncDir of both folders.
    virtual Status RenameFile(const fs::path& from, const fs::path& to) = 0;

    // Copies `from` over `to` through a temporary file beside `to`, as
    // ReplaceFileAtomically does. Durable; on failure `to` is as it was.
    virtual Status CopyFile(const fs::path& from, const fs::path& to) = 0;

    // Creates the folder and any missing parents; an existing folder is
    // success. Buffered until SyncDir of the parent.
    virtual Status CreateDirectories(const fs::path& dir) = 0;

    // Flushes a folder's entries (created, removed and renamed names).
    virtual Status SyncDir(const fs::path& dir) = 0;

    // --- confinement -------------------------------------------------------------

    // From now on no symbolic link is followed in any part of a path below
    // `root` (the root itself may be reached through links: the user chose
    // it). Every operation on such a path walks down from the root through
    // folders opened without following links; a link to a folder ("data",
    // "Image" pointing elsewhere) fails the call, naming the path. An Env
    // that has no folders of its own (a test's) does nothing here.
    virtual Status ConfineTo(const fs::path& /*root*/) { return Status::Ok(); }
};

// The POSIX Env the program uses; it lives as long as the program.
Env& DefaultEnv();

// Whole-file saves write "<name>.<random>.tmp~" beside the file first.
inline constexpr const char* kTempSuffix = ".tmp~";

// Removes the temporary files ("*.tmp~", regular files only) a killed save
// left in `dir`; nothing else is touched. The first failure is returned,
// the rest are still tried.
Status RemoveLeftoverTemporaries(Env& env, const fs::path& dir);

}  // namespace sb::store
