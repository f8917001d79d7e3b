#pragma once
// The text replacement used throughout the web code.
#include <string>
#include <string_view>

namespace sb::web {

// While `search` occurs in `text`, its first occurrence is replaced by
// `replacement` and the search starts again from the beginning, so a
// replacement that forms a new occurrence with the text around it is
// replaced too ("&amp;amp;" with "&amp;" -> "&" gives "&"). An empty search
// text changes nothing. When the replacement itself contains the search
// text, every occurrence is replaced once, in one pass from left to right,
// the search going on after the inserted text.
//
// Rewrites that keep re-forming occurrences without shrinking the text (for
// example "ab" -> "ba", which sorts the text one swap at a time) are capped
// at a number of replacements proportional to the text's length; past that
// the rest of the text is left as it is.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

}  // namespace sb::web
