/*
 * Finds each start tag of a page in one forward scan, builds an HtmlTag whose name and attribute
 * names are views into the page and whose values are byte ranges of it, and hands it to the
 * visitor. The same HtmlTag object is reused for every tag and its attributes are cleared each
 * time, so a visitor must copy whatever it keeps. Comments, end tags and declarations are stepped
 * over. FindNoCase lets the scan jump past the text of raw-text elements to their closing tag in
 * any case.
 */
#include "web/html_tags.h"

#include "store/ascii_case.h"

namespace sb::web {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool HtmlTag::Is(std::string_view lowerName) const { return store::EqualsAsciiNoCase(name, lowerName); }

const HtmlAttribute* HtmlTag::Find(std::string_view lowerName) const {
    for (const HtmlAttribute& a : attributes)
        if (store::EqualsAsciiNoCase(a.name, lowerName)) return &a;
    return nullptr;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    // An empty needle matches at `from` itself, as long as `from` is not past the end.
    if (needle.empty()) return from <= text.size() ? from : npos;
    const char first = needle.front();
    // Only a lower-case ASCII first letter has an upper-case twin. For any other byte, `upper`
    // stays npos and only one spelling is searched.
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    // Each byte is looked at a bounded number of times: the next place of
    // either spelling of the first letter is kept until it is passed.
    std::size_t lower = text.find(first, from);
    std::size_t upper = firstUpper == first ? npos : text.find(firstUpper, from);
    while (true) {
        // npos is the largest value, so this picks the nearer of the two candidates. For "xAbab"
        // and "ab", lower is 3 and upper is 1, so 1 is tried and matches.
        const std::size_t at = lower < upper ? lower : upper;
        // Candidates only move forward, so once one leaves too little room, no later one can fit.
        if (at == npos || at + needle.size() > text.size()) return npos;
        if (store::EqualsAsciiNoCase(text.substr(at, needle.size()), needle)) return at;
        if (at == lower)
            lower = text.find(first, at + 1);
        else
            upper = text.find(firstUpper, at + 1);
    }
}

void ForEachTag(std::string_view page, const std::function<void(const HtmlTag&)>& visit) {
    const std::size_t n = page.size();
    std::size_t pos = 0;
    HtmlTag tag;
    while ((pos = page.find('<', pos)) != npos) {
        // A comment is skipped through its "-->". If it is never closed, the rest of the page is
        // skipped.
        if (page.substr(pos, 4) == "<!--") {
            const std::size_t close = page.find("-->", pos + 4);
            pos = close == npos ? n : close + 3;
            continue;
        }
        // A start tag needs an ASCII letter right after the "<".
        if (pos + 1 >= n || !IsAlpha(page[pos + 1])) {
            // An end tag, a declaration or a lone "<": nothing the grab reads.
            if (pos + 1 < n && (page[pos + 1] == '/' || page[pos + 1] == '!' || page[pos + 1] == '?')) {
                const std::size_t close = page.find('>', pos + 1);
                pos = close == npos ? n : close + 1;
            } else {
                // A lone "<" is stepped over by one byte, so a tag starting just after it is still
                // found.
                ++pos;
            }
            continue;
        }
        tag.start = pos;
        tag.attributes.clear();
        // The name runs up to the first space, "/" or ">". For "<br/>" the name is "br".
        std::size_t i = pos + 1;
        while (i < n && !IsSpace(page[i]) && page[i] != '/' && page[i] != '>') ++i;
        tag.name = page.substr(pos + 1, i - pos - 1);
        // Spaces and "/" only separate attributes here. The loop ends at ">" or at the end of the
        // page.
        while (i < n && page[i] != '>') {
            if (IsSpace(page[i]) || page[i] == '/') {
                ++i;
                continue;
            }
            HtmlAttribute a;
            const std::size_t nameStart = i;
            ++i;  // a name may begin with "=" but holds none after that
            while (i < n && !IsSpace(page[i]) && page[i] != '/' && page[i] != '>' && page[i] != '=') ++i;
            a.name = page.substr(nameStart, i - nameStart);
            // `j` only looks ahead. Without an "=", `i` stays at the end of the name, so "a b"
            // gives two attributes without values.
            std::size_t j = i;
            while (j < n && IsSpace(page[j])) ++j;
            if (j < n && page[j] == '=') {
                ++j;
                while (j < n && IsSpace(page[j])) ++j;
                if (j < n && (page[j] == '"' || page[j] == '\'')) {
                    a.quote = page[j];
                    // An unclosed quote makes the value and the tag run to the end of the page.
                    const std::size_t close = page.find(a.quote, j + 1);
                    a.valueStart = j + 1;
                    a.valueEnd = close == npos ? n : close;
                    i = close == npos ? n : close + 1;
                } else {
                    a.valueStart = j;
                    while (j < n && !IsSpace(page[j]) && page[j] != '>') ++j;
                    a.valueEnd = j;
                    i = j;
                }
            } else {
                // An attribute without a value gets an empty range at the end of its name.
                a.valueStart = a.valueEnd = i;
            }
            tag.attributes.push_back(a);
        }
        tag.end = i < n ? i + 1 : n;
        visit(tag);
        pos = tag.end;
        // The text of these elements is not markup.
        for (std::string_view raw : {"script", "style", "textarea", "title", "xmp"}) {
            if (!tag.Is(raw)) continue;
            const std::string closeTag = "</" + std::string(raw);
            // The search starts after the opening tag. Without "</script" (any case), the rest of
            // the page is not scanned.
            const std::size_t close = FindNoCase(page, closeTag, pos);
            pos = close == npos ? n : close;
            break;
        }
    }
}

}  // namespace sb::web
