#pragma once
// The copy of a clip's HTML that the viewer shows: inline frames lose their
// source, frames and framesets are neutralised, a few script hooks are
// blanked out, and a character-set line is added to the head.
#include <string>
#include <string_view>

namespace sb::web {

// The character-set line put right after the first "<HEAD>".
inline constexpr std::string_view kCharsetLine =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">";

// Step 1 alone: every "<IFRAME" (all upper-case ones first, then "<iframe")
// loses the five bytes after the "S" of its "SRC=" and of its "src=" (looked
// for up to its closing tag) and the "I"/"i" of its tag name.
std::string RemoveInlineFrameSources(std::string_view html);

// The whole rewrite of the HTML part of a clip of kind `clipKind`.
std::string RewriteHtmlForView(std::string_view htmlPart, int clipKind);

}  // namespace sb::web
