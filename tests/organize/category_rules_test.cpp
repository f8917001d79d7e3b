// Category lines, name checks, rule blocks, the rule file upgrade and saving
// the category commands (with a crash at every step and a restart).
#include "organize/category_commands.h"
#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/data_upgrade.h"
#include "store/line_list.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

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

TEST(CategoryLinesTest, NameChecks) {
    const std::vector<std::string> captions{"Work", "Mail"};
    struct Case {
        const char* name;
        std::optional<std::size_t> self;
        bool refused;
    } cases[] = {
        {"Letters", std::nullopt, false},
        {"work", std::nullopt, true},     // differs only in case: one file
        {"MAIL", 0, true},                // another category's name, any case
        {"WORK", 0, false},               // a case-only rename of itself
        {"Work", 0, false},               // its own name kept
        {"Deleted", std::nullopt, true},  // the marker of deleted lines
        {"deleted", std::nullopt, true},
        {"Tab\tName", std::nullopt, true},  // would break the tree file's levels
        {"Two\nLines", std::nullopt, true},
        {"", std::nullopt, true},
        {"../x", std::nullopt, true},
    };
    for (const Case& c : cases) EXPECT_EQ(!CategoryNameProblem(captions, c.name, c.self).empty(), c.refused) << c.name;
    EXPECT_EQ(CategoryNameProblem(captions, "work", std::nullopt), kDuplicateNameMessage);
    EXPECT_EQ(CategoryNameFromField("   Mail  "), "Mail  ");
    EXPECT_EQ(CategoryNameFromField("   "), "");
}

TEST(CategoryLinesTest, ALineOfADeletedOrUnshownCategoryFilesNothing) {
    const FiledLines filed({"Deleted", "Work", "Old", "Mail"}, {"Work", "Mail"});
    EXPECT_FALSE(filed.Files(0));  // "Deleted"
    EXPECT_TRUE(filed.Files(1));
    EXPECT_FALSE(filed.Files(2));  // names no category of the tree
    EXPECT_TRUE(filed.Files(3));
    EXPECT_FALSE(filed.Files(4));
    EXPECT_FALSE(filed.Files(-2));
    EXPECT_TRUE(FiledLines::AnyLine().Files(7));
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

using sb::store::DataFolder;

// A data folder with categories Work and Mail (lines 1 and 2; line 0 is a
// deleted one), two clips in Mail, one of them also in the history.
struct CategoryFolder {
    TempFolder t;
    DataFolder plain{sb::store::DefaultEnv(), t.path()};
    CategorySet set;
    CategoryFolder() {
        t.makeDataFolder();
        set.captions = {"Work", "Mail"};
        set.otherTopLevel = {"Trash", "Search Results"};
        set.names = {"Deleted", "Work", "Mail"};
        set.table = {"0", "k", "-1", "0", "", "0", "0", "0", "m", "-1", "0", "", "0", "0"};
        EXPECT_TRUE(plain.SaveList(sb::store::kTreeFile, set.TreeLines()));
        EXPECT_TRUE(plain.SaveList(sb::store::kCategoryNameFile, set.names));
        EXPECT_TRUE(plain.SaveList(sb::store::kKeywordFile, set.table));
        sb::store::ClipRecord a, b;
        a.Title = "filed at capture";
        a.ContentOffset = 0;
        a.HtmlOffset = 4;
        a.CategoryIndex = 2;
        b.Title = "dragged in";
        b.ContentOffset = 4;
        b.HtmlOffset = 8;
        b.CategoryIndex = 2;
        EXPECT_TRUE(sb::store::AppendRecord(t / "data/Mailclip.inx", a));
        EXPECT_TRUE(sb::store::AppendRecord(t / "data/Mailclip.inx", b));
        EXPECT_TRUE(sb::store::AppendRecord(t / "clip.inx", a));
        EXPECT_TRUE(sb::store::AppendRecord(t / "data/Workclip.inx", sb::store::ClipRecord{}));
    }
    // Titles of the live records the tree's categories and the history show.
    std::multiset<std::string> Reachable() const {
        std::multiset<std::string> out;
        auto add = [&](const std::filesystem::path& index) {
            for (const auto& r : sb::store::ReadAllRecords(index).value_or(std::vector<sb::store::ClipRecord>{}))
                if (!r.IsDeleted()) out.insert(r.Title);
        };
        add(t / "clip.inx");
        const auto shown = LoadCategorySet(plain);
        if (shown)
            for (const auto& c : shown->captions)
                if (auto index = plain.Category(c)) add(index->path());
        return out;
    }
};

}  // namespace

// A rename, a case-only rename and a delete cut at every file operation, with
// a power cut and a restart (the repair) afterwards: every clip is reachable
// under a category the tree shows or in the history, each rule file is
// whole, and the tree matches the names.
TEST(CategoryCommandsTest, ACrashAtEveryStepThenARestartKeepsEveryClipReachable) {
    enum class Command { Rename, CaseOnlyRename, Delete };
    for (Command command : {Command::Rename, Command::CaseOnlyRename, Command::Delete}) {
        for (std::int64_t n = 1;; ++n) {
            CategoryFolder f;
            const auto before = f.Reachable();
            FaultEnv env(sb::store::DefaultEnv());
            DataFolder data(env, f.t.path());
            env.CrashAt(n);
            CategorySet set = f.set;
            const LineList rule(f.set.table.begin() + 7, f.set.table.end());
            bool ok = false;
            if (command == Command::Rename) ok = RenameCategory(data, set, 1, "Letters", rule).ok();
            if (command == Command::CaseOnlyRename) ok = RenameCategory(data, set, 1, "MAIL", rule).ok();
            if (command == Command::Delete) ok = DeleteCategory(data, set, 1).status.ok();
            const bool reached = env.MutatingOps() < n;
            env.DropUnsyncedData();
            SCOPED_TRACE("command " + std::to_string(static_cast<int>(command)) + ", crash at " + std::to_string(n));
            ASSERT_TRUE(RepairCategoryFiles(f.plain).status);
            const auto after = LoadCategorySet(f.plain);
            ASSERT_TRUE(after);
            // Nothing lost; a clip kept only in a deleted category is back in the history.
            for (const std::string& title : std::set<std::string>(before.begin(), before.end()))
                EXPECT_GE(f.Reachable().count(title), 1u) << title;
            for (const std::string& c : after->captions) {
                EXPECT_TRUE(CategoryLine(after->names, c)) << c;
                EXPECT_TRUE(f.plain.env().FileExists(f.plain.Category(c)->path())) << c;
            }
            EXPECT_EQ(after->table.size(), after->captions.size() * 7);
            if (reached) {
                ASSERT_TRUE(ok);
                const std::vector<std::string> want =
                    command == Command::Rename           ? std::vector<std::string>{"Work", "Letters"}
                    : command == Command::CaseOnlyRename ? std::vector<std::string>{"Work", "MAIL"}
                                                         : std::vector<std::string>{"Work"};
                EXPECT_EQ(after->captions, want);
                if (command == Command::CaseOnlyRename) EXPECT_TRUE(std::filesystem::exists(f.t / "data/MAILclip.inx"));
                break;
            }
        }
    }
}

TEST(CategoryCommandsTest, NewCategoryNeverEmptiesAFileAndRenameNeverTakesOne) {
    CategoryFolder f;
    const std::string mail = f.t.read("data/Mailclip.inx");
    CategorySet set = f.set;
    // A name that differs only in case is taken.
    EXPECT_FALSE(AddCategory(f.plain, set, "mail", {}));
    EXPECT_EQ(f.t.read("data/Mailclip.inx"), mail);
    // A file no category shows (a crash left it) is adopted, not emptied.
    f.t.write("data/Lettersclip.inx", std::string(564, '\0'));
    ASSERT_TRUE(AddCategory(f.plain, set, "Letters", {}));
    EXPECT_EQ(f.t.read("data/Lettersclip.inx").size(), 564u);
    EXPECT_EQ(set.captions, (std::vector<std::string>{"Work", "Mail", "Letters"}));
    EXPECT_EQ(set.table.size(), 21u);
    // Rename onto a name whose file another category holds is refused.
    f.t.write("data/Oldclip.inx", "someone else's");
    const auto refused = RenameCategory(f.plain, set, 1, "Old", {});
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("another category"), std::string::npos) << refused.message();
    EXPECT_EQ(f.t.read("data/Mailclip.inx"), mail);
    EXPECT_EQ(set.captions[1], "Mail");

    // A rule file of the old form (five lines a category) is never written
    // past its end: the new block lands at the new category's place.
    CategorySet old = f.set;
    old.table = {"0", "k", "-1", "0", ""};
    old.captions = {"Work"};
    ASSERT_TRUE(AddCategory(f.plain, old, "Notes", {"1", "n", "-1", "0", "", "0", "0"}));
    ASSERT_EQ(old.table.size(), 14u);
    EXPECT_EQ(old.table[8], "n");
}

TEST(CategoryCommandsTest, DeleteCategoryPutsClipsKeptOnlyThereBackIntoTheHistory) {
    CategoryFolder f;
    CategorySet set = f.set;
    const CategoryClipCount count = CountCategoryClips(f.plain, set, 1);
    EXPECT_EQ(count.clips, 2);
    EXPECT_EQ(count.onlyHere, 1);
    const auto r = DeleteCategory(f.plain, set, 1);
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(r.returned, 1);
    const auto history = sb::store::ReadAllRecords(f.t / "clip.inx").value();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].Title, "dragged in");
    EXPECT_EQ(history[1].CategoryIndex, sb::store::ciUnfiledText);
    EXPECT_FALSE(std::filesystem::exists(f.t / "data/Mailclip.inx"));
    EXPECT_EQ(set.names, (LineList{"Deleted", "Work", "Deleted"}));
}
