#pragma once
// Plain text files of one entry per line (the rule files).
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

using LineList = std::vector<std::string>;

// Splits on CR LF, lone CR and lone LF. An empty line is an entry; a final
// line ending does not start another entry; empty text has no entries.
LineList SplitLines(std::string_view text);

// Every entry followed by CR LF, the last one included.
std::string JoinLines(const LineList& lines);

// Rule files and the tree hold a few kilobytes; one far larger is damaged
// (and reading it whole could take all the memory there is).
inline constexpr std::uint64_t kMaxLineListBytes = 16u << 20;

// The file's entries, or nullopt when it cannot be opened. The file name is
// matched without regard to case. A file larger than kMaxLineListBytes is
// not read: it gives no entries (the defaults) and, through `damaged`, a
// message naming it; the file itself is left as it is.
std::optional<LineList> LoadLineList(Env& env, const fs::path& path, Status* damaged = nullptr);
std::optional<LineList> LoadLineList(const fs::path& path);  // through DefaultEnv()

// Replaces the file whole through a temporary file and an atomic rename
// (durable on success; on failure the old file is as it was).
Status SaveLineList(Env& env, const fs::path& path, const LineList& lines);
Status SaveLineList(const fs::path& path, const LineList& lines);  // through DefaultEnv()

}  // namespace sb::store
