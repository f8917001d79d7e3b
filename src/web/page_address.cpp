#include "web/page_address.h"

#include "store/ascii_case.h"

#include <vector>

namespace sb::web {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }

// The length of "scheme:" at the start, or 0 when there is none.
std::size_t SchemeLength(std::string_view s) {
    // A scheme must begin with a letter, so "1x:" and ":x" give 0.
    if (s.empty() || !IsAlpha(s.front())) return 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return i + 1;
        if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

struct Parts {
    std::string_view origin;  // "scheme://authority"
    std::string_view path;    // from the first "/" after the authority, up to "?" or "#"
    std::string_view query;   // from "?" up to "#"
};

bool Split(std::string_view url, Parts& out) {
    const std::size_t scheme = SchemeLength(url);
    // Only addresses with "//" right after the scheme split; "mailto:x" does not.
    if (scheme == 0 || url.substr(scheme, 2) != "//") return false;
    // The authority ends at the first "/", "?" or "#". With none of these, the origin is the whole
    // address and the path and query stay empty.
    const std::size_t authorityEnd = url.find_first_of("/?#", scheme + 2);
    out.origin = url.substr(0, authorityEnd);
    if (authorityEnd == npos) return true;
    std::string_view rest = url.substr(authorityEnd);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t q = rest.find('?');
    out.path = rest.substr(0, q);
    if (q != npos) out.query = rest.substr(q);
    return true;
}

// "/a/./b/../c" -> "/a/c"; a path that climbs above the root stays at it.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    const bool absolute = !path.empty() && path.front() == '/';
    if (absolute) pos = 1;
    bool trailingSlash = false;
    // Using "<=" lets an empty last segment after a final "/" be pushed. That keeps the slash:
    // "/a/b/" gives "/a/b/".
    while (pos <= path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::string_view seg = path.substr(pos, slash == npos ? npos : slash - pos);
        const bool last = slash == npos;
        if (seg == ".") {
            // A "." or ".." as the last segment still leaves a trailing "/". For "/a/b/..", "b" is
            // popped and the result is "/a/".
            trailingSlash = last;
        } else if (seg == "..") {
            // A ".." at the root pops nothing, so "/../x" gives "/x".
            if (!out.empty()) out.pop_back();
            trailingSlash = last;
        } else {
            out.push_back(seg);
            trailingSlash = false;
        }
        if (last) break;
        pos = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0) result += '/';
        result += out[i];
    }
    if (trailingSlash && !result.empty() && result.back() != '/') result += '/';
    return result;
}

// The path with its query, dot steps resolved in the path only.
std::string PathAndRest(std::string_view ref) {
    // Only the part before "?" or "#" is resolved: "/a/../b?x=../y" gives "/b?x=../y".
    const std::size_t cut = ref.find_first_of("?#");
    return RemoveDotSegments(ref.substr(0, cut)) + std::string(cut == npos ? std::string_view() : ref.substr(cut));
}

}  // namespace

std::string PageBase(std::string_view pageUrl) {
    Parts p;
    std::string base(pageUrl);
    if (Split(pageUrl, p) && p.path.empty() && p.query.empty() && pageUrl.find('#') == npos) base += '/';
    return base;
}

std::string ResolveAddress(std::string_view base, std::string_view refIn) {
    // Tabs and line ends are removed anywhere in the reference, not only at its ends.
    std::string ref;
    for (char c : refIn)
        if (c != '\t' && c != '\n' && c != '\r') ref += c;
    const auto blank = [](char c) { return c == ' ' || c == '\f'; };
    while (!ref.empty() && blank(ref.front())) ref.erase(0, 1);
    while (!ref.empty() && blank(ref.back())) ref.pop_back();

    // An absolute reference is returned without resolving its dot steps.
    if (SchemeLength(ref) > 0) return ref;
    Parts b;
    if (!Split(base, b)) return {};
    const std::string_view scheme = base.substr(0, SchemeLength(base));
    if (ref.starts_with("//")) return std::string(scheme) + ref;
    if (ref.starts_with("/")) return std::string(b.origin) + PathAndRest(ref);
    const std::string basePath = b.path.empty() ? std::string("/") : std::string(b.path);
    // An empty reference gives the base without its fragment.
    if (ref.empty()) return std::string(b.origin) + basePath + std::string(b.query);
    if (ref.starts_with("?")) return std::string(b.origin) + basePath + ref;
    if (ref.starts_with("#")) return std::string(b.origin) + basePath + std::string(b.query) + ref;
    const std::string folder = basePath.substr(0, basePath.rfind('/') + 1);
    return std::string(b.origin) + PathAndRest(folder + ref);
}

bool IsCacheableAddress(std::string_view url) {
    const std::size_t scheme = SchemeLength(url);
    if (scheme == 0 || url.substr(scheme, 2) != "//") return false;
    const std::string name = store::AsciiLowered(std::string(url.substr(0, scheme)));
    return name == "http:" || name == "https:";
}

std::string DecodeAttributeAddress(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        bool decoded = false;
        // One pass, left to right, so a decoded "&" is never read again: "&amp;amp;" gives
        // "&amp;". Other entities pass through unchanged.
        for (std::string_view entity : {"&amp;", "&#38;", "&#x26;", "&#X26;"}) {
            if (value.substr(i, entity.size()) == entity) {
                out += '&';
                i += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) out += value[i++];
    }
    return out;
}

std::string AddressFileName(std::string_view url) {
    // Query and fragment are cut first, so a "/" inside them is never taken for a path step.
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = SchemeLength(url);
    if (scheme > 0 && url.substr(scheme, 2) == "//") {
        const std::size_t pathStart = url.find('/', scheme + 2);
        if (pathStart == npos) return {};
        url = url.substr(pathStart);
    }
    const std::size_t slash = url.rfind('/');
    return std::string(slash == npos ? url : url.substr(slash + 1));
}

std::string AddressEnding(std::string_view url) {
    const std::string name = AddressFileName(url);
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is not an ending, so ".htaccess" gives empty. Only the last dot counts:
    // "a.tar.gz" gives ".gz".
    if (dot == std::string::npos || dot == 0) return {};
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    // "a.b-c" gives empty, because "-" is not a letter or digit.
    if (ext.empty() || ext.size() > 8) return {};
    for (char c : ext)
        if (!IsAlnum(c)) return {};
    return name.substr(dot);
}

std::string EndingForContentType(std::string_view contentType) {
    // Parameters, surrounding blanks and case are dropped: "Text/HTML; charset=x" becomes
    // "text/html" and gives ".htm".
    std::string type(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
    type = store::AsciiLowered(std::move(type));
    static constexpr struct {
        const char* type;
        const char* ending;
    } kEndings[] = {
        {"image/png", ".png"},
        {"image/apng", ".png"},
        {"image/jpeg", ".jpg"},
        {"image/pjpeg", ".jpg"},
        {"image/gif", ".gif"},
        {"image/webp", ".webp"},
        {"image/avif", ".avif"},
        {"image/svg+xml", ".svg"},
        {"image/bmp", ".bmp"},
        {"image/x-icon", ".ico"},
        {"image/vnd.microsoft.icon", ".ico"},
        {"image/tiff", ".tif"},
        {"text/css", ".css"},
        {"text/javascript", ".js"},
        {"application/javascript", ".js"},
        {"application/x-javascript", ".js"},
        {"text/html", ".htm"},
        {"font/woff", ".woff"},
        {"font/woff2", ".woff2"},
        {"font/ttf", ".ttf"},
        {"font/otf", ".otf"},
        {"application/font-woff", ".woff"},
    };
    for (const auto& e : kEndings)
        if (type == e.type) return e.ending;
    return {};
}

}  // namespace sb::web
