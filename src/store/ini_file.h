#pragma once
// Windows-style INI files: "[Section]" lines open sections, each key is a
// line "Key=Value". Section and key names match without regard to ASCII case.
// A missing file, section or key, or a non-number where a number is wanted,
// gives the caller's default. Every write replaces the file atomically
// (durable on success) and keeps every other line as it was.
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

// An option file holds a few kilobytes; one far larger is damaged and is
// not read (reading it whole would hold the start-up and its memory).
inline constexpr std::uint64_t kMaxIniFileBytes = 16u << 20;

class IniFile {
public:
    IniFile(Env& env, fs::path path);
    explicit IniFile(fs::path path);  // through DefaultEnv()

    // Re-reads the file (done by the constructor too). A missing or unreadable
    // file reads as empty, and so does one larger than kMaxIniFileBytes,
    // which damaged() then reports.
    void Reload();
    // Ok, or why the file was not read because it is far too large. Writes
    // to such a file are refused with the same message: it is left as it is.
    const Status& damaged() const { return damaged_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    // Read as an integer; any value other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    Status WriteString(std::string_view section, std::string_view key, std::string_view value);
    Status WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    Status WriteBool(std::string_view section, std::string_view key, bool value);

    const fs::path& path() const { return path_; }

private:
    const std::string* Find(std::string_view section, std::string_view key) const;

    Env* env_;
    fs::path path_;
    std::vector<std::string> lines_;
    Status damaged_;
    mutable std::string scratch_;
};

// The file's text, for readers of a section of their own; nullopt when it
// cannot be read or is larger than kMaxIniFileBytes (see IniFile::damaged).
std::optional<std::string> ReadIniText(Env& env, const fs::path& path);

// Interprets an INI value as a Windows profile integer: leading blanks and an
// optional sign, then decimal digits; nullopt when no digit follows.
std::optional<std::int32_t> ParseProfileInteger(std::string_view value);

}  // namespace sb::store
