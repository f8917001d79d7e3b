#pragma once
// The plain rules of the category commands: where a category's line lies in
// CategoryName.dat, its rule block in keyword.dat, and the name checks.
//
// A category's line is found by its name (the last line with that name), the
// same way the capture finds it. Lines are never removed, so after a category
// was deleted a category's place in the tree and its line differ; going by
// the name keeps rename, delete, drops and captures on the same line.
#include "store/rule_tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::organize {

// What a deleted category's line is overwritten with.
inline constexpr const char* kDeletedLine = "Deleted";
// The caption a category starts with.
inline constexpr const char* kNewCategoryName = "New Category";

// The name field as a name: leading blanks removed.
std::string CategoryNameFromField(std::string_view field);

// The category's line (the last line equal to `name`), or nullopt.
std::optional<std::size_t> CategoryLine(const store::CategoryNameList& names, std::string_view name);

// Renames the category's line; a category without a line gets one at the end.
void RenameCategoryLine(store::CategoryNameList& names, std::string_view oldName, const std::string& newName);
// Overwrites the category's line with "Deleted"; false when it has none.
bool MarkCategoryLineDeleted(store::CategoryNameList& names, std::string_view name);

// Categories (captions in tree order) whose caption equals `name` exactly.
int CountCategoriesNamed(const std::vector<std::string>& captions, std::string_view name);

// Whether the dialog's name may be kept: `count` categories carry it,
// `changed` says whether the user typed in the name field. A category being
// added still carries "New Category" while this is asked, so it counts
// itself once when the default is kept.
bool NameIsDuplicate(int count, bool changed, bool forNewCategory);

// Rule blocks of keyword.dat.
void AppendNewEntry(store::CategoryTable& table);
// Removes the last seven strings (fewer when the table is shorter).
void RemoveLastEntry(store::CategoryTable& table);
// Removes block k (positions 7k to 7k + 6) as far as the table holds it.
void RemoveEntry(store::CategoryTable& table, std::size_t k);

}  // namespace sb::organize
