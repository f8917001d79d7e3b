/*
 * Turns a stored response head into a status and an ordered list of header pairs, and answers the
 * questions a cache reader asks of it. ParseHttpHead splits the text into lines at any NUL, CR or
 * LF, so either browser's separators work. It checks the status line and keeps every "name: value"
 * line in order. Header then searches that list ignoring ASCII case, and IsCompleteResponse uses
 * the status and Content-Length to decide whether a stored body can stand for the file.
 */
#include "web/cache/http_head.h"

#include "store/ascii_case.h"

#include <charconv>

namespace sb::web::cache {
namespace {

// Only spaces and tabs count as blanks; an all-blank string comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}


}  // namespace

std::optional<std::string_view> HttpHead::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (store::EqualsAsciiNoCase(key, name)) return std::string_view(value);
    return std::nullopt;
}

std::optional<HttpHead> ParseHttpHead(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // The `<=` lets the segment after the last separator be taken too.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(std::string_view("\0\r\n", 3), pos);
        if (end == std::string_view::npos) end = text.size();
        // A CR LF pair leaves an empty segment between its two bytes, which is dropped here. So
        // "HTTP/1.1 200 OK\r\nA: b" gives exactly two lines.
        if (end > pos) lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (lines.empty()) return std::nullopt;
    std::string_view status = lines.front();
    if (status.substr(0, 5) != "HTTP/") return std::nullopt;
    const std::size_t space = status.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // The three characters after the first space: "HTTP/1.1 200 OK" gives "200". A shorter
    // remainder gives fewer characters and is rejected below.
    std::string_view code = status.substr(space + 1, 3);
    HttpHead head;
    const auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), head.status);
    // The code must be exactly three digits; "HTTP/1.1 20" fails on its size, "HTTP/1.1 2x0" on
    // the parse.
    if (ec != std::errc() || ptr != code.data() + code.size() || code.size() != 3) return std::nullopt;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        // A line without a colon or with an empty name is skipped rather than failing the whole
        // head. Repeated names are all kept, in order.
        if (colon == std::string_view::npos || colon == 0) continue;
        head.headers.emplace_back(std::string(Trim(lines[i].substr(0, colon))),
                                  std::string(Trim(lines[i].substr(colon + 1))));
    }
    return head;
}

std::vector<std::string_view> SplitList(std::string_view value) {
    std::vector<std::string_view> items;
    std::size_t pos = 0;
    // The same `<=` walk as for the lines: "a, ,b," yields "a" and "b".
    while (pos <= value.size()) {
        std::size_t end = value.find(',', pos);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view item = Trim(value.substr(pos, end - pos));
        if (!item.empty()) items.push_back(item);
        pos = end + 1;
    }
    return items;
}

bool IsCompleteResponse(const HttpHead& head, std::size_t storedBodySize) {
    if (head.status != 200 && head.status != 203) return false;
    if (const auto length = head.Header("Content-Length")) {
        std::uint64_t n = 0;
        const auto [ptr, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
        // A Content-Length that does not parse as a whole unsigned number is ignored, and the
        // response counts as complete. Content-Length 1000 with 600 stored bytes gives false.
        if (ec == std::errc() && ptr == length->data() + length->size() && n != storedBodySize) return false;
    }
    return true;
}

}  // namespace sb::web::cache
