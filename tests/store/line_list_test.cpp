/*
 * Checks line splitting and joining, loading and saving line lists, category tree parsing and
 * completion, rule-table arithmetic, and the size cap. Lists are saved with CRLF and found without
 * regard to the case of the file name. Trees take their depth from leading tabs or blanks and are
 * written back with tabs. A file over kMaxLineListBytes loads as an empty list with a failing
 * status, and it is never rewritten.
 */
#include "store/category_tree.h"
#include "store/line_list.h"
#include "store/rule_tables.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::store;
using sb::test::TempFolder;

TEST(LineListTest, SplitsOnEveryLineEndAndKeepsEmptyEntries) {
    // CRLF, a bare LF and a bare CR each end a line, and a final ending adds no empty entry. So
    // "a\r\r\n" gives "a" and then an empty line.
    const std::pair<std::string, LineList> cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\r\n", {"a", ""}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(SplitLines(text), lines) << text;
    // Every entry, the last one included, gets CRLF.
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(LineListTest, LoadMissingFileFailsAndSaveWritesCrLf) {
    TempFolder t;
    EXPECT_FALSE(LoadLineList(t / "keyword.dat"));
    ASSERT_TRUE(SaveLineList(t / "keyword.dat", {"0", "", "-1"}));
    EXPECT_EQ(t.read("keyword.dat"), "0\r\n\r\n-1\r\n");
    // Another spelling finds the same file.
    EXPECT_EQ(LoadLineList(t / "Keyword.dat")->size(), 3u);
}

TEST(CategoryTreeTest, ParsesDepthsByTabsAndBlanks) {
    // A leading tab or blank gives depth 1. In this tree only Work and Home are categories;
    // History, Trash and Search Results are not.
    auto tree = ParseTreeLines({"History", "\tWork", " Home", "Trash", "Search Results"});
    ASSERT_TRUE(tree.error.empty());
    EXPECT_EQ(CategoryCaptions(tree.nodes), (std::vector<std::string>{"Work", "Home"}));
    // The blank before Home is written back as a tab.
    EXPECT_EQ(TreeToLines(tree.nodes)[2], "\tHome");
    // Going from depth 0 straight to depth 2 is an error.
    EXPECT_FALSE(ParseTreeLines({"History", "\t\tToo deep"}).error.empty());
}

TEST(CategoryTreeTest, CompletionAddsSearchResultsOnce) {
    TempFolder t;
    t.write("List.dat", "History\r\n\tWork\r\nTrash\r\n");
    // Search Results is missing, so it is appended and the file is rewritten.
    auto r = CompleteTreeFile(t / "List.dat");
    EXPECT_TRUE(r.status);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(t.read("List.dat"), "History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    // The second pass finds the tree complete and leaves the file alone.
    r = CompleteTreeFile(t / "List.dat");
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(t.read("List.dat"), "History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
}

TEST(RuleTablesTest, BlocksNamesAndNumbers) {
    // With blocks of 7 lines, 14 fits block 2 starting after two blocks.
    EXPECT_EQ(RuleBlockStart(2), 14u);
    EXPECT_EQ(NewCategoryBlock().size(), 7u);
    LineList keyword(15, "0");
    // For category 2 the table must have exactly 14 lines, so 15 fails.
    EXPECT_FALSE(CategoryTableMatches(keyword, 2));  // one line too many
    keyword.pop_back();
    EXPECT_TRUE(CategoryTableMatches(keyword, 2));
    EXPECT_EQ(TitleRuleCount(LineList(7, "x")), 2u);
    const CategoryNameList names{"Work", "Deleted", "Work", "Home"};
    // Names are compared exactly, and the last of the two "Work" lines is index 2. The lowercase
    // "work" gives -2 instead.
    EXPECT_EQ(CategoryNameNumber(names, "Work"), 2);  // the last equal line
    EXPECT_EQ(CategoryNameNumber(names, "work"), -2);
    EXPECT_EQ(ParseDecimal("-1"), -1);
    EXPECT_EQ(ParseDecimal("12"), 12);
    EXPECT_FALSE(ParseDecimal(""));
    EXPECT_FALSE(ParseDecimal("1x"));
    // Empty text, trailing non-digits and a value too large to hold all give no number.
    EXPECT_FALSE(ParseDecimal("99999999999"));
}

// A rule file or tree far too large (a 5 GB List.dat once took 9.9 GB of
// memory) is not read: it is told as damaged, the defaults are used, and
// the file stays exactly as it was, also through the tree's completion.
TEST(LineListTest, AFileFarTooLargeIsDamagedNotRead) {
    TempFolder t;
    for (const char* name : {"List.dat", "keyword.dat"}) {
        const fs::path file = t / name;
        t.write(name, "Clip History\r\nTrash\r\n");
        // resize_file extends the file to one byte past the cap without writing data.
        fs::resize_file(file, kMaxLineListBytes + 1);  // a hole: nothing is written to the disk
        Status damaged;
        // The load still succeeds with an empty list, so callers use defaults. The failure goes
        // into damaged, and its message names the file and says "damaged".
        const auto lines = LoadLineList(DefaultEnv(), file, &damaged);
        ASSERT_TRUE(lines) << name;
        EXPECT_TRUE(lines->empty()) << name;
        ASSERT_FALSE(damaged) << name;
        EXPECT_NE(damaged.message().find(file.string()), std::string::npos) << damaged.message();
        EXPECT_NE(damaged.message().find("damaged"), std::string::npos) << damaged.message();
        // Completion must not rewrite the oversized file, and its size checks that.
        EXPECT_FALSE(CompleteTreeFile(DefaultEnv(), file).changed) << name;
        EXPECT_EQ(fs::file_size(file), kMaxLineListBytes + 1) << name;
    }
    t.write("small.dat", "a\r\nb\r\n");
    Status fine;
    // A file under the cap loads normally and leaves the status good.
    EXPECT_EQ(LoadLineList(DefaultEnv(), t / "small.dat", &fine), (LineList{"a", "b"}));
    EXPECT_TRUE(fine);
}
