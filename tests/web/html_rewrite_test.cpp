#include "web/html_rewrite.h"

#include "store/clip_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using sb::web::kCharsetLine;
using sb::web::RemoveInlineFrameSources;
using sb::web::RewriteHtmlForView;

// The inline-frame step written out directly, restarting from the start of
// the text on every pass, to check the fast version against.
std::string ReferenceFrames(std::string t) {
    auto del = [&t](std::size_t at, std::size_t count) {
        if (at < t.size()) t.erase(at, count);
    };
    for (;;) {
        std::size_t r = t.find("<IFRAME");
        if (r == std::string::npos) r = t.find("<iframe");
        if (r == std::string::npos) return t;
        const std::string tail = t.substr(r);
        std::size_t e = tail.find("</IFRAME>");
        if (e == std::string::npos) e = tail.find("</iframe>");
        const std::string element = tail.substr(0, e == std::string::npos ? 0 : e + 1);
        const std::size_t p = element.find("SRC=");
        const std::size_t q = element.find("src=");
        if (p != std::string::npos) del(r + p + 1, 5);
        if (q != std::string::npos) del(r + q + 1, 5);
        del(r + 1, 1);
    }
}

std::string View(std::string_view html, int kind = sb::store::ckHtml) { return RewriteHtmlForView(html, kind); }

TEST(HtmlRewriteTest, InlineFrames) {
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        // Lower case with a quoted source: "rc=", the quote and the first
        // character of the name go; tag name and closing tag stay.
        {R"(<iframe src="ads.htm"></iframe>)", R"(<iframe sds.htm"></iframe>)"},
        {R"(<IFRAME SRC="x.htm"></IFRAME>)", R"(<IFRAME S.htm"></IFRAME>)"},
        // Without a closing tag the element is empty: only the tag name
        // changes and comes back.
        {R"(<iframe src="a.htm">)", R"(<iframe src="a.htm">)"},
        // Both spellings of the attribute in one element: the second cut is
        // not moved for the first one.
        {R"(<IFRAME SRC="ab" src="cd"></IFRAME>)", R"(<IFRAME Sb" src="cIFRAME>)"},
        // Frames of a frameset become inline frames; the frameset tag gets
        // the "I" too, so it is ignored.
        {"<FRAMESET><FRAME SRC=\"a.htm\"></FRAMESET>", "<IFRAMESET><IFRAME SRC=\"a.htm\"></FRAMESET>"},
        {"<frameset><frame src=a></frameset>", "<iframeset><iframe src=a></frameset>"},
        // A closing tag of the other case still ends the element.
        {R"(<IFRAME SRC="abc"></iframe>)", R"(<IFRAME Sbc"></iframe>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(View(c.html), c.expected) << c.html;
}

TEST(HtmlRewriteTest, UpperCaseFramesGoFirst) {
    // The lower-case frame's element reaches the upper-case closing tag while
    // its own closing tag comes later; the order decides what is cut.
    const std::string html = R"(<iframe src="low"></iframe><IFRAME SRC="up"></IFRAME>)";
    EXPECT_EQ(RemoveInlineFrameSources(html), ReferenceFrames(html));
    EXPECT_EQ(View(html), R"(<iframe sow"></iframe><IFRAME Sp"></IFRAME>)");

    const std::string mixed = R"(<iframe src="1"><IFRAME SRC="2"></iframe></IFRAME>)";
    EXPECT_EQ(RemoveInlineFrameSources(mixed), ReferenceFrames(mixed));
}

TEST(HtmlRewriteTest, CharsetLine) {
    const std::string line(kCharsetLine);
    EXPECT_EQ(line, "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
    EXPECT_EQ(View("<HTML><HEAD><TITLE>t</TITLE></HEAD><HEAD>"),
              "<HTML><HEAD>" + line + "<TITLE>t</TITLE></HEAD><HEAD>");
    EXPECT_EQ(View("<html><head></head>"), "<html><head></head>");
    EXPECT_EQ(View("<HTML><HEAD></HEAD>", sb::store::ckRtfHtml), "<HTML><HEAD></HEAD>");
    EXPECT_EQ(View("<HTML><HEAD></HEAD>", sb::store::ckText), "<HTML><HEAD>" + line + "</HEAD>");
}

TEST(HtmlRewriteTest, ScriptHooksAreBlankedWithEqualLength) {
    const std::string html = "<body onload=\"go()\"><!-- masquage x -->self.location.href='y'</body>";
    const std::string out = View(html);
    EXPECT_EQ(out, "<body abcdef=\"go()\">" + std::string(13, ' ') + " x -->" + std::string(14, ' ') + "href='y'</body>");
    EXPECT_EQ(out.size(), html.size());
}

TEST(HtmlRewriteTest, SameOutputEveryTime) {
    const std::string html = R"(<HTML><HEAD></HEAD><iframe src="a"></iframe><FRAME SRC="b"></HTML>)";
    const std::string first = View(html);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(View(html), first);
}

TEST(HtmlRewriteTest, HostileInputs) {
    const std::string cases[] = {
        "",
        "<IFRAME",
        "text <IFRAME",
        "<iframe",
        "<IFRAME SRC=",                      // attribute at the very end, no closing tag
        "<IFRAME SRC=</IFRAME>",             // the cut runs into the closing tag
        "<IFRAME src=x SRC=</IFRAME>",       // second cut starts beyond the shortened text
        "<IFRAME SRC=<<IFRAMEIFRAME</IFRAME>",
        "<iframe SRC=<xxxxIFRAME</iframe>",  // a cut forms a new upper-case tag
        "<iframe src=x<iframe<iframe</iframe>",
        std::string("<IFRAME\0SRC=\0\0\0</IFRAME>", 25),
    };
    for (const std::string& html : cases) {
        EXPECT_EQ(RemoveInlineFrameSources(html), ReferenceFrames(html)) << html;
        EXPECT_NO_THROW(View(html));
    }
}

TEST(HtmlRewriteTest, MatchesDirectVersionOnRandomPages) {
    std::mt19937 rng(11);
    const std::string pieces[] = {"<IFRAME", "<iframe", "</IFRAME>", "</iframe>", "SRC=", "src=", "\"",
                                  "x",       "<",       "IFRAME",    "iframe",    "S",    "</",   "RC="};
    for (int round = 0; round < 4000; ++round) {
        std::string html;
        const int n = static_cast<int>(rng() % 16);
        for (int i = 0; i < n; ++i) html += pieces[rng() % std::size(pieces)];
        ASSERT_EQ(RemoveInlineFrameSources(html), ReferenceFrames(html)) << html;
    }
}

TEST(HtmlRewriteTest, LargePagesComplete) {
    // Many frames, each with a closing tag.
    std::string many;
    while (many.size() < 5'000'000) many += R"(<p>text</p><iframe src="f.htm">x</iframe><IFRAME SRC='g'></IFRAME>)";
    const std::string out = View(many);
    EXPECT_EQ(out.find(R"(src="f)"), std::string::npos);
    EXPECT_LT(out.size(), many.size());

    // Nested frames that all reach one far closing tag, with sources far away.
    std::string nested;
    for (int i = 0; i < 200'000; ++i) nested += "<iframe";
    for (int i = 0; i < 200'000; ++i) nested += " src=ab";
    nested += "</iframe>";
    const std::string flat = RemoveInlineFrameSources(nested);
    EXPECT_EQ(flat.find("src=ab"), std::string::npos);
    EXPECT_EQ(flat.find("<iframe"), std::string::npos);

    // No closing tags at all.
    std::string open;
    while (open.size() < 5'000'000) open += "<IFRAME SRC=1>";
    EXPECT_EQ(View(open), open);
}

}  // namespace
