#pragma once
// Saving what a category command changed: the category's index file, the
// tree (List.dat), the names (CategoryName.dat) and the rules (keyword.dat).
// Every file is replaced whole through a temporary file and a rename, so a
// crash leaves each one either as it was or as it is meant to be. The steps
// run in an order that keeps the clips: a new index file exists before any
// file names the category, and a deleted category's index file goes last.
#include "store/data_folder.h"
#include "store/rule_tables.h"
#include "store/status.h"

#include <string>
#include <vector>

namespace sb::organize {

// The three rule files as the command leaves them.
struct CategoryFiles {
    store::LineList tree;  // List.dat lines
    store::CategoryNameList names;
    store::CategoryTable table;
};

// List.dat for a tree of the history node with its categories followed by
// the other top-level nodes (the trash and the search results).
store::LineList TreeFileLines(const std::string& historyCaption, const std::vector<std::string>& categories,
                              const std::vector<std::string>& otherTopLevel);

// Creates the category's index file empty (cutting one that exists) and
// makes it durable. Refuses a name that is not a plain file name.
store::Status CreateCategoryIndex(const store::DataFolder& data, const std::string& name);

// New category: its index file, then names, rules and tree.
store::Status SaveAddedCategory(const store::DataFolder& data, const std::string& name, const CategoryFiles& files);

// Renamed category: its index file moves to the new name unless a file of
// that name exists (it is never overwritten) or the old one is missing; then
// tree, names and rules. `moved` tells whether the index file moved.
struct RenameResult {
    store::Status status;
    bool moved = false;
};
RenameResult SaveRenamedCategory(const store::DataFolder& data, const std::string& oldName, const std::string& newName,
                                 const CategoryFiles& files);

// Deleted category: rules, tree and names, then its index file is removed
// (a missing one is fine).
store::Status SaveDeletedCategory(const store::DataFolder& data, const std::string& name, const CategoryFiles& files);

// Only the rules (Category Setup without a rename).
store::Status SaveRules(const store::DataFolder& data, const store::CategoryTable& table);

}  // namespace sb::organize
