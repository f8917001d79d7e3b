#pragma once
// Code points to and from UTF-8 and the Windows-1252 code page, for the RTF
// reader and writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sb::capture {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends `cp` as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the code point at `pos` and advances `pos` past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte.
char32_t NextUtf8(std::string_view text, std::size_t& pos);

// `text` with every malformed UTF-8 byte taken as a Windows-1252 character
// (legacy single-byte text comes out readable, valid UTF-8 stays as it is).
std::string RepairUtf8(std::string_view text);

// The character of byte `b` in Windows-1252 (the five unassigned bytes map to
// the C1 control of the same value, as Windows itself does).
char32_t Cp1252ToUnicode(std::uint8_t b);

// The Windows-1252 byte of `cp`, if it has one.
std::optional<std::uint8_t> UnicodeToCp1252(char32_t cp);

}  // namespace sb::capture
