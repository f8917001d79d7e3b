#pragma once
// The category commands as plain rules over the data folder: the name
// checks, New Category, a rename from Category Setup and Delete Category,
// and the repair at start of a command a crash cut short.
//
// Order of writes (each file is replaced whole and durably, see
// category_files.h), chosen so that after a crash at any point every clip
// is reachable under a category the tree shows, or in the history:
//   add:    index file (made only when missing), names, rules, tree.
//   rename: names, the index file's rename, rules, tree. A failure after the
//           rename moves the file back and restores the names.
//   delete: clips kept only in the category are appended to the history,
//           then tree, rules, names, and the index file goes last.
// RepairCategoryFiles at start finishes or undoes what a crash left between
// these steps.
#include "store/data_folder.h"
#include "store/rule_tables.h"
#include "store/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::organize {

// What the category commands change: the tree's captions and the rule files.
struct CategorySet {
    std::string historyCaption = "Clip History";
    std::vector<std::string> captions;       // the categories, in tree order
    std::vector<std::string> otherTopLevel;  // the trash and the search results
    store::CategoryNameList names;
    store::CategoryTable table;

    store::LineList TreeLines() const;
};

// The set as the files hold it now.
std::optional<CategorySet> LoadCategorySet(const store::DataFolder& data);

// Why `name` cannot be the caption of the category at place `self` (none:
// the name is checked for a category not in `captions`); empty when it can.
// Names are compared without regard to ASCII case, as the data folder's
// file names are; "Deleted" marks deleted lines and control characters
// would break the tree file's lines.
std::string CategoryNameProblem(const std::vector<std::string>& captions, std::string_view name,
                                std::optional<std::size_t> self);

// The message for a name another category holds.
inline constexpr const char* kDuplicateNameMessage =
    "You had already setuped a category with the same name, please change the cagegory name!";

// New Category: `rule` is the new category's block. An index file already
// of that name (a category whose files a crash left behind) is kept and
// adopted, never emptied. `set` changes only on success.
store::Status AddCategory(const store::DataFolder& data, CategorySet& set, const std::string& name,
                          const store::LineList& rule);

// Category Setup of category k: new name (may equal the old one or differ
// only in case) and rule block. Refused when another category's index file
// holds the new name.
store::Status RenameCategory(const store::DataFolder& data, CategorySet& set, std::size_t k, const std::string& newName,
                             const store::LineList& rule);

// What Delete Category will do with the category's clips.
struct CategoryClipCount {
    std::int64_t clips = 0;     // live clips in the category
    std::int64_t onlyHere = 0;  // of them, those without a copy in the history
};
CategoryClipCount CountCategoryClips(const store::DataFolder& data, const CategorySet& set, std::size_t k);

struct DeleteCategoryResult {
    store::Status status;
    std::int64_t returned = 0;  // clips put back into the history
};
// Delete Category k: its clips without a copy in the history go back to the
// history as unfiled clips (pictures and pages stay where they are: the
// history uses the same folders), then the category goes.
DeleteCategoryResult DeleteCategory(const store::DataFolder& data, CategorySet& set, std::size_t k);

// At start, before the tree is read: a category of the tree whose index file
// is missing while an index file that CategoryName.dat names is shown by no
// category (a rename cut short) takes that name; any other such index file
// (an add or delete cut short) is adopted as a category at the end of the
// tree; a category without a line in CategoryName.dat gets one.
struct RepairResult {
    store::Status status;
    std::vector<std::string> adopted;  // categories added to the tree
    std::vector<std::string> renamed;  // categories that took their file's name
};
RepairResult RepairCategoryFiles(const store::DataFolder& data);

}  // namespace sb::organize
