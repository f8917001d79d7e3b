#pragma once
// The category files a command writes besides the rule lists: the tree
// file's lines, a category's index file and the rules alone. The order in
// which a command writes them is in category_commands.h.
#include "store/data_folder.h"
#include "store/rule_tables.h"
#include "store/status.h"

#include <string>
#include <vector>

namespace sb::organize {

// List.dat for a tree of the history node with its categories followed by
// the other top-level nodes (the trash and the search results).
store::LineList TreeFileLines(const std::string& historyCaption, const std::vector<std::string>& categories,
                              const std::vector<std::string>& otherTopLevel);

// Makes a category's index file when it is missing, durably; an existing one
// (in any spelling) is kept as it is, never emptied. Refuses a name that is
// not a plain file name.
store::Status EnsureCategoryIndex(const store::DataFolder& data, const std::string& name);

// Only the rules (Category Setup without a rename).
store::Status SaveRules(const store::DataFolder& data, const store::CategoryTable& table);

}  // namespace sb::organize
