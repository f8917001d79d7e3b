#pragma once
// The archive of a mail job: the regular files that a wildcard names in its
// one folder ("/data/page1/*.*"), each stored under its bare name. Symbolic
// links, folders and anything else are left out. Plain C++ over libzip.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sb::tool {

namespace fs = std::filesystem;

// True when `name` matches the wildcard pattern: "*" any run of characters,
// "?" one character, letters without regard to ASCII case. "*.*" matches
// every name, with or without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The files the wildcard names, in name order: the regular files of the
// pattern's folder whose names match. A path without wildcard characters
// names that one file.
std::vector<fs::path> FilesOfWildcard(const std::string& wildcard);

struct ZipResult {
    bool ok = false;
    std::string error;               // why no archive was made
    std::vector<std::string> names;  // entries written
};

// Replaces `archive` with a new ZIP archive of the files the wildcard names.
// `percent` gets 0..100 while the archive is written. No matching file: no
// archive, and an error that says so.
ZipResult ZipForSending(const std::string& wildcard, const fs::path& archive, const std::function<void(int)>& percent);

}  // namespace sb::tool
