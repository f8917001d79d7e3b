#pragma once
// Linux browsers put bare HTML on the clipboard; the capture expects the
// header-and-body shape of the "HTML Format" data. These pure functions turn
// the raw clipboard bytes into that shape.
#include <string>
#include <string_view>

namespace sb::platform {

// The clipboard's "text/html" bytes as UTF-8: a UTF-16 text (with a byte
// order mark, or little-endian without one, as some browsers offer it) is
// converted, a UTF-8 byte order mark dropped, and everything from the first
// NUL on left out.
std::string HtmlBytesToUtf8(std::string_view bytes);

// The page address from "chromium/x-source-url" (UTF-8) or
// "text/x-moz-url-priv" (UTF-16): the first line, without NULs, CR or LF, and
// without surrounding blanks.
std::string SourceUrlFromBytes(std::string_view bytes);

// The "HTML Format" data for `html` (UTF-8) from the page `sourceUrl` (empty
// when unknown): "Version:0.9" and the four byte offsets, then
// "SourceURL:<address>" when there is one, each line ended by CR LF, then
// the HTML. HTML without "<html" (in any case) is wrapped in a document with
// "<!--StartFragment-->" and "<!--EndFragment-->" around it.
std::string BuildHtmlFormat(std::string_view html, std::string_view sourceUrl);

// The HTML of "HTML Format" data, as another program takes it as
// "text/html": the bytes from StartHTML to EndHTML when the header names a
// range inside the data, else everything after the header's lines (data
// without a header is returned whole).
std::string HtmlOfHtmlFormat(std::string_view data);

// The text a reader sees in `html` (UTF-8): tags, comments and the contents
// of head, script and style left out, entities decoded, blanks collapsed,
// block elements and <br> on lines of their own, lines trimmed, no empty
// lines at either end and no two in a row. What an HTML-only copy stores as
// its text and takes its title from.
std::string HtmlTextContent(std::string_view html);

}  // namespace sb::platform
