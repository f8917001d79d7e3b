#pragma once
// Reading the files of another program's live cache: read-only, never
// through a symbolic link, never blocking on something that is not a
// regular file, every read bounded by the file's size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::web::cache {

class CacheFile {
public:
    // Opens a regular file read-only; check ok().
    explicit CacheFile(const std::string& path);
    // Opens `name` in the folder open as `dirFd`. With `knownRegular` (the
    // folder's listing said so) the file's type, size and time are looked up
    // only when first asked for, which saves a system call per entry when
    // only the start of the file is read; a file that then turns out not to
    // be regular is not ok().
    CacheFile(int dirFd, const char* name, bool knownRegular = false);
    ~CacheFile();
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const;
    std::int64_t mtimeNs() const;
    // Up to `length` bytes at `offset`, fewer at the end of the file; false
    // on a read error.
    bool ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const;
    // The whole file when it is at most `maxSize` bytes.
    std::optional<std::string> ReadAll(std::uint64_t maxSize) const;

private:
    bool Stat() const;

    mutable int fd_ = -1;
    mutable bool statted_ = false;
    mutable std::uint64_t size_ = 0;
    mutable std::int64_t mtime_ = 0;
};

// Opens the folder `path` read-only (a descriptor, or -1). With a `root`,
// `path` must be `root` or lie below it: `root` is opened as it is, and
// every part of `path` below it one by one without following a symbolic
// link, so a link anywhere below the root fails the open; ".." is refused.
int OpenFolderBelow(const std::string& path, const std::string& root);

// A folder open for reading the files in it by name; check ok().
class CacheFolder {
public:
    // See OpenFolderBelow.
    explicit CacheFolder(const std::string& path, const std::string& root = {});
    ~CacheFolder();
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    struct Name {
        std::string name;
        bool regular = false;  // the listing says so (else its type is unknown)
    };
    // The regular files (and files of unknown type) in it, without "." and
    // "..".
    std::vector<Name> List() const;

private:
    int fd_ = -1;
};

// Little- and big-endian integers from a byte string (the caller has
// checked that the bytes are there).
std::uint32_t ReadU32LE(std::string_view bytes, std::size_t at);
std::uint64_t ReadU64LE(std::string_view bytes, std::size_t at);
std::uint32_t ReadU32BE(std::string_view bytes, std::size_t at);

}  // namespace sb::web::cache
