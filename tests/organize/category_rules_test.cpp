// Category lines, name checks, rule blocks, the rule file upgrade and saving
// a category command's files (with a crash at every step).
#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/data_upgrade.h"
#include "store/line_list.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::organize;
using sb::store::LineList;
using sb::test::FaultEnv;
using sb::test::TempFolder;

TEST(CategoryLinesTest, AfterADeletionEveryCommandFindsTheLineByName) {
    // "Old" was deleted: the tree shows Work, Mail (indices 0, 1), the lines
    // are Old(Deleted), Work, Mail, so index and line differ by one.
    LineList names{"Deleted", "Work", "Mail"};
    EXPECT_EQ(CategoryLine(names, "Mail"), 2u);
    RenameCategoryLine(names, "Mail", "Letters");
    EXPECT_EQ(names, (LineList{"Deleted", "Work", "Letters"}));
    EXPECT_TRUE(MarkCategoryLineDeleted(names, "Work"));
    EXPECT_EQ(names, (LineList{"Deleted", "Deleted", "Letters"}));
    // A category re-created under an old name gets a new last line, which wins.
    names.push_back("Work");
    EXPECT_EQ(CategoryLine(names, "Work"), 3u);
    EXPECT_FALSE(CategoryLine(names, "Nowhere"));
    EXPECT_FALSE(MarkCategoryLineDeleted(names, "Nowhere"));
    // A category that never had a line (a damaged file) gets one on rename.
    RenameCategoryLine(names, "Nowhere", "Found");
    EXPECT_EQ(names.back(), "Found");
}

TEST(CategoryLinesTest, DuplicateNames) {
    struct Case {
        int count;
        bool changed;
        bool adding;
        bool refused;
    } cases[] = {
        {1, false, true, false},   // a new category keeps "New Category" (counts itself)
        {2, false, true, true},    // a second one left as "New Category"
        {1, true, true, true},     // "New Category" typed into the new one's name field
        {0, true, true, false},    // a fresh name
        {1, true, false, true},    // setup: own name typed again counts as changed
        {1, false, false, false},  // setup: name untouched
        {0, true, false, false},   // setup: renamed to a free name
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameIsDuplicate(c.count, c.changed, c.adding), c.refused)
            << c.count << " " << c.changed << " " << c.adding;
    EXPECT_EQ(CountCategoriesNamed({"A", "New Category", "B", "New Category"}, "New Category"), 2);
    EXPECT_EQ(CategoryNameFromField("   Mail  "), "Mail  ");
    EXPECT_EQ(CategoryNameFromField("   "), "");
}

TEST(CategoryLinesTest, RuleBlocks) {
    LineList table{"a0", "a1", "a2", "a3", "a4", "a5", "a6"};
    AppendNewEntry(table);
    EXPECT_EQ(LineList(table.begin() + 7, table.end()), (LineList{"0", "", "-1", "0", "", "0", "0"}));
    AppendNewEntry(table);
    RemoveEntry(table, 1);
    EXPECT_EQ(table.size(), 14u);
    EXPECT_EQ(table[0], "a0");
    RemoveLastEntry(table);
    RemoveLastEntry(table);
    EXPECT_TRUE(table.empty());
    RemoveLastEntry(table);  // never below empty
    RemoveEntry(table, 3);
    EXPECT_TRUE(table.empty());
}

TEST(DataUpgradeTest, ConvertsTrimsOrRefuses) {
    const auto two = UpgradeCategoryTable({"0", "abc", "-1", "0", "", "1", "x", "0", "0", "y"}, 2);
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.table, (LineList{"0", "abc", "-1", "0", "", "0", "0", "1", "x", "0", "0", "y", "0", "0"}));

    LineList seven{"0", "k", "-1", "0", "", "0", "0"};
    LineList surplus = seven;
    surplus.insert(surplus.end(), {"1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(UpgradeCategoryTable(surplus, 1).table, seven);
    EXPECT_EQ(UpgradeCategoryTable(seven, 1).table, seven);  // consistent: unchanged

    const auto odd = UpgradeCategoryTable({"0", "a", "-1"}, 1);
    EXPECT_FALSE(odd.ok);
    EXPECT_NE(odd.error.find("3 lines for 1 categories"), std::string::npos) << odd.error;
    EXPECT_EQ(std::string(kUpgradeMessage), "Now Fix Keyword\xEF\xBC\x81");
}

namespace {

struct Snapshot {
    LineList tree, names, table;
    bool index = false, renamed = false;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Read(const sb::store::DataFolder& data) {
    Snapshot s;
    s.tree = data.LoadList(sb::store::kTreeFile).value_or(LineList{"unreadable"});
    s.names = data.LoadList(sb::store::kCategoryNameFile).value_or(LineList{"unreadable"});
    s.table = data.LoadList(sb::store::kKeywordFile).value_or(LineList{"unreadable"});
    s.index = std::filesystem::exists(data.root() / "data" / "Mailclip.inx");
    s.renamed = std::filesystem::exists(data.root() / "data" / "Lettersclip.inx");
    return s;
}

}  // namespace

// A rename and a delete cut at every file operation, with a power cut
// afterwards: every rule file is whole (the old or the new one) and the
// category's clips are in its old or its new index file.
TEST(CategoryFilesTest, RenameAndDeleteSurviveACrashAtEveryStep) {
    const LineList table{"0", "k", "-1", "0", "", "0", "0", "0", "m", "-1", "0", "", "0", "0"};
    const CategoryFiles before{TreeFileLines("Clip History", {"Work", "Mail"}, {"Trash", "Search Results"}),
                               {"Deleted", "Work", "Mail"},
                               table};
    const CategoryFiles renamed{TreeFileLines("Clip History", {"Work", "Letters"}, {"Trash", "Search Results"}),
                                {"Deleted", "Work", "Letters"},
                                table};
    const CategoryFiles deleted{TreeFileLines("Clip History", {"Work"}, {"Trash", "Search Results"}),
                                {"Deleted", "Work", "Deleted"},
                                LineList(table.begin(), table.begin() + 7)};
    const std::string clips(564 * 2, 'c');

    for (bool rename : {true, false}) {
        for (std::int64_t n = 1;; ++n) {
            TempFolder t;
            t.makeDataFolder();
            sb::store::DataFolder plain(sb::store::DefaultEnv(), t.path());
            ASSERT_TRUE(plain.SaveList(sb::store::kTreeFile, before.tree));
            ASSERT_TRUE(plain.SaveList(sb::store::kCategoryNameFile, before.names));
            ASSERT_TRUE(plain.SaveList(sb::store::kKeywordFile, before.table));
            t.write("data/Mailclip.inx", clips);
            const Snapshot old = Read(plain);

            FaultEnv env(sb::store::DefaultEnv());
            sb::store::DataFolder data(env, t.path());
            env.CrashAt(n);
            const bool ok = rename ? SaveRenamedCategory(data, "Mail", "Letters", renamed).status.ok()
                                   : SaveDeletedCategory(data, "Mail", deleted).ok();
            const bool reached = env.MutatingOps() < n;
            env.DropUnsyncedData();
            const Snapshot now = Read(plain);
            const CategoryFiles& target = rename ? renamed : deleted;
            SCOPED_TRACE((rename ? "rename, crash at " : "delete, crash at ") + std::to_string(n));
            EXPECT_TRUE(now.tree == old.tree || now.tree == target.tree);
            EXPECT_TRUE(now.names == old.names || now.names == target.names);
            EXPECT_TRUE(now.table == old.table || now.table == target.table);
            if (rename) {
                EXPECT_NE(now.index, now.renamed);  // the clips are in exactly one file
                const auto file = now.index ? "data/Mailclip.inx" : "data/Lettersclip.inx";
                EXPECT_EQ(t.read(file), clips);
            } else if (now.tree == old.tree) {
                EXPECT_TRUE(now.index);  // the file goes only after the tree no longer names it
            }
            if (reached) {
                ASSERT_TRUE(ok);
                EXPECT_EQ(now.tree, target.tree);
                EXPECT_EQ(now.names, target.names);
                EXPECT_EQ(now.table, target.table);
                break;
            }
        }
    }
}

TEST(CategoryFilesTest, RenameNeverOverwritesAnIndexFile) {
    TempFolder t;
    t.makeDataFolder();
    sb::store::DataFolder data(sb::store::DefaultEnv(), t.path());
    t.write("data/Mailclip.inx", "mail");
    t.write("data/New Categoryclip.inx", "left by a cancelled add");
    const CategoryFiles files{TreeFileLines("H", {"New Category"}, {"Trash", "Search Results"}), {"New Category"}, {}};
    const auto r = SaveRenamedCategory(data, "Mail", "New Category", files);
    EXPECT_TRUE(r.status);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(t.read("data/Mailclip.inx"), "mail");
    EXPECT_EQ(t.read("data/New Categoryclip.inx"), "left by a cancelled add");
    // A name that is not a plain file name is refused before anything changes.
    EXPECT_FALSE(SaveRenamedCategory(data, "Mail", "../x", files).status);
    EXPECT_EQ(t.read("data/Mailclip.inx"), "mail");
}
