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

// Rule blocks of keyword.dat.
void AppendNewEntry(store::CategoryTable& table);
// Removes the last seven strings (fewer when the table is shorter).
void RemoveLastEntry(store::CategoryTable& table);
// Removes block k (positions 7k to 7k + 6) as far as the table holds it.
void RemoveEntry(store::CategoryTable& table, std::size_t k);

}  // namespace sb::organize

namespace sb::organize {

// Which CategoryIndex values file a clip under a category the tree shows
// now. A line that reads "Deleted", or names no category of the tree, files
// nothing: such clips count as unfiled (their category is gone).
class FiledLines {
public:
    FiledLines() = default;  // files nothing
    FiledLines(const store::CategoryNameList& names, const std::vector<std::string>& captions);
    // Every line counts (for callers that know no tree).
    static FiledLines AnyLine();
    bool Files(std::int32_t categoryIndex) const;

private:
    std::vector<bool> live_;
    bool any_ = false;
};

}  // namespace sb::organize
