#include "platform/html_format.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace sb::platform {

namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be };

// Firefox and some other programs hand over UTF-16, with or without a byte
// order mark; UTF-8 text never has a NUL among its first two bytes.
Encoding Detect(std::string_view b, std::size_t* skip) {
    *skip = 0;
    if (b.size() < 2) return Encoding::Utf8;
    const auto b0 = static_cast<unsigned char>(b[0]);
    const auto b1 = static_cast<unsigned char>(b[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
        *skip = 2;
        return Encoding::Utf16Le;
    }
    if (b0 == 0xFE && b1 == 0xFF) {
        *skip = 2;
        return Encoding::Utf16Be;
    }
    if (b0 != 0 && b1 == 0) return Encoding::Utf16Le;
    if (b0 == 0 && b1 != 0) return Encoding::Utf16Be;
    if (b.size() >= 3 && b0 == 0xEF && b1 == 0xBB && static_cast<unsigned char>(b[2]) == 0xBF) *skip = 3;
    return Encoding::Utf8;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 up to the first NUL unit; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
    std::string out;
    out.reserve(b.size() / 2);
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        return static_cast<std::uint32_t>(hi) << 8 | lo;
    };
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
            const std::uint32_t next = unit(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

std::string ToUtf8(std::string_view bytes) {
    std::size_t skip = 0;
    const Encoding e = Detect(bytes, &skip);
    const std::string_view rest = bytes.substr(skip);
    if (e != Encoding::Utf8) return Utf16ToUtf8(rest, e == Encoding::Utf16Be);
    return std::string(rest.substr(0, rest.find('\0')));
}

// The text up to its first control character (CR, LF, NUL, ...), trimmed.
std::string FirstLine(std::string_view s) {
    std::size_t end = 0;
    while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x20) ++end;
    s = s.substr(0, end);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// "<html" in any case: a page that writes "<HTML>" is already a document.
bool HasHtmlTag(std::string_view html) {
    for (std::size_t i = 0; i + 5 <= html.size(); ++i)
        if (html[i] == '<' && (html[i + 1] | 0x20) == 'h' && (html[i + 2] | 0x20) == 't' &&
            (html[i + 3] | 0x20) == 'm' && (html[i + 4] | 0x20) == 'l')
            return true;
    return false;
}

std::string Offset10(std::size_t n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010zu", n);
    return buf;
}

}  // namespace

std::string HtmlBytesToUtf8(std::string_view bytes) { return ToUtf8(bytes); }

std::string SourceUrlFromBytes(std::string_view bytes) { return FirstLine(ToUtf8(bytes)); }

std::string BuildHtmlFormat(std::string_view html, std::string_view sourceUrl) {
    static constexpr std::string_view kStart = "<!--StartFragment-->";
    static constexpr std::string_view kEnd = "<!--EndFragment-->";

    // The reader stops at the first NUL; the offsets must describe what it sees.
    html = html.substr(0, html.find('\0'));
    // The address must stay on its one line whatever the clipboard held.
    const std::string url = FirstLine(sourceUrl);

    std::string body;
    std::size_t fragmentBegin = 0;
    std::size_t fragmentEnd = 0;
    if (!HasHtmlTag(html)) {
        body = "<html><body>\r\n";
        body += kStart;
        fragmentBegin = body.size();
        body += html;
        fragmentEnd = body.size();
        body += kEnd;
        body += "\r\n</body>\r\n</html>";
    } else {
        body = std::string(html);
        const auto s = body.find(kStart);
        const auto e = s == std::string::npos ? std::string::npos : body.find(kEnd, s + kStart.size());
        if (e != std::string::npos) {
            fragmentBegin = s + kStart.size();
            fragmentEnd = e;
        } else {
            fragmentEnd = body.size();
        }
    }

    // Every offset has ten digits, so the header's length is known before
    // the numbers are.
    std::string tail;
    if (!url.empty()) tail = "SourceURL:" + url + "\r\n";
    const std::size_t headerSize = std::string_view("Version:0.9\r\n").size() +
                                   std::string_view("StartHTML:\r\nEndHTML:\r\nStartFragment:\r\nEndFragment:\r\n").size() +
                                   4 * 10 + tail.size();
    std::string out;
    out.reserve(headerSize + body.size());
    out += "Version:0.9\r\n";
    out += "StartHTML:" + Offset10(headerSize) + "\r\n";
    out += "EndHTML:" + Offset10(headerSize + body.size()) + "\r\n";
    out += "StartFragment:" + Offset10(headerSize + fragmentBegin) + "\r\n";
    out += "EndFragment:" + Offset10(headerSize + fragmentEnd) + "\r\n";
    out += tail;
    out += body;
    return out;
}

namespace {

// The decimal number after "<name>:" in the header, if there is one.
std::optional<std::size_t> HeaderNumber(std::string_view header, std::string_view name) {
    const std::size_t at = header.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + name.size();
    std::size_t value = 0;
    bool any = false;
    while (pos < header.size() && header[pos] >= '0' && header[pos] <= '9' && value < (std::size_t{1} << 40)) {
        value = value * 10 + static_cast<std::size_t>(header[pos++] - '0');
        any = true;
    }
    return any ? std::optional<std::size_t>(value) : std::nullopt;
}

}  // namespace

std::string HtmlOfHtmlFormat(std::string_view data) {
    if (data.substr(0, 8) != "Version:") return std::string(data);
    const std::size_t firstTag = data.find('<');
    const std::string_view header = data.substr(0, firstTag == std::string_view::npos ? data.size() : firstTag);
    const auto start = HeaderNumber(header, "StartHTML:");
    const auto end = HeaderNumber(header, "EndHTML:");
    if (start && end && *start <= *end && *end <= data.size()) return std::string(data.substr(*start, *end - *start));
    return firstTag == std::string_view::npos ? std::string() : std::string(data.substr(firstTag));
}

}  // namespace sb::platform
