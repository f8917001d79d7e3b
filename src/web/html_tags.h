#pragma once
// The start tags of a page and their attributes, found in one pass the way
// a browser's parser finds them: tag and attribute names without regard to
// ASCII case, values double-quoted, single-quoted or bare, comments and the
// text of script and style elements skipped.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace sb::web {

struct HtmlAttribute {
    std::string_view name;       // as written
    std::size_t valueStart = 0;  // the value's bytes in the page (inside its quotes)
    std::size_t valueEnd = 0;
    char quote = 0;  // '"', '\'' or 0 for a bare value or none
};

struct HtmlTag {
    std::size_t start = 0;  // the "<"
    std::size_t end = 0;    // one past the ">" (the end of the page when it has none)
    std::string_view name;  // as written
    std::vector<HtmlAttribute> attributes;

    // Whether the tag's name is `lowerName` in any case.
    bool Is(std::string_view lowerName) const;
    // The first attribute of that name (any case), or nullptr.
    const HtmlAttribute* Find(std::string_view lowerName) const;
};

// Calls `visit` for every start tag of `page`, in order.
void ForEachTag(std::string_view page, const std::function<void(const HtmlTag&)>& visit);

// The first position at or after `from` where `lowerNeedle` (lower case)
// occurs in `text` in any case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, std::size_t from = 0);

}  // namespace sb::web
