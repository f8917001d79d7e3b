#pragma once
// Per-user places outside the data folder for things that belong to one
// running program: the instance lock of a folder the user cannot write, and
// the command socket. Both are named after the data folder's real path, so
// every spelling of one folder (symbolic links, "..", a trailing slash)
// meets the same running program.
#include <filesystem>
#include <string>

namespace sb::platform {

// $XDG_RUNTIME_DIR when it is set and is a folder; else
// /tmp/scrapbinder-<uid>, made owner-only when missing. Empty when neither
// can be had (the /tmp folder exists but belongs to someone else or is open
// to others).
std::filesystem::path UserRuntimeDir();

// The folder's real path (symbolic links resolved; the path made absolute
// when it does not exist yet).
std::filesystem::path RealFolderPath(const std::filesystem::path& folder);

// A short name part that stands for the folder's real path: 16 hex digits
// of its FNV-1a hash.
std::string FolderKey(const std::filesystem::path& folder);

}  // namespace sb::platform
