#pragma once
// Cutting desktop text (UTF-8) to a byte budget without splitting a character.
#include <string>
#include <string_view>

namespace sb::store {

// The longest prefix of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 sequence.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// The first `maxChars` characters (UTF-8 code points) of `text`.
std::string FirstChars(std::string_view text, std::size_t maxChars);

// Number of UTF-8 code points in `text` (stray bytes count one each).
std::size_t CharCount(std::string_view text);

// `text` without leading and trailing bytes of code 32 or less.
std::string TrimControl(std::string_view text);

}  // namespace sb::store
