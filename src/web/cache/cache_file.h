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
    ~CacheFile();
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    std::int64_t mtimeNs() const { return mtime_; }
    // Up to `length` bytes at `offset`, fewer at the end of the file; false
    // on a read error.
    bool ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const;
    // The whole file when it is at most `maxSize` bytes.
    std::optional<std::string> ReadAll(std::uint64_t maxSize) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::int64_t mtime_ = 0;
};

// Names of the regular files (and unknown types) in a folder, without "."
// and ".."; empty when it cannot be listed.
std::vector<std::string> ListFileNames(const std::string& folder);

// Little- and big-endian integers from a byte string (the caller has
// checked that the bytes are there).
std::uint32_t ReadU32LE(std::string_view bytes, std::size_t at);
std::uint64_t ReadU64LE(std::string_view bytes, std::size_t at);
std::uint32_t ReadU32BE(std::string_view bytes, std::size_t at);

}  // namespace sb::web::cache
