// The category tree model over a real data folder: every node kind's place
// and the way back, with and without categories, after New Category, a
// rename and a delete through the model, and the signals the tree widget
// follows.
#include "app/category_tree_model.h"
#include "organize/category_commands.h"
#include "store/category_tree.h"
#include "store/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using sb::app::CategoryTreeModel;
using sb::app::TreeNodeKind;
using sb::app::TreePlace;

struct Node {
    std::string caption;
    TreeNodeKind kind;
    std::optional<TreePlace> place;
};

// Every node of the model, in pre-order, is what the table says, and each
// place leads back to its node.
void ExpectNodes(const CategoryTreeModel& tree, const std::vector<Node>& want) {
    ASSERT_EQ(tree.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i) + " " + want[i].caption);
        EXPECT_EQ(tree.captionOf(i), want[i].caption);
        EXPECT_EQ(tree.kindOf(i), want[i].kind);
        EXPECT_EQ(tree.placeOf(i), want[i].place);
        if (want[i].place) {
            EXPECT_EQ(tree.nodeAt(*want[i].place), i);
            EXPECT_EQ(tree.kindAt(*want[i].place), want[i].kind);
        }
    }
    // One past the last category and one past the last top-level node lead nowhere.
    EXPECT_EQ(tree.nodeAt({static_cast<int>(tree.categoryCount()), 1}), std::nullopt);
    EXPECT_EQ(tree.nodeAt({static_cast<int>(tree.otherTopLevel().size()) + 1, 0}), std::nullopt);
    EXPECT_EQ(tree.nodeAt({-1, 0}), std::nullopt);
}

std::vector<sb::store::TreeLine> Parse(const char* text) {
    sb::store::LineList lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    return sb::store::ParseTreeLines(lines).nodes;
}

constexpr TreeNodeKind H = TreeNodeKind::History;
constexpr TreeNodeKind C = TreeNodeKind::Category;
constexpr TreeNodeKind T = TreeNodeKind::Trash;
constexpr TreeNodeKind S = TreeNodeKind::SearchResults;
constexpr TreeNodeKind O = TreeNodeKind::Other;

struct TreeCase {
    const char* name;
    const char* file;
    std::vector<Node> nodes;
};

TEST(CategoryTreeModelTest, EveryNodeKindHasOnePlaceAndThePlaceLeadsBack) {
    const std::vector<TreeCase> cases = {
        {"no categories",
         "Clip History\nTrash\nSearch Results\n",
         {{"Clip History", H, TreePlace{0, 0}}, {"Trash", T, TreePlace{1, 0}}, {"Search Results", S, TreePlace{2, 0}}}},
        // The trash is the second top-level node, not the second node of the
        // tree: with categories the two differ.
        {"two categories",
         "Clip History\n\tWork\n\tMail\nTrash\nSearch Results\n",
         {{"Clip History", H, TreePlace{0, 0}},
          {"Work", C, TreePlace{0, 1}},
          {"Mail", C, TreePlace{1, 1}},
          {"Trash", T, TreePlace{1, 0}},
          {"Search Results", S, TreePlace{2, 0}}}},
        // A hand-edited file: a node under a category and a fourth top-level
        // node have no place and no role.
        {"deeper and extra nodes",
         "Clip History\n\tWork\n\t\tOld\n\tMail\nTrash\nSearch Results\nNotes\n",
         {{"Clip History", H, TreePlace{0, 0}},
          {"Work", C, TreePlace{0, 1}},
          {"Old", O, std::nullopt},
          {"Mail", C, TreePlace{1, 1}},
          {"Trash", T, TreePlace{1, 0}},
          {"Search Results", S, TreePlace{2, 0}},
          {"Notes", O, TreePlace{3, 0}}}},
        // An older file without the search results.
        {"no search results",
         "Clip History\n\tWork\nTrash\n",
         {{"Clip History", H, TreePlace{0, 0}}, {"Work", C, TreePlace{0, 1}}, {"Trash", T, TreePlace{1, 0}}}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CategoryTreeModel tree;
        tree.reset(Parse(c.file));
        ExpectNodes(tree, c.nodes);
        EXPECT_EQ(tree.placeOfKind(TreeNodeKind::History), (TreePlace{0, 0}));
        EXPECT_EQ(tree.placeOfKind(TreeNodeKind::Trash), (TreePlace{1, 0}));
    }
}

class CategoryTreeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.makeDataFolder();
        tree.reset(sb::store::ParseTreeLines(*data.LoadList(sb::store::kTreeFile)).nodes);
        QObject::connect(&tree, &CategoryTreeModel::categoryInserted, [this](int k) { events.push_back("+" + std::to_string(k)); });
        QObject::connect(&tree, &CategoryTreeModel::categoryRenamed, [this](int k) { events.push_back("~" + std::to_string(k)); });
        QObject::connect(&tree, &CategoryTreeModel::categoryRemoved, [this](int k) { events.push_back("-" + std::to_string(k)); });
        QObject::connect(&tree, &CategoryTreeModel::changed, [this] { events.push_back("changed"); });
    }

    // New Category as the window runs it: the node first, the files on OK.
    sb::store::Status Add(const std::string& name) {
        tree.BeginNewCategory("New Category");
        sb::organize::CategorySet set = tree.categorySet(names, table);
        const sb::store::Status s = tree.AddCategory(data, set, name, sb::store::LineList(7, "-1"));
        if (s) {
            names = set.names;
            table = set.table;
        }
        return s;
    }
    // What List.dat holds now, read back into a second model.
    std::unique_ptr<CategoryTreeModel> Reread() {
        auto again = std::make_unique<CategoryTreeModel>();
        again->reset(sb::store::ParseTreeLines(*data.LoadList(sb::store::kTreeFile)).nodes);
        return again;
    }

    sb::test::TempFolder folder;
    sb::store::DataFolder data{sb::store::DefaultEnv(), folder.path()};
    CategoryTreeModel tree;
    sb::store::CategoryNameList names;
    sb::store::CategoryTable table;
    std::vector<std::string> events;
};

TEST_F(CategoryTreeCommandsTest, AddRenameAndDeleteKeepTheEncodingAndTheFileInStep) {
    ASSERT_TRUE(Add("Work"));
    ASSERT_TRUE(Add("Mail"));
    EXPECT_EQ(events, (std::vector<std::string>{"+0", "changed", "~0", "changed", "+1", "changed", "~1", "changed"}));
    const std::vector<Node> two = {{"Clip History", H, TreePlace{0, 0}},
                                   {"Work", C, TreePlace{0, 1}},
                                   {"Mail", C, TreePlace{1, 1}},
                                   {"Trash", T, TreePlace{1, 0}},
                                   {"Search Results", S, TreePlace{2, 0}}};
    ExpectNodes(tree, two);
    ExpectNodes(*Reread(), two);

    events.clear();
    sb::organize::CategorySet set = tree.categorySet(names, table);
    ASSERT_TRUE(tree.RenameCategory(data, set, 0, "Letters", sb::store::LineList(7, "-1")));
    names = set.names;
    table = set.table;
    EXPECT_EQ(events, (std::vector<std::string>{"~0", "changed"}));
    const std::vector<Node> renamed = {{"Clip History", H, TreePlace{0, 0}},
                                       {"Letters", C, TreePlace{0, 1}},
                                       {"Mail", C, TreePlace{1, 1}},
                                       {"Trash", T, TreePlace{1, 0}},
                                       {"Search Results", S, TreePlace{2, 0}}};
    ExpectNodes(tree, renamed);
    ExpectNodes(*Reread(), renamed);

    events.clear();
    set = tree.categorySet(names, table);
    ASSERT_TRUE(tree.DeleteCategory(data, set, 0).status);
    EXPECT_EQ(events, (std::vector<std::string>{"-0", "changed"}));
    const std::vector<Node> one = {{"Clip History", H, TreePlace{0, 0}},
                                   {"Mail", C, TreePlace{0, 1}},
                                   {"Trash", T, TreePlace{1, 0}},
                                   {"Search Results", S, TreePlace{2, 0}}};
    ExpectNodes(tree, one);
    ExpectNodes(*Reread(), one);
}

TEST_F(CategoryTreeCommandsTest, ANewCategoryIsShownButNotStoredUntilItsNameIsAccepted) {
    ASSERT_TRUE(Add("Work"));
    const std::size_t k = tree.BeginNewCategory("New Category");
    EXPECT_EQ(k, 1u);
    EXPECT_EQ(tree.categories(), (std::vector<std::string>{"Work", "New Category"}));
    // The commands see only what is stored; the trash keeps its place.
    EXPECT_EQ(tree.categorySet(names, table).captions, (std::vector<std::string>{"Work"}));
    EXPECT_EQ(tree.kindAt({1, 0}), TreeNodeKind::Trash);

    // A duplicate name is refused and the node stays for another try.
    sb::organize::CategorySet set = tree.categorySet(names, table);
    EXPECT_FALSE(tree.AddCategory(data, set, "work", sb::store::LineList(7, "-1")));
    EXPECT_EQ(tree.newCategory(), 1u);

    events.clear();
    tree.DropNewCategory();
    EXPECT_EQ(events, (std::vector<std::string>{"-1", "changed"}));
    EXPECT_EQ(tree.categories(), (std::vector<std::string>{"Work"}));
    EXPECT_EQ(Reread()->categories(), (std::vector<std::string>{"Work"}));
}

}  // namespace
