/*
 * Offers path-only forms of the Env file operations for code that holds no Env. Each inline
 * function forwards its arguments unchanged to the matching member of DefaultEnv(). Contracts,
 * durability and failure reporting are therefore those of that Env.
 */
#pragma once
// Low-level file access for the data folder through the program's Env
// (DefaultEnv()); see env.h for each operation's contract. Code that is given
// an Env calls it directly instead.
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::store {

namespace fs = std::filesystem;

// DefaultEnv() is looked up on each call, so every wrapper reaches the same program-wide Env.
inline std::optional<std::uint64_t> FileSize(const fs::path& path) { return DefaultEnv().FileSize(path); }
inline std::optional<std::string> ReadWholeFile(const fs::path& path) { return DefaultEnv().ReadWholeFile(path); }
inline std::optional<std::string> ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length) {
    return DefaultEnv().ReadAt(path, offset, length);
}
// `out` is cleared and refilled by the Env, and its capacity is kept for the caller's next read.
inline bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) {
    return DefaultEnv().ReadAtInto(path, offset, length, out);
}
// `landedAt` may be null. When given, it receives the size before the append, even if the write
// fails.
inline Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt = nullptr) {
    return DefaultEnv().AppendBytes(path, bytes, landedAt);
}
inline Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
    return DefaultEnv().WriteAt(path, offset, bytes);
}
inline Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    return DefaultEnv().ReplaceFileAtomically(path, bytes);
}
inline Status CreateEmptyFile(const fs::path& path) { return DefaultEnv().CreateEmptyFile(path); }
inline fs::path ResolveCaseInsensitive(const fs::path& dir, std::string_view name) {
    return DefaultEnv().ResolveCaseInsensitive(dir, name);
}
inline bool FileExists(const fs::path& path) { return DefaultEnv().FileExists(path); }

}  // namespace sb::store
