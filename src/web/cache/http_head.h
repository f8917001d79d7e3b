#pragma once
// The status line and header lines of a stored response, as both browsers
// keep them (Chromium separates lines with NUL, Firefox with CR LF).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::web::cache {

struct HttpHead {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name (compared without regard to ASCII case),
    // its value without surrounding blanks.
    std::optional<std::string_view> Header(std::string_view name) const;
};

// Lines split at NUL, CR and LF; the first must be "HTTP/x[.y] <status> ...".
// Nothing when there is no such status line.
std::optional<HttpHead> ParseHttpHead(std::string_view text);

// The comma-separated items of a header value, blanks trimmed, empty items
// dropped.
std::vector<std::string_view> SplitList(std::string_view value);

// Whether a stored response with this head can stand for the URL's file: a
// full answer (200 or 203, not a partial or a redirect) whose
// Content-Length, when given, equals the stored body's size (a smaller body
// was cut off while it was written).
bool IsCompleteResponse(const HttpHead& head, std::size_t storedBodySize);

}  // namespace sb::web::cache
