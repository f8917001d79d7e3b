/*
 * Tests that ReplaceAll, which edits a string in place, gives the same result as a slow reference
 * rule. The rule replaces the first match and searches again from the start, so a replacement can
 * join with neighbouring text to form a new match. When the replacement itself holds the search
 * text, it instead makes a single left-to-right pass. The tests cover fixed cases, random texts
 * from a fixed seed, and large inputs where repeated rewriting must still end quickly.
 */
#include "web/replace_all.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using sb::web::ReplaceAll;

// The rule written the slow way: replace the first occurrence and search
// again from the start; a replacement holding the search text goes through
// once, left to right.
std::string Reference(std::string text, const std::string& search, const std::string& replacement) {
    // An empty search text is returned unchanged, because find("") matches at every position and
    // the loops below would never end.
    if (search.empty()) return text;
    // Restarting from the start would loop forever when the replacement contains the search text,
    // so this case copies the text once left to right: with "aaa", "a" -> "aa" it gives "aaaaaa".
    if (replacement.find(search) != std::string::npos) {
        std::string out;
        std::size_t pos = 0;
        for (std::size_t hit = text.find(search); hit != std::string::npos; hit = text.find(search, pos)) {
            out += text.substr(pos, hit - pos) + replacement;
            pos = hit + search.size();
        }
        return out + text.substr(pos);
    }
    // Each search starts again at position 0, so "aab" with "ab" -> "b" becomes "ab" (hit at 1)
    // and then "b" (hit at 0).
    for (std::size_t hit = text.find(search); hit != std::string::npos; hit = text.find(search))
        text.replace(hit, search.size(), replacement);
    return text;
}

// Wraps the in-place ReplaceAll so that a case can compare results by value.
std::string Replaced(std::string text, std::string_view search, std::string_view replacement) {
    ReplaceAll(text, search, replacement);
    return text;
}

struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
};

TEST(ReplaceAllTest, Cases) {
    const Case cases[] = {
        {"a &amp;amp; b", "&amp;", "&", "a & b"},
        {"&amp;amp;amp;", "&amp;", "&", "&"},
        {"x:y:z", ":", "", "xyz"},
        {"nothing here", "zz", "y", "nothing here"},
        {"abc", "", "X", "abc"},
        {"", "a", "b", ""},
        {"aaa", "a", "aa", "aaaaaa"},      // replacement holds the search text: one pass
        {"a-a", "a", "<a>", "<a>-<a>"},
        {"<FRAME src", "<FRAME", "<IFRAME", "<IFRAME src"},
        {"aab", "ab", "b", "b"},           // "aab" -> "ab" -> "b"
        {"xaabby", "ab", "", "xy"},        // deletion joins "a" and "b" again
        {"self.location.x", "self.location.", "              ", "              x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replaced(c.text, c.search, c.replacement), c.expected)
            << c.text << " / " << c.search << " -> " << c.replacement;
}

TEST(ReplaceAllTest, MatchesRestartingFromTheStartOnRandomTexts) {
    // The fixed seed makes every run build the same 3000 texts, each made of 0 to 11 pieces.
    std::mt19937 rng(7);
    const std::string pieces[] = {"a", "b", "ab", "ba", "aab", "c"};
    const std::pair<std::string, std::string> rules[] = {
        {"ab", ""}, {"ab", "a"}, {"ab", "b"}, {"aab", "ab"}, {"ab", "ba"}, {"ab", "bca"}, {"aa", "a"},
        {"ab", "abab"}, {"abc", "c"}, {"a", "bb"}, {"b", "ab"}, {"aab", "b"},
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        const auto& [search, replacement] = rules[rng() % std::size(rules)];
        EXPECT_EQ(Replaced(text, search, replacement), Reference(text, search, replacement))
            << text << " / " << search << " -> " << replacement;
    }
}

// Only the length is checked here, because the cap decides how far the swapping gets; swapping
// letters never changes the size.
TEST(ReplaceAllTest, ReformingRewritesOnLargeTextsEnd) {
    // "ab" -> "ba" would take about n*n/4 swaps; the cap stops it.
    std::string text(200000, 'a');
    text += std::string(200000, 'b');
    ReplaceAll(text, "ab", "ba");
    EXPECT_EQ(text.size(), 400000u);

    // "ab" -> "bba" doubles the "b"s for every "a" they pass.
    std::string growing = std::string(64, 'a') + "b";
    // Without an end, each of the 64 "a"s would double the "b"s it passes, giving about 2^64
    // characters; the bound only asks that the rewriting stops long before that.
    ReplaceAll(growing, "ab", "bba");
    EXPECT_LT(growing.size(), 100000u);

    std::string entities;
    for (int i = 0; i < 100000; ++i) entities += "&amp;amp;amp;x";
    // Each "&amp;amp;amp;x" must still collapse fully to "&x" across 100000 copies, so the cap
    // must not cut short rewriting that shrinks the text.
    ReplaceAll(entities, "&amp;", "&");
    EXPECT_EQ(entities, [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "&x";
        return s;
    }());
}

}  // namespace
