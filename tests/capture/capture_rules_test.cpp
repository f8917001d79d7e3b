/*
 * Checks the capture's title and filing rules: BuildAutoTitle over ViewerLines output,
 * ApplyTitleRules over flat triples, and FindFilingCategory and MatchCategoryRule over flat
 * seven-field blocks, one block per category. Rule tables are plain LineLists, so the helpers
 * Block and Join assemble them field by field. Each group also checks that a malformed rule or
 * block is skipped, and where possible reported, without ending the result.
 */
#include "capture/auto_title.h"
#include "capture/filing_rules.h"

#include <gtest/gtest.h>

using namespace sb::capture;
using sb::store::LineList;

TEST(AutoTitleTest, TrimmedLinesJoinedByDotsAndCutTo70) {
    // Each line is trimmed and followed by "..", and the CR of a CRLF end is dropped: "alpha" and
    // "  beta" become "alpha.." plus "beta..".
    EXPECT_EQ(BuildAutoTitle(ViewerLines("alpha\r\n  beta")), "alpha..beta..");
    EXPECT_EQ(BuildAutoTitle(ViewerLines(std::string(200, 'x'))), std::string(70, 'x'));
    // Empty input gives an empty title, not a lone "..".
    EXPECT_EQ(BuildAutoTitle(ViewerLines("")), "");
    // An empty middle line still adds its own "..", so four dots sit between a and b.
    EXPECT_EQ(BuildAutoTitle(ViewerLines("a\n\nb")), "a....b..");
    // Lines are added while the title is at most 100 characters long.
    const std::string line(60, 'y');
    // Trace: the first line gives 62 characters, still at most 100, so the second is added for
    // 124; that is over 100, so "zzz" is never added, and the cut leaves 70.
    EXPECT_EQ(BuildAutoTitle(ViewerLines(line + "\n" + line + "\n" + "zzz")).size(), 70u);
    // Seventy characters, not seventy bytes.
    std::string wide;
    // Each appended sequence is one three-byte UTF-8 character, so 80 of them cut to 70 characters
    // leave 210 bytes.
    for (int i = 0; i < 80; ++i) wide += "\xE2\x82\xAC";
    EXPECT_EQ(BuildAutoTitle({wide}).size(), 70u * 3);
}

TEST(TitleRulesTest, RulesChainAndTheLastThatAppliesDecides) {
    const LineList lines = ViewerLines("first\n  second  \nthird");
    const LineList rules = {
        "first..second..third..", "1", "",   // -> "second"
        "second", "-1", "Fixed",             // chained: -> "Fixed"
        "Fixed", "5", "",                    // line 5 does not exist: stays
        "nothing", "-1", "never",
    };
    auto r = ApplyTitleRules(BuildAutoTitle(lines), lines, rules);
    EXPECT_EQ(r.title, "Fixed");
    EXPECT_TRUE(r.damagedRules.empty());
    EXPECT_EQ(ApplyTitleRules("T", lines, {"T", "-1", ""}).title, "");  // "-1" with an empty title
    EXPECT_EQ(ApplyTitleRules("t", lines, {"T", "-1", "x"}).title, "t");  // case-sensitive
    EXPECT_EQ(ApplyTitleRules("T", lines, {"T", "-1", "x", "y"}).title, "x");  // a partial rule is ignored
}

TEST(TitleRulesTest, ADamagedLineNumberSkipsTheRuleAndIsReported) {
    auto r = ApplyTitleRules("T", {"a", "b"}, {"T", "one", "", "T", "1", ""});
    EXPECT_EQ(r.title, "b");
    ASSERT_EQ(r.damagedRules.size(), 1u);
}

namespace {
// A rule block: op1, key1, joiner, op2, key2, what1, what2.
LineList Block(const char* op1, const char* key1, const char* join = "-1", const char* op2 = "0",
               const char* key2 = "", const char* what1 = "0", const char* what2 = "0") {
    // With the defaults the joiner "-1" lets condition 1 decide alone, and both looks-at fields
    // "0" search the clip text.
    return {op1, key1, join, op2, key2, what1, what2};
}
LineList Join(std::initializer_list<LineList> blocks) {
    LineList out;
    // Blocks are concatenated in order, so block i describes category i.
    for (const auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}
}  // namespace

TEST(FilingRulesTest, FirstMatchingCategoryWins) {
    // The first two blocks both match because keywords compare regardless of case; the lower
    // index, 0, wins.
    const auto table = Join({Block("0", "invoice"), Block("0", "INVOICE"), Block("0", "other")});
    auto r = FindFilingCategory(table, 3, {"Your Invoice no. 5", "", ""});
    ASSERT_TRUE(r.category);
    EXPECT_EQ(*r.category, 0u);
    EXPECT_FALSE(FindFilingCategory(table, 3, {"nothing here", "", ""}).category);
}

TEST(FilingRulesTest, MatcherCases) {
    struct Case {
        const char* name;
        LineList block;
        std::string text, window, url;
        bool capturing;
        bool match;
    };
    // Operators: "0" contains, "1" not contains, "-1" rule off. Joiners: "0" and, "1" or, "2"
    // condition 1 and not condition 2. Looks-at: "1" source window, "2" source url, any other
    // number the text.
    const Case cases[] = {
        {"new category: empty keyword catches nothing", sb::store::NewCategoryBlock(), "anything", "", "", true, false},
        {"rule off whatever condition 2 says", Block("-1", "x", "1", "1", "zzz"), "x", "", "", true, false},
        {"capitals in the keyword match small letters", Block("0", "RECIPE"), "a recipe", "", "", true, true},
        {"unicode capitals", Block("0", "ÄRGER"), "kein ärger", "", "", true, true},
        {"not contains", Block("1", "secret"), "public", "", "", true, true},
        {"and", Block("0", "a", "0", "0", "b"), "a b", "", "", true, true},
        {"and, second fails", Block("0", "a", "0", "0", "c"), "a b", "", "", true, false},
        {"or", Block("0", "x", "1", "0", "b"), "a b", "", "", true, true},
        {"not: condition 1 and not condition 2", Block("0", "shop", "2", "0", "newsletter"), "shop order", "", "",
         true, true},
        {"not: condition 2 holds", Block("0", "shop", "2", "0", "newsletter"), "shop newsletter", "", "", true,
         false},
        {"not: condition 1 fails", Block("0", "shop", "2", "0", "newsletter"), "order", "", "", true, false},
        {"not never matches in a search", Block("0", "shop", "2", "0", "newsletter"), "shop order", "", "", false,
         false},
        {"unknown joiner", Block("0", "a", "7"), "a", "", "", true, false},
        {"source url contains: plain text clip has none", Block("0", "http", "-1", "0", "", "2"), "http text", "",
         "", true, false},
        {"source url not contains: always for plain text", Block("1", "http", "-1", "0", "", "2"), "x", "", "", true,
         true},
        {"source window any case", Block("0", "writer", "-1", "0", "", "1"), "x", "Notes - WRITER", "", true, true},
        {"non-number operator counts as contains", Block("abc", "a"), "a", "", "", true, true},
        {"other looks-at numbers mean the text", Block("0", "x", "-1", "0", "", "9"), "x", "", "", true, true},
    };
    for (const auto& c : cases) {
        // Each block alone forms a one-category table.
        auto r = FindFilingCategory(c.block, 1, {c.text, c.window, c.url});
        if (!c.capturing) {
            // Cases that are not capturing go straight to MatchCategoryRule with capturing false,
            // where the joiner "2" never matches.
            EXPECT_EQ(MatchCategoryRule(c.block, 0, c.text, c.text, false), c.match) << c.name;
            continue;
        }
        EXPECT_EQ(r.category.has_value(), c.match) << c.name;
    }
}

TEST(FilingRulesTest, DamagedOrShortTablesDoNotStopTheCapture) {
    // "text" where a looks-at number belongs marks block 0 damaged, unlike a non-number operator,
    // which counts as contains; block 0 is skipped, block 1 matches, and the result is category 1.
    auto damaged = Join({Block("0", "a", "-1", "0", "", "text", "0"), Block("0", "a")});
    auto r = FindFilingCategory(damaged, 2, {"a", "", ""});
    ASSERT_TRUE(r.category);
    EXPECT_EQ(*r.category, 1u);
    EXPECT_EQ(r.damagedBlocks.size(), 1u);
    // A count larger than the table finds nothing past its last block.
    EXPECT_FALSE(FindFilingCategory(Block("0", "a"), 3, {"b", "", ""}).category);  // fewer blocks than categories
    // A block with only two fields is too short and never matches.
    EXPECT_FALSE(MatchCategoryRule({"0", "a"}, 0, "a", "a", true));
}
