// The tags of a page as the grab reads them.
#include "web/html_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb::web {
namespace {

// "name attr=value attr=value" for each tag.
std::vector<std::string> Tags(std::string_view page) {
    std::vector<std::string> out;
    ForEachTag(page, [&](const HtmlTag& tag) {
        std::string t(tag.name);
        for (const HtmlAttribute& a : tag.attributes) {
            t += " " + std::string(a.name) + "=" + std::string(page.substr(a.valueStart, a.valueEnd - a.valueStart));
            if (a.quote) t += a.quote;
        }
        EXPECT_EQ(page[tag.start], '<');
        out.push_back(t);
    });
    return out;
}

TEST(HtmlTagsTest, NamesValuesAndQuotes) {
    EXPECT_EQ(Tags("<IMG SRC=\"a b.png\" alt='it\"s' width=10 hidden><br/><p\nclass = x>"),
              (std::vector<std::string>{"IMG SRC=a b.png\" alt=it\"s' width=10 hidden=", "br", "p class=x"}));
    // Comments, end tags, declarations and the text of script and style are
    // no tags; a "<" before something else is text.
    EXPECT_EQ(Tags("<!DOCTYPE html><!-- <img src=\"no\"> --></p>a < b <script>x='<img src=\"no\">'</SCRIPT>"
                   "<style>/* <img> */</style><img src=\"yes\">"),
              (std::vector<std::string>{"script", "style", "img src=yes\""}));
    // Cut off at the end of the page.
    EXPECT_EQ(Tags("<img src=\"cut"), (std::vector<std::string>{"img src=cut\""}));
    EXPECT_EQ(Tags("<img src="), (std::vector<std::string>{"img src="}));
    EXPECT_EQ(Tags("<script>never closed <img src=\"no\">"), (std::vector<std::string>{"script"}));
}

TEST(HtmlTagsTest, LookUpWithoutRegardToCase) {
    ForEachTag("<LiNk HREF=\"s.css\" Rel=stylesheet>", [](const HtmlTag& tag) {
        EXPECT_TRUE(tag.Is("link"));
        ASSERT_NE(tag.Find("href"), nullptr);
        ASSERT_NE(tag.Find("rel"), nullptr);
        EXPECT_EQ(tag.Find("src"), nullptr);
    });
    EXPECT_EQ(FindNoCase("abc</HtMl>", "</html>"), 3u);
    EXPECT_EQ(FindNoCase("abc</HtMl>", "</html>", 4), std::string_view::npos);
    EXPECT_EQ(FindNoCase("</htm", "</html>"), std::string_view::npos);
}

}  // namespace
}  // namespace sb::web
