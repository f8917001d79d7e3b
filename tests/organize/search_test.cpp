// The search rule, the search scan over index files and the filter box's
// matching.
#include "capture/filing_rules.h"
#include "organize/clip_filter.h"
#include "organize/clip_text_reader.h"
#include "organize/search_rule.h"
#include "organize/search_scan.h"
#include "organize_fixture.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

using namespace sb::organize;
using namespace sb::store;
using sb::test::ClipFolder;

namespace fs = std::filesystem;

// The search's compiled rule must mean what the capture's matcher means
// outside a capture, for every joiner and test.
TEST(SearchRuleTest, AgreesWithTheFilingMatcherOutsideACapture) {
    const std::vector<LineList> rules = {
        {"0", "", "-1", "0", "", "0", "0"},  // the dialog's preset: finds nothing
        {"0", "Mail", "-1", "0", "", "0", "0"},    {"1", "mail", "-1", "0", "", "0", "0"},  // Not Contains
        {"0", "mail", "0", "0", "shop", "0", "0"},                                          // And
        {"0", "mail", "1", "1", "shop", "0", "0"},                                          // Or, Not Contains
        {"0", "mail", "2", "0", "news", "0", "0"},                                          // Not: never in a search
        {"-1", "mail", "-1", "0", "", "0", "0"},                                            // rule off
        {"0", "ÄRGER", "-1", "0", "", "0", "0"},                                            // Unicode case
        {"0", "mail", "7", "0", "x", "0", "0"},                                             // unknown joiner
        {"x", "mail", "-1", "0", "", "0", "0"},  // a damaged number counts as 0
        {"1", "", "-1", "0", "", "0", "0"},      // Not Contains nothing: everything
    };
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Mail from the shop", "SHOP"}, {"mail news", "news"}, {"nothing", ""}, {"großer ärger", "x"}, {"", ""}};
    for (std::size_t k = 0; k < rules.size(); ++k) {
        const SearchRule rule(rules[k]);
        for (const auto& [a, b] : texts)
            EXPECT_EQ(rule.Matches(a, b), sb::capture::MatchCategoryRule(rules[k], 0, a, b, false))
                << "rule " << k << " on \"" << a << "\", \"" << b << "\"";
    }
    EXPECT_FALSE(SearchRule(LineList{"0", "a"}).canMatch());
}

// The in-place ASCII matching must agree with lower-casing the whole text:
// needles at block edges and at the very end, letters in either case,
// non-letters first, and texts whose non-ASCII letters lower-case to ASCII
// (the Kelvin sign becomes "k").
TEST(SearchRuleTest, FoldedMatchingAgreesWithLowerCasingTheText) {
    const std::string pad(15, '-');
    const std::vector<std::string> texts = {
        "", "N", "xNEEDLx", pad + "NeEdLe", pad + pad + "x-needlE", pad + "needl", "@needle@", "needle" + pad + pad,
        "\xE2\x84\xAA" "ey", pad + "K\xC3\xA9y", "\xC3\x84RGER " + pad + "Needle", "[1]" + pad, "a\nb"};
    const std::vector<std::string> needles = {"needle", "n", "e", "@need", "key", "k\xC3\xA9y", "\xC3\xA4rger",
                                              "[1]", "\n", "-x-", "needle" + pad + pad + "x"};
    std::string scratch;
    std::string lowered;
    for (const std::string& text : texts)
        for (const std::string& raw : needles) {
            const std::string needle = sb::capture::LowerForMatching(raw);
            LowerInto(text, lowered);
            EXPECT_EQ(OccursFolded(needle, text, scratch), Occurs(needle, lowered))
                << "\"" << needle << "\" in \"" << text << "\"";
        }
}

namespace {

// A repeatable stream of random texts over a small alphabet, for matchers
// checked against a plain find.
class RandomTexts {
public:
    RandomTexts(std::uint32_t seed, std::string_view alphabet) : seed_(seed), alphabet_(alphabet) {}
    std::uint32_t next() { return seed_ = seed_ * 1664525u + 1013904223u; }
    std::string text(std::size_t size) {
        std::string s;
        for (std::size_t i = 0; i < size; ++i) s += alphabet_[(next() >> 9) % alphabet_.size()];
        return s;
    }
    // A text of under `maxText` bytes and a needle: in round `round` % 3 == 0
    // a piece of the text itself (up to `maxPiece` bytes), so that hits are
    // common, else up to `maxNeedle` random bytes.
    std::pair<std::string, std::string> textAndNeedle(int round, std::size_t maxText, std::size_t maxNeedle,
                                                      std::size_t maxPiece) {
        std::string haystack = text((next() >> 8) % maxText);
        std::string needle = text(1 + (next() >> 8) % maxNeedle);
        if (round % 3 == 0 && !haystack.empty()) {
            const std::size_t at = (next() >> 8) % haystack.size();
            needle = haystack.substr(at, 1 + (next() >> 8) % maxPiece);
        }
        return {haystack, needle};
    }

private:
    std::uint32_t seed_;
    std::string_view alphabet_;
};

}  // namespace

// The in-place matcher takes thirty-two or sixteen starts at a time: needles
// that cross or end at block edges, in either case, must agree with a find
// in the lower-cased text.
TEST(SearchRuleTest, OccursAsciiFoldedAgreesWithAFindInTheLoweredText) {
    RandomTexts random(7, "aAbB\n@[");
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    };
    for (int round = 0; round < 30000; ++round) {
        auto [text, needle] = random.textAndNeedle(round, 100, 6, 40);
        needle = lower(needle);
        ASSERT_EQ(OccursAsciiFolded(needle, text), lower(text).find(needle) != std::string::npos)
            << "\"" << needle << "\" in \"" << text << "\"";
    }
}

// The filter box's one pass over a stored text finds its end and says
// whether it is ASCII, sixteen bytes at a time: a NUL or a high byte at
// every place around the block edges must give what two plain scans give.
TEST(SearchRuleTest, AsciiUpToNulAgreesWithAPlainScan) {
    for (std::size_t size = 0; size <= 40; ++size)
        for (std::size_t nul = 0; nul <= size; ++nul)
            for (std::size_t high = 0; high <= size; ++high) {
                std::string block(size, 'a');
                if (nul < size) block[nul] = '\0';
                if (high < size && high != nul) block[high] = '\xC3';
                const std::string_view text = std::string_view(block).substr(0, block.find('\0'));
                bool ascii = false;
                EXPECT_EQ(AsciiUpToNul(block, ascii), text.size()) << size << " " << nul << " " << high;
                EXPECT_EQ(ascii, IsAscii(text)) << size << " " << nul << " " << high;
            }
}

namespace {

struct SearchFolder : ClipFolder {
    fs::path history = HistoryIndexPath(folder.path());
    fs::path work = folder / "data" / "Workclip.inx";

    SearchFolder() {
        Add(history, Clip("unfiled", "a needle here", -2));
        ClipRecord filed = Clip("filed", "another needle", 0);
        Add(history, filed);
        Add(work, filed);
        Add(history, Clip("picture", "", -1, ckBitmap));
        ClipRecord gone = Clip("deleted", "needle too", -2);
        Add(history, gone);
        EXPECT_TRUE(MarkDeleted(history, 3));
        Add(history, Clip("rich", "{\\rtf1\\ansi Rich {\\b NEEDLE} text\\par}", -2, ckRtf));
        ClipRecord window = Clip("window", "plain", -2);
        window.SourceWindow = "Needle Browser";
        Add(history, window);
    }

    std::vector<std::string> Found(const LineList& rule, std::vector<SearchSource> sources, std::int64_t step = 1000) {
        SearchScan scan(DefaultEnv(), folder / kBufferFile, std::move(sources), SearchRule(rule));
        while (!scan.Step(step)) {
        }
        EXPECT_EQ(scan.scanned(), scan.total());
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < scan.results().size(); i += kClipRecordSize)
            titles.push_back(ClipRecord::Decode(std::string_view(scan.results()).substr(i, kClipRecordSize)).Title);
        return titles;
    }
};

const LineList kNeedleInText{"0", "needle", "-1", "0", "", "0", "0"};

}  // namespace

// The buffer is read in place as far as it reached at the first read; a
// clip appended after that, and a block running past the end, still read as
// through plain reads.
TEST(ClipTextReaderTest, BlocksAppendedAfterTheFirstReadAndPastTheEnd) {
    sb::test::TempFolder folder;
    const fs::path buffer = folder.path() / "clipsave.buf";
    Env& env = DefaultEnv();
    const std::string first = MakeContentBlock("first clip");
    ASSERT_TRUE(env.ReplaceFileAtomically(buffer, first));
    ClipTextReader reader(env, buffer);
    EXPECT_EQ(reader.Text(ckText, 0, static_cast<std::int64_t>(first.size())), "first clip");
    const std::string second = MakeContentBlock("second clip");
    ASSERT_TRUE(env.AppendBytes(buffer, second));
    const auto end = static_cast<std::int64_t>(first.size() + second.size());
    EXPECT_EQ(reader.Text(ckText, static_cast<std::int64_t>(first.size()), end), "second clip");
    EXPECT_EQ(reader.Text(ckText, 6, end + 100), "clip");
    EXPECT_EQ(reader.Text(ckText, end + 1, end + 10), "");
}

TEST(SearchScanTest, AllCategoriesFindAFiledClipOnceFromItsCategory) {
    SearchFolder f;
    EXPECT_EQ(f.Found(kNeedleInText, AllCategorySources(f.data, {"Work", "../bad"}, {"Work"})),
              (std::vector<std::string>{"unfiled", "rich", "filed"}));
    // Once its category is deleted (its line reads "Deleted"), the history's
    // copy is the clip's only one and is searched.
    EXPECT_EQ(f.Found(kNeedleInText, AllCategorySources(f.data, {"../bad"}, {"Deleted"})),
              (std::vector<std::string>{"unfiled", "filed", "rich"}));
}

TEST(SearchScanTest, TheSelectedHistoryTestsFiledAndPictureClipsToo) {
    SearchFolder f;
    EXPECT_EQ(f.Found(kNeedleInText, {{f.history, false}}), (std::vector<std::string>{"unfiled", "filed", "rich"}));
    // Not Contains: the picture (no text) matches, the deleted slot never does.
    EXPECT_EQ(f.Found({"1", "needle", "-1", "0", "", "0", "0"}, {{f.history, false}}),
              (std::vector<std::string>{"picture", "window"}));
    // Condition 2 on the source window, joined by Or; one record a step.
    EXPECT_EQ(f.Found({"0", "zzz", "1", "0", "needle b", "0", "1"}, {{f.history, false}}, 1),
              (std::vector<std::string>{"window"}));
    EXPECT_TRUE(f.Found({"0", "", "-1", "0", "", "0", "0"}, {{f.history, false}}).empty());
}

TEST(SearchScanTest, StoppedEarlyKeepsWhatWasFoundAndResultsReplaceTheOldOnes) {
    SearchFolder f;
    SearchScan scan(DefaultEnv(), f.folder / kBufferFile, {{f.history, false}}, SearchRule(kNeedleInText));
    EXPECT_FALSE(scan.Step(2));
    EXPECT_EQ(scan.matches(), 2);
    ASSERT_TRUE(SaveSearchResults(f.data, scan.results()));
    EXPECT_EQ(f.Titles(SearchIndexPath(f.folder.path())), (std::vector<std::string>{"unfiled", "filed"}));
    // A missing file is no error: there is nothing in it.
    SearchScan missing(DefaultEnv(), f.folder / kBufferFile, {{f.folder / "data" / "Noneclip.inx", false}},
                       SearchRule(kNeedleInText));
    EXPECT_TRUE(missing.Step(10));
    EXPECT_EQ(missing.total(), 0);
}

TEST(ClipFilterTest, TitleOrTextWithoutRegardToCaseNarrowingAndWidening) {
    ClipFolder f;
    const fs::path history = HistoryIndexPath(f.folder.path());
    f.Add(history, f.Clip("Shopping LIST", "milk", -2));
    f.Add(history, f.Clip("note", "Großer ÄRGER im Büro", -2));
    f.Add(history, f.Clip("rich", "{\\rtf1 Quarterly {\\i Report}\\par}", -2, ckRtf));
    f.Add(history, f.Clip("Image0", "", -1, ckBitmap));
    f.Add(history, f.Clip("agenda", "Quarterly MEETING at Noon", -2));
    // Rows newest first, as the list shows them. The texts lower-cased into
    // the filter, and read by the filter itself (plain ASCII texts then
    // stay in the mapped buffer and are matched there): the same rows.
    ClipFilter copied;
    copied.Reset(FilterTexts(DefaultEnv(), f.folder / kBufferFile, history, {4, 3, 2, 1, 0}));
    ClipFilter read;
    read.Read({&DefaultEnv(), f.folder / kBufferFile, history}, {4, 3, 2, 1, 0});
    using Shown = std::vector<char>;
    const std::vector<std::pair<const char*, Shown>> cases = {
        {"", {1, 1, 1, 1, 1}},
        {"ärger", {0, 0, 0, 1, 0}},
        {"REP", {0, 0, 1, 0, 0}},
        {"REPORT", {0, 0, 1, 0, 0}},
        {"i", {1, 1, 1, 1, 1}},  // widening again
        {"list", {0, 0, 0, 0, 1}},
        {"meeting a", {1, 0, 0, 0, 0}},
        {"noon", {1, 0, 0, 0, 0}},
        {"n\u00D3on", {0, 0, 0, 0, 0}},  // a letter beyond ASCII is not in an ASCII text
        {"mil\u212A", {0, 0, 0, 0, 1}},  // the Kelvin sign lower-cases to an ASCII k
        {"xyz", {0, 0, 0, 0, 0}},
        // A pasted line end: the title's end, then the text's start.
        {"\n", {1, 1, 1, 1, 1}},
        {"AGENDA\nquarterly m", {1, 0, 0, 0, 0}},
        {"list\nmilk", {0, 0, 0, 0, 1}},
        {"list\nmilk\n", {0, 0, 0, 0, 0}},
        {"agenda\nnoon", {0, 0, 0, 0, 0}},
        {"note\ngro\u00DF", {0, 0, 0, 1, 0}},
    };
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(copied.Apply(typed), shown) << typed;
        EXPECT_EQ(read.Apply(typed), shown) << typed;
    }
}

// The filter keeps the texts it read when rows are added (a capture), moved
// (a sort) or renamed, and reads only those rows: the flags must be what a
// fresh read of the list gives.
TEST(ClipFilterTest, RowsAddedMovedOrRenamedFilterAsAFreshRead) {
    ClipFolder f;
    const fs::path history = HistoryIndexPath(f.folder.path());
    f.Add(history, f.Clip("Shopping LIST", "milk", -2));
    f.Add(history, f.Clip("note", "Großer ÄRGER im Büro", -2));
    f.Add(history, f.Clip("rich", "{\\rtf1 Quarterly {\\i Report}\\par}", -2, ckRtf));
    const ClipFilter::Source source{&DefaultEnv(), f.folder / kBufferFile, history};
    auto fresh = [&](const std::vector<std::int64_t>& rows, const char* typed) {
        ClipFilter filter;
        filter.Read(source, rows);
        return filter.Apply(typed);
    };
    using Shown = std::vector<char>;
    ClipFilter filter;
    filter.Read(source, {2, 1, 0});
    EXPECT_EQ(filter.Apply("r"), (Shown{1, 1, 0}));
    EXPECT_EQ(filter.Apply("re"), (Shown{1, 0, 0}));

    // Captured while "re" is typed: a new top row, read alone.
    f.Add(history, f.Clip("more milk", "fresh cream", -2));
    filter.InsertRows(source, 0, {3});
    EXPECT_EQ(filter.Apply("re"), fresh({3, 2, 1, 0}, "re"));
    EXPECT_EQ(filter.Apply("re"), (Shown{1, 1, 0, 0}));

    // Sorted: the flags move with their rows; a list of other rows is refused.
    ASSERT_TRUE(filter.Reorder({0, 1, 2, 3}));
    EXPECT_EQ(filter.shown(), (Shown{0, 0, 1, 1}));
    EXPECT_EQ(filter.Apply("milk"), fresh({0, 1, 2, 3}, "milk"));
    EXPECT_FALSE(filter.Reorder({0, 1, 2}));
    EXPECT_FALSE(filter.Reorder({0, 1, 2, 2}));
    EXPECT_FALSE(filter.Reorder({0, 1, 2, 7}));
    EXPECT_EQ(filter.Apply("milk"), (Shown{1, 0, 0, 1}));

    // Renamed: that row's title is read again.
    ClipRecord renamed = *ReadRecord(history, 1);
    renamed.Title = "Milk shake";
    ASSERT_TRUE(RewriteRecord(history, 1, renamed));
    filter.ReadRow(source, 1);
    EXPECT_EQ(filter.Apply("milk"), fresh({0, 1, 2, 3}, "milk"));
    EXPECT_EQ(filter.Apply("milk"), (Shown{1, 1, 0, 1}));
}

// The exact matcher the filter runs on every row at each keystroke: it takes
// sixteen starts at a time, so needles that cross or end at block edges and
// near misses of their first and last bytes must agree with a plain find.
TEST(SearchRuleTest, OccursAgreesWithAPlainFind) {
    RandomTexts random(99, "aab\n\xC3");
    auto next = [&] { return random.next(); };
    for (int round = 0; round < 20000; ++round) {
        const auto [haystack, needle] = random.textAndNeedle(round, 70, 8, 20);
        ASSERT_EQ(Occurs(needle, haystack), haystack.find(needle) != std::string::npos)
            << "\"" << needle << "\" in \"" << haystack << "\"";
    }
    // The ASCII lower-casing, sixteen bytes at a time, at every length and
    // at the letters' edges.
    std::string lowered;
    for (std::size_t size = 0; size < 40; ++size) {
        std::string text, expected;
        for (std::size_t i = 0; i < size; ++i) {
            const char c = "@AZ[`az{mM\x7f\t"[(next() >> 9) % 12];
            text += c;
            expected += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        LowerInto(text, lowered);
        ASSERT_EQ(lowered, expected) << text;
    }
    EXPECT_FALSE(Occurs("", "abc"));
    EXPECT_FALSE(Occurs("abcd", "abc"));
    EXPECT_TRUE(Occurs(std::string(40, 'x') + "y", std::string(100, 'x') + "y"));
}
