#pragma once
// Low-level file access for the data folder. Every function reports failure;
// none of them ever truncates a file that it does not replace as a whole.
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::store {

namespace fs = std::filesystem;

// Size of a regular file, or nullopt when it is missing or not readable.
std::optional<std::uint64_t> FileSize(const fs::path& path);

// The whole file, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const fs::path& path);

// Reads up to `length` bytes at `offset`; fewer when the file ends first.
std::optional<std::string> ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length);

// The same into a buffer the caller reuses; false when the file cannot be read.
bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out);

// Appends the bytes in one open/write/close, creating a missing file.
// On success `landedAt` (when given) receives the offset of the first byte.
Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt = nullptr);

// Writes the bytes at `offset` of an existing file without changing anything
// else in it (no truncation, no creation).
Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes);

// Replaces the file as a whole: the bytes go to a temporary file beside it,
// are flushed to disk, and the temporary file is renamed over the old one.
// A crash at any point leaves either the old or the new file, never a mix.
Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes);

// Creates the file empty, or cuts an existing one to length 0.
Status CreateEmptyFile(const fs::path& path);

// Names in the data folder are matched without regard to case: returns the
// existing entry of `dir` whose name equals `name` ignoring ASCII case (the
// exact spelling first), or `dir / name` when none exists.
fs::path ResolveCaseInsensitive(const fs::path& dir, std::string_view name);

bool FileExists(const fs::path& path);

}  // namespace sb::store
