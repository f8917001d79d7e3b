/*
 * Converts raw clipboard HTML bytes to and from "HTML Format" data, and extracts the readable text
 * of HTML. ToUtf8 uses Detect to pick an encoding, passes UTF-16 through Utf16ToUtf8 and
 * AppendUtf8, and underlies HtmlBytesToUtf8 and SourceUrlFromBytes, which also goes through
 * FirstLine. BuildHtmlFormat either wraps the HTML or finds its fragment markers, then writes a
 * fixed-width header whose offsets count bytes from the start of the output. HtmlOfHtmlFormat
 * reads those offsets back through HeaderNumber. HtmlTextContent scans the HTML once into a buffer
 * of lines, and a second pass trims and squeezes those lines; no function keeps state between
 * calls.
 */
#include "platform/html_format.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace sb::platform {

namespace {

// Only the detected byte layout of the input; every result is returned as UTF-8.
enum class Encoding { Utf8, Utf16Le, Utf16Be };

// Firefox and some other programs hand over UTF-16, with or without a byte
// order mark; UTF-8 text never has a NUL among its first two bytes.
Encoding Detect(std::string_view b, std::size_t* skip) {
    *skip = 0;
    // Fewer than two bytes cannot hold a UTF-16 unit or a byte order mark, so they are taken as
    // UTF-8 with nothing skipped.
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
    // Without a mark, the position of the zero byte decides the byte order: "<\0" (an ASCII
    // character in little-endian) gives Utf16Le, and "\0<" gives Utf16Be.
    if (b0 != 0 && b1 == 0) return Encoding::Utf16Le;
    if (b0 == 0 && b1 != 0) return Encoding::Utf16Be;
    // A UTF-8 byte order mark EF BB BF is skipped but still yields Utf8; two equal non-zero bytes
    // or two NULs also end here as UTF-8.
    if (b.size() >= 3 && b0 == 0xEF && b1 == 0xBB && static_cast<unsigned char>(b[2]) == 0xBF) *skip = 3;
    return Encoding::Utf8;
}

// Encodes one code point in one to four bytes. For example, U+00E9 becomes 0xC3 0xA9, since 0xE9
// >> 6 = 3 gives 0xC3 and 0xE9 & 0x3F = 0x29 gives 0xA9.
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
        // The byte order only decides which byte of the pair is the high one; `i` always points at
        // the first byte of the unit.
        const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        return static_cast<std::uint32_t>(hi) << 8 | lo;
    };
    // A trailing odd byte is never read, because the loop needs both bytes of a unit.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (u == 0) break;
        // A high surrogate is joined only when a whole second unit follows (i + 3 < size). For
        // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
            const std::uint32_t next = unit(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                // Together with the loop's own += 2, this steps over both units of the pair.
                i += 2;
                continue;
            }
        }
        // A high surrogate without a low one, or a low surrogate on its own, ends up here and
        // becomes U+FFFD.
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
    // For UTF-8 the text ends at the first NUL byte; find gives npos when there is none, so substr
    // keeps the rest whole.
    return std::string(rest.substr(0, rest.find('\0')));
}

// The text up to its first control character (CR, LF, NUL, ...), trimmed.
std::string FirstLine(std::string_view s) {
    // The scan stops at the first byte below 0x20, so a tab also ends the line; bytes of 0x80 and
    // above (multi-byte UTF-8) are kept because the byte is cast to unsigned.
    std::size_t end = 0;
    while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x20) ++end;
    s = s.substr(0, end);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// "<html" in any case: a page that writes "<HTML>" is already a document.
bool HasHtmlTag(std::string_view html) {
    // OR-ing 0x20 lowers ASCII letters, so "<HtMl" matches; the bound i + 5 <= size keeps all five
    // reads inside the text.
    for (std::size_t i = 0; i + 5 <= html.size(); ++i)
        if (html[i] == '<' && (html[i + 1] | 0x20) == 'h' && (html[i + 2] | 0x20) == 't' &&
            (html[i + 3] | 0x20) == 'm' && (html[i + 4] | 0x20) == 'l')
            return true;
    return false;
}

// Zero-pads to at least ten digits. For example, 105 becomes "0000000105".
std::string Offset10(std::size_t n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010zu", n);
    return buf;
}

}  // namespace

std::string HtmlBytesToUtf8(std::string_view bytes) { return ToUtf8(bytes); }

std::string SourceUrlFromBytes(std::string_view bytes) { return FirstLine(ToUtf8(bytes)); }

std::string BuildHtmlFormat(std::string_view html, std::string_view sourceUrl) {
    // For HTML with no "<html" these markers are written around the input, and for HTML that has
    // one they are searched for.
    static constexpr std::string_view kStart = "<!--StartFragment-->";
    static constexpr std::string_view kEnd = "<!--EndFragment-->";

    // The reader stops at the first NUL; the offsets must describe what it sees.
    html = html.substr(0, html.find('\0'));
    // The address must stay on its one line whatever the clipboard held.
    const std::string url = FirstLine(sourceUrl);

    std::string body;
    std::size_t fragmentBegin = 0;
    std::size_t fragmentEnd = 0;
    // In the wrapped case, "<html><body>\r\n" is 14 bytes and kStart 20, so the fragment starts at
    // body byte 34; an 8-byte input such as "<b>x</b>" ends it at byte 42.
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
        // The end marker is searched for only after the start marker, so a stray end marker placed
        // earlier is ignored.
        const auto e = s == std::string::npos ? std::string::npos : body.find(kEnd, s + kStart.size());
        if (e != std::string::npos) {
            fragmentBegin = s + kStart.size();
            fragmentEnd = e;
        } else {
            // Without both markers, fragmentBegin stays 0 and the whole document counts as the
            // fragment.
            fragmentEnd = body.size();
        }
    }

    // Every offset has ten digits, so the header's length is known before
    // the numbers are.
    std::string tail;
    if (!url.empty()) tail = "SourceURL:" + url + "\r\n";
    // The fixed lines are 13 bytes plus 52 label bytes plus 40 digits, 105 in all. Without a
    // SourceURL, StartHTML is therefore 0000000105, and the wrapped fragment above starts at 105 +
    // 34 = 139.
    const std::size_t headerSize = std::string_view("Version:0.9\r\n").size() +
                                   std::string_view("StartHTML:\r\nEndHTML:\r\nStartFragment:\r\nEndFragment:\r\n").size() +
                                   4 * 10 + tail.size();
    std::string out;
    out.reserve(headerSize + body.size());
    out += "Version:0.9\r\n";
    // Each offset is relative to the start of `out`, so the header's own size is added to each
    // body position.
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
    // The first occurrence of `name` anywhere in the header is used, and the digits must follow
    // the colon directly.
    const std::size_t at = header.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + name.size();
    std::size_t value = 0;
    bool any = false;
    // Digits stop being read once the value reaches 2^40, so a long run of digits cannot keep
    // growing it.
    while (pos < header.size() && header[pos] >= '0' && header[pos] <= '9' && value < (std::size_t{1} << 40)) {
        value = value * 10 + static_cast<std::size_t>(header[pos++] - '0');
        any = true;
    }
    // A name followed by no digit counts as missing, not as zero.
    return any ? std::optional<std::size_t>(value) : std::nullopt;
}

}  // namespace

std::string HtmlOfHtmlFormat(std::string_view data) {
    // Only data that begins with exactly "Version:" is treated as having a header.
    if (data.substr(0, 8) != "Version:") return std::string(data);
    const std::size_t firstTag = data.find('<');
    // The header ends before the first '<', so numbers found later in the HTML itself are never
    // read as offsets.
    const std::string_view header = data.substr(0, firstTag == std::string_view::npos ? data.size() : firstTag);
    const auto start = HeaderNumber(header, "StartHTML:");
    const auto end = HeaderNumber(header, "EndHTML:");
    // Built data such as StartHTML 105 and EndHTML 105 + body size gives back exactly the body.
    if (start && end && *start <= *end && *end <= data.size()) return std::string(data.substr(*start, *end - *start));
    // This fallback is used when an offset is missing, reversed or beyond the data; it returns
    // everything from the first tag, or an empty string when there is no tag.
    return firstTag == std::string_view::npos ? std::string() : std::string(data.substr(firstTag));
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `prefix` must already be lower case, because only `s` is lowered before comparing.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

// This overload takes char32_t and is picked for the decoded entities below; the bytes it produces
// match the uint32_t version above.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character of the entity at the start of `s` ("&...;") and its length;
// nullopt for text that is no entity known here (it is kept as written).
std::optional<std::pair<char32_t, std::size_t>> Entity(std::string_view s) {
    const std::size_t semi = s.find(';');
    // The semicolon must come 2 to 10 bytes in, so the name holds 1 to 9 characters. For example,
    // "&amp;" has its semicolon at 4, giving name "amp" and a length of 5, while "&;" is rejected.
    if (semi == std::string_view::npos || semi < 2 || semi > 10) return std::nullopt;
    const std::string_view name = s.substr(1, semi - 1);
    if (name[0] == '#') {
        // "&#x41;" reads hex 41 and gives 'A' with length 6; "&#65;" gives the same character
        // through decimal.
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return std::nullopt;
        char32_t value = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && Lower(d) >= 'a' && Lower(d) <= 'f') v = Lower(d) - 'a' + 10;
            if (v < 0) return std::nullopt;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
            // Checking after each digit keeps the value from growing past the largest code point,
            // so a long digit run is rejected before it can overflow.
            if (value > 0x10FFFF) return std::nullopt;
        }
        // NUL and surrogates are no characters: the replacement character stands in.
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
        return std::pair{value, semi + 1};
    }
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", U'&'},  {"lt", U'<'},      {"gt", U'>'},      {"quot", U'"'},    {"apos", U'\''},
        {"nbsp", U' '}, {"copy", U'\u00A9'}, {"reg", U'\u00AE'}, {"hellip", U'\u2026'},
        {"mdash", U'\u2014'}, {"ndash", U'\u2013'}, {"lsquo", U'\u2018'}, {"rsquo", U'\u2019'},
        {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'}, {"euro", U'\u20AC'},
    };
    // Names are matched exactly and case-sensitively, so "&AMP;" is not decoded here and stays as
    // written.
    for (const auto& [n, c] : kNamed)
        if (n == name) return std::pair{c, semi + 1};
    return std::nullopt;
}

// Elements that stand on lines of their own.
bool IsBlockElement(std::string_view name) {
    // The names must be lower case, as HtmlTextContent lowers tag names before it asks.
    static constexpr std::string_view kBlocks[] = {
        "address", "article", "aside", "blockquote", "br", "dd", "div", "dl", "dt", "figcaption", "figure",
        "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main", "nav", "ol",
        "p", "pre", "section", "table", "td", "th", "tr", "ul",
    };
    for (const std::string_view b : kBlocks)
        if (b == name) return true;
    return false;
}

}  // namespace

std::string HtmlTextContent(std::string_view html) {
    std::string text;      // lines joined by "\n", each line's blanks collapsed
    bool pendingBlank = false;
    // A <br> always ends a line (two make an empty one); a block element
    // only starts a new line when its text is not on one already.
    auto breakLine = [&](bool always) {
        // A line break swallows any pending blank, so no space ever begins a line.
        pendingBlank = false;
        if (always || (!text.empty() && text.back() != '\n')) text.push_back('\n');
    };
    auto put = [&](std::string_view chars) {
        // A run of blanks becomes one space, and only between characters on the same line.
        if (pendingBlank && !text.empty() && text.back() != '\n') text.push_back(' ');
        pendingBlank = false;
        text.append(chars);
    };
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const std::string_view rest = html.substr(i);
            // An unclosed comment hides everything after it.
            if (rest.substr(0, 4) == "<!--") {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            // A ">" inside a quoted attribute value does not end the tag; an
            // apostrophe in an unquoted one starts no quote.
            std::size_t close = i + 1;
            for (char quote = 0; close < html.size(); ++close) {
                const char t = html[close];
                if (quote) {
                    if (t == quote) quote = 0;
                } else if ((t == '"' || t == '\'') && html[close - 1] == '=') {
                    quote = t;
                } else if (t == '>') {
                    break;
                }
            }
            // Stopping here drops the rest of the HTML, but keeps the text gathered so far.
            if (close >= html.size()) break;  // a cut-off tag shows nothing
            std::size_t n = i + 1;
            // An empty tag "<>" leaves close at i + 1, so the check n < close keeps the read at
            // html[n] inside the tag.
            const bool closing = n < close && html[n] == '/';
            if (closing) ++n;
            std::string name;
            while (n < close && !IsBlank(html[n]) && html[n] != '/' && html[n] != '>') name.push_back(Lower(html[n++]));
            i = close + 1;
            // Only opening tags start a skip; a stray "</script>" is treated like any other
            // unknown tag and ignored.
            if (!closing && (name == "script" || name == "style" || name == "head" || name == "title")) {
                // Their contents are not text on the page: skip to the closing tag.
                const std::string endTag = "</" + name;
                std::size_t at = i;
                while (at < html.size() && !StartsWithIgnoringCase(html.substr(at), endTag)) ++at;
                const std::size_t end = html.find('>', at);
                i = end == std::string_view::npos ? html.size() : end + 1;
                continue;
            }
            // Closing tags also break lines. For example, "<p>a</p><p>b</p>" builds "a\nb\n", and
            // "a<br><br>b" builds "a\n\nb" because a br always adds a newline.
            if (IsBlockElement(name)) breakLine(name == "br");
            continue;
        }
        if (IsBlank(c)) {
            pendingBlank = true;
            ++i;
            continue;
        }
        // An '&' that starts no known entity falls through and is copied as a plain character.
        if (c == '&') {
            if (const auto entity = Entity(html.substr(i))) {
                std::string ch;
                AppendUtf8(ch, entity->first);
                put(ch);
                i += entity->second;
                continue;
            }
        }
        // Other bytes, including each byte of a multi-byte UTF-8 character, are copied one by one
        // unchanged.
        put(std::string_view(&html[i], 1));
        ++i;
    }

    // Lines trimmed; no empty lines at the ends, at most one in a row.
    std::string out;
    bool emptyBefore = false;
    std::size_t start = 0;
    // The <= lets the last line be read even when the text does not end with '\n'; for empty text,
    // one empty line is read and nothing is written.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (line.empty()) {
            // Empty lines before the first kept line set nothing, trailing ones are never written,
            // and a run of them collapses into one flag, so "a\n\n\nb" becomes "a\n\nb".
            emptyBefore = !out.empty();
        } else {
            if (!out.empty()) out += emptyBefore ? "\n\n" : "\n";
            out.append(line);
            emptyBefore = false;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace sb::platform
