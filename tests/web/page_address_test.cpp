// The addresses a copied page refers to: made absolute as a browser makes
// them, and the ending a grabbed file gets from its address or its
// Content-Type.
#include "web/page_address.h"

#include <gtest/gtest.h>

namespace sb::web {
namespace {

// Each case gives a base, a reference as written in a page, and the expected result. Dot segments
// collapse but never above the host, and "//" keeps the base's scheme. An empty reference drops
// the fragment, outer spaces are trimmed and inner tabs removed, and a missing or unusable base
// gives "" unless the reference is already absolute.
TEST(PageAddressTest, RelativeAddressesAreResolvedAsABrowserDoes) {
    const struct {
        const char* base;
        const char* ref;
        const char* out;
    } cases[] = {
        {"http://h/a/b/page.html", "pics/red.png", "http://h/a/b/pics/red.png"},
        {"http://h/a/b/page.html", "../up.png", "http://h/a/up.png"},
        {"http://h/a/b/page.html", "../../../../top.png", "http://h/top.png"},
        {"http://h/a/b/page.html", "./x/./y.png", "http://h/a/b/x/y.png"},
        {"http://h/a/b/page.html", "/root.png", "http://h/root.png"},
        {"http://h/a/b/page.html", "//cdn.example/i.png", "http://cdn.example/i.png"},
        {"https://h/a/page.html?q=1", "//cdn.example/i.png", "https://cdn.example/i.png"},
        {"http://h/a/page.html?q=1", "?id=42", "http://h/a/page.html?id=42"},
        {"http://h/a/page.html?q=1", "x.png?a=../b", "http://h/a/x.png?a=../b"},
        {"http://h/a/page.html?q=1#f", "", "http://h/a/page.html?q=1"},
        {"http://h:8080", "small.png", "http://h:8080/small.png"},  // Firefox's address: the origin alone
        {"http://h/a/", "  b.png \n", "http://h/a/b.png"},
        {"http://h/a/", "b\t.png", "http://h/a/b.png"},
        {"http://h/a/", "HTTPS://Other/X.PNG", "HTTPS://Other/X.PNG"},
        {"http://h/a/", "data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
        {"", "b.png", ""},
        {"not an address", "b.png", ""},
        {"", "http://h/abs.png", "http://h/abs.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveAddress(c.base, c.ref), c.out) << c.base << " + " << c.ref;
}

// An address that is only an origin gains "/"; one with a path or a query is kept as it is.
TEST(PageAddressTest, PageBaseGivesAnOriginItsPath) {
    EXPECT_EQ(PageBase("http://127.0.0.1:18777"), "http://127.0.0.1:18777/");
    EXPECT_EQ(PageBase("http://h/a/page.html"), "http://h/a/page.html");
    EXPECT_EQ(PageBase("http://h?x"), "http://h?x");
    EXPECT_EQ(PageBase(""), "");
}

// Only http and https followed by "//" count, in any letter case. Other schemes, "http:" without
// slashes, relative addresses and "" are not looked up.
TEST(PageAddressTest, OnlyWebAddressesAreLookedUp) {
    for (const char* yes : {"http://h/x", "HTTPS://h/x"}) EXPECT_TRUE(IsCacheableAddress(yes)) << yes;
    for (const char* no : {"data:image/png;base64,AA", "file:///etc/passwd", "blob:http://h/1", "javascript:x",
                           "ftp://h/x", "http:x", "x.png", ""})
        EXPECT_FALSE(IsCacheableAddress(no)) << no;
}

// Each of &amp;, &#38; and &#x26; becomes "&" once, so "&amp;amp;" ends as "&amp;" rather than
// being decoded twice.
TEST(PageAddressTest, AttributeEntitiesForTheAmpersandAreDecoded) {
    EXPECT_EQ(DecodeAttributeAddress("/getimg?id=42&amp;size=s&#38;a=1&#x26;b=2&amp;amp;"),
              "/getimg?id=42&size=s&a=1&b=2&amp;");
}

// The ending comes from the last path segment only, with its case kept. Query and fragment are
// ignored. A segment with no dot, a trailing dot, only a leading dot, an overlong ending or an
// escape gives none.
TEST(PageAddressTest, TheEndingComesFromTheAddressPath) {
    const struct {
        const char* url;
        const char* ending;
    } cases[] = {
        {"http://h/p/photo.jpg?w=800", ".jpg"},
        {"http://h/p/photo.JPEG#x", ".JPEG"},
        {"http://h/getimg?id=42&size=s.png", ""},  // the query is not the path
        {"http://h/a.b/noending", ""},
        {"http://h/file.", ""},
        {"http://h/.hidden", ""},
        {"http://h/x.averylongending", ""},
        {"http://h/x.p%6eg", ""},
        {"http://h.example", ""},
        {"rel/pic.webp", ".webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressEnding(c.url), c.ending) << c.url;
    EXPECT_EQ(AddressFileName("http://h/a/b.css?v=2#x"), "b.css");
    EXPECT_EQ(AddressFileName("http://h.example"), "");
}

// Types match without regard to case or surrounding spaces, and parameters after ";" are dropped.
// Unknown or malformed types give no ending.
TEST(PageAddressTest, TheEndingOfAContentType) {
    const struct {
        const char* type;
        const char* ending;
    } cases[] = {
        {"image/png", ".png"},
        {"Image/JPEG; charset=binary", ".jpg"},
        {" image/webp ", ".webp"},
        {"image/gif", ".gif"},
        {"image/svg+xml", ".svg"},
        {"image/avif", ".avif"},
        {"image/x-icon", ".ico"},
        {"text/css;charset=utf-8", ".css"},
        {"text/javascript", ".js"},
        {"font/woff2", ".woff2"},
        {"application/octet-stream", ""},
        {"image/", ""},
        {"", ""},
        {"image/png/../../x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EndingForContentType(c.type), c.ending) << c.type;
}

}  // namespace
}  // namespace sb::web
