// The "HTML Format" shape built from a browser's bare HTML must cut, with the
// store's own cutter, into exactly the address and the HTML.
#include "platform/html_format.h"
#include "store/clip_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sb::platform {
namespace {

using namespace std::string_literals;

// The wrapping a bare fragment is expected to get: the expected HTML of a fragment case is
// kWrapHead + fragment + kWrapTail, with these CR LF pairs as part of the bytes.
const std::string kWrapHead = "<html><body>\r\n<!--StartFragment-->";
const std::string kWrapTail = "<!--EndFragment-->\r\n</body>\r\n</html>";

// Reads the number after "key:" from the next ten characters; stoul stops at the first non-digit,
// so "StartHTML:0000000105\r\n" gives 105.
std::size_t HeaderNumber(const std::string& data, const std::string& key) {
    const auto p = data.find(key + ":");
    EXPECT_NE(p, std::string::npos) << key;
    return std::stoul(data.substr(p + key.size() + 1, 10));
}

// One shape to build: the input HTML and address, the address the cutter must recover, and the
// exact bytes expected in the StartHTML..EndHTML and StartFragment..EndFragment ranges.
struct Case {
    const char* name;
    std::string html;
    std::string url;
    std::string expectedUrl;
    std::string expectedHtml;      // the HTML after the header
    std::string expectedFragment;  // between StartFragment and EndFragment
};

// A case prints as its name, so the test list (and CTest) stays readable.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BuildHtmlFormatTest : public testing::TestWithParam<Case> {};

TEST_P(BuildHtmlFormatTest, CutsBackIntoAddressAndHtml) {
    const Case& c = GetParam();
    // Built first, then taken apart two ways: by the store's cutter and by the header's own
    // offsets.
    const std::string data = BuildHtmlFormat(c.html, c.url);

    const store::HtmlCut cut = store::CutHtmlFormat(data);
    EXPECT_EQ(cut.sourceUrl, c.expectedUrl);
    // With an address the block starts at the CR that ends its line; without
    // one, at "<html".
    EXPECT_EQ(cut.htmlBlock, (c.expectedUrl.empty() ? ""s : "\r\n"s) + c.expectedHtml);
    // A SourceURL line is written only when there is an address; an empty url leaves no such
    // header line at all.
    EXPECT_EQ(data.find("SourceURL") != std::string::npos, !c.expectedUrl.empty());

    // The header numbers are byte positions into data itself, so substr can check each range
    // directly.
    const std::size_t startHtml = HeaderNumber(data, "StartHTML");
    const std::size_t endHtml = HeaderNumber(data, "EndHTML");
    const std::size_t startFragment = HeaderNumber(data, "StartFragment");
    const std::size_t endFragment = HeaderNumber(data, "EndFragment");
    // EndHTML must reach the last byte: nothing may follow the HTML.
    EXPECT_EQ(endHtml, data.size());
    EXPECT_EQ(data.substr(startHtml, endHtml - startHtml), c.expectedHtml);
    EXPECT_EQ(data.substr(startFragment, endFragment - startFragment), c.expectedFragment);
    // rfind from position 0 only checks whether data starts with the version line.
    EXPECT_EQ(data.rfind("Version:0.9\r\n", 0), 0u);
}

// Fields go in order: name, html, url, expectedUrl, expectedHtml, expectedFragment. A bare
// fragment gets wrapped; a document with its own markers is kept as is, and its fragment is what
// lies between them; a document without markers is kept as is, and all of it counts as the
// fragment. The "s" literal keeps the NUL, so HtmlWithNul shows that building stops at it. The
// last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuildHtmlFormatTest,
    testing::Values(
        Case{"FragmentWithAddress", "<b>bold</b> text", "https://example.org/page", "https://example.org/page",
             kWrapHead + "<b>bold</b> text" + kWrapTail, "<b>bold</b> text"},
        Case{"FragmentWithoutAddress", "<i>x</i>", "", "", kWrapHead + "<i>x</i>" + kWrapTail, "<i>x</i>"},
        Case{"DocumentWithMarkers",
             "<html><body><!--StartFragment--><p>a</p><!--EndFragment--></body></html>", "http://h/",
             "http://h/", "<html><body><!--StartFragment--><p>a</p><!--EndFragment--></body></html>", "<p>a</p>"},
        Case{"DocumentWithoutMarkers", "<html><p>a</p></html>", "", "", "<html><p>a</p></html>",
             "<html><p>a</p></html>"},
        // A line break in the address must not make a header line of its own.
        Case{"AddressWithLineBreak", "<p>b</p>", "http://a/\r\nStartHTML:1", "http://a/",
             kWrapHead + "<p>b</p>" + kWrapTail, "<p>b</p>"},
        Case{"EmptyHtml", "", "http://a/", "http://a/", kWrapHead + kWrapTail, ""},
        Case{"HtmlWithNul", "<p>c</p>\0junk"s, "", "", kWrapHead + "<p>c</p>" + kWrapTail, "<p>c</p>"},
        Case{"Utf8Address", "<p>d</p>", "https://example.org/\xC3\xA4", "https://example.org/\xC3\xA4",
             kWrapHead + "<p>d</p>" + kWrapTail, "<p>d</p>"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

std::string Utf16Le(std::u16string_view s, bool bom) {
    std::string out = bom ? "\xFF\xFE"s : ""s;
    for (const char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The big-endian form, high byte first and always led by FE FF; no unmarked big-endian input is
// tested.
std::string Utf16Be(std::u16string_view s) {
    std::string out = "\xFE\xFF"s;
    for (const char16_t c : s) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

// The same text must come out as the same UTF-8 from marked and unmarked little-endian UTF-16,
// marked big-endian UTF-16, UTF-8 with the EF BB BF mark, and plain UTF-8.
TEST(HtmlBytesToUtf8Test, DecodesEveryEncodingBrowsersUse) {
    // "<b>ä€😀</b>" with a character outside the basic plane.
    const std::u16string html = u"<b>\u00E4\u20AC\U0001F600</b>";
    const std::string utf8 = "<b>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80</b>";
    EXPECT_EQ(HtmlBytesToUtf8(Utf16Le(html, true)), utf8);
    EXPECT_EQ(HtmlBytesToUtf8(Utf16Le(html, false)), utf8);
    EXPECT_EQ(HtmlBytesToUtf8(Utf16Be(html)), utf8);
    EXPECT_EQ(HtmlBytesToUtf8("\xEF\xBB\xBF" + utf8), utf8);
    EXPECT_EQ(HtmlBytesToUtf8(utf8), utf8);
    // Decoding ends at the first NUL, in UTF-8 as well as in UTF-16.
    EXPECT_EQ(HtmlBytesToUtf8(utf8 + "\0tail"s), utf8);
    EXPECT_EQ(HtmlBytesToUtf8(Utf16Le(u"<p>x</p>\0more"s, false)), "<p>x</p>");
    // Empty input gives empty output.
    EXPECT_EQ(HtmlBytesToUtf8(""), "");
    // A lone surrogate does not end up as invalid UTF-8.
    EXPECT_EQ(HtmlBytesToUtf8(Utf16Le(u"a\xD800z", true)), "a\xEF\xBF\xBDz");
}

TEST(SourceUrlFromBytesTest, TakesTheFirstLineOfEitherBrowsersFormat) {
    // Firefox: UTF-16, the address, a line feed, the page title.
    EXPECT_EQ(SourceUrlFromBytes(Utf16Le(u"https://mozilla.org/a?b=c\nTitle", false)), "https://mozilla.org/a?b=c");
    // Chromium: UTF-8, sometimes NUL-terminated.
    EXPECT_EQ(SourceUrlFromBytes("https://chromium.org/x\0"s), "https://chromium.org/x");
    // Leading blanks are trimmed, and CR LF ends the line just as a lone LF does.
    EXPECT_EQ(SourceUrlFromBytes("  http://a/\r\nsecond"), "http://a/");
    EXPECT_EQ(SourceUrlFromBytes(""), "");
}

// What goes back on the clipboard as "text/html" for stored "HTML Format" data.
TEST(HtmlOfHtmlFormatTest, TakesTheHtmlRangeOrWhatFollowsTheHeader) {
    // A whole document with its own markers, so the range that BuildHtmlFormat marks as the HTML
    // must be exactly this page.
    const std::string page = "<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>";
    struct Case {
        const char* name;
        std::string data;
        std::string html;
    };
    // In "offsets past the end" the data is 63 bytes, so EndHTML 9999 cannot be used and the HTML
    // is what follows the header lines. In "header only" nothing follows them, so the result is
    // empty. Data without a header comes back whole.
    const Case cases[] = {
        {"built here", BuildHtmlFormat(page, "https://a.example/"), page},
        {"bare HTML", "<p>plain</p>", "<p>plain</p>"},
        {"offsets past the end", "Version:0.9\r\nStartHTML:0000000050\r\nEndHTML:0000009999\r\n<p>y</p>", "<p>y</p>"},
        {"header only", "Version:0.9\r\nStartHTML:x\r\n", ""},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT, so the trace is what names the failing case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlOfHtmlFormat(c.data), c.html);
    }
}

TEST(HtmlTextContentTest, ShowsTheTextAReaderSees) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    // A '>' inside a quoted attribute does not end the tag, but the apostrophe in the unquoted
    // class=don't opens no quote. Unknown or unended entities stay as written, &#0; becomes
    // U+FFFD, and runs of blanks become one space with the ends trimmed. Block ends and <br>
    // become line breaks, with at most one empty line kept. Head, script, style and comments give
    // no text, a tag cut off at the end is dropped, and a lone &nbsp; leaves nothing.
    const Case cases[] = {
        {"inline tags and attributes", "<b>bold</b> and <a href=\"x>y\" title='a>b'>link</a><i class=don't>!</i>",
         "bold and link!"},
        {"named and numeric entities", "Fish &amp; chips &lt;3 &#233;t&#xE9; &quot;q&quot;", "Fish & chips <3 \u00e9t\u00e9 \"q\""},
        {"unknown or unended entity kept", "a &bogus; b & c &amp", "a &bogus; b & c &amp"},
        {"numeric NUL is no character", "x&#0;y", "x\ufffdy"},
        {"blanks collapsed, lines trimmed", "  one \r\n\t two  ", "one two"},
        {"blocks and breaks", "<p>first</p><p>second<br>third</p><ul><li>a</li><li>b</li></ul>",
         "first\nsecond\nthird\na\nb"},
        {"two breaks leave one empty line", "a<br><br><br><br>b", "a\n\nb"},
        {"head, script, style and comments left out",
         "<html><HEAD><title>T</title><style>p{}</style></HEAD><body><!--StartFragment-->"
         "<script>var a = '<p>';</script>shown<!--EndFragment--></body></html>",
         "shown"},
        {"cut-off tag", "text<b class=", "text"},
        {"no text at all", "<img src=\"a.png\"><br>&nbsp;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlTextContent(c.html), c.text);
    }
}

}  // namespace
}  // namespace sb::platform
