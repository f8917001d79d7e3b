/*
 * Keeps the category commands' edits to CategoryName.dat and keyword.dat in step: a line is looked
 * up by name, renamed, appended or overwritten with "Deleted", and rule blocks of
 * kLinesPerCategory strings are appended or cut. FiledLines turns the names and the tree's current
 * captions into a test of which CategoryIndex values still file a clip.
 */
#include "organize/category_lines.h"

#include <algorithm>

namespace sb::organize {

std::string CategoryNameFromField(std::string_view field) {
    // Strips only spaces: "  Work" becomes "Work", and a field of nothing but spaces becomes the
    // empty name.
    const auto first = field.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(field.substr(first));
}

std::optional<std::size_t> CategoryLine(const store::CategoryNameList& names, std::string_view name) {
    const std::int32_t line = store::CategoryNameNumber(names, name);
    // A negative number from the name lookup means the name has no line.
    if (line < 0) return std::nullopt;
    return static_cast<std::size_t>(line);
}

void RenameCategoryLine(store::CategoryNameList& names, std::string_view oldName, const std::string& newName) {
    if (const auto line = CategoryLine(names, oldName)) {
        names[*line] = newName;
    } else {
        // The appended line's number equals the list's old size, which is also the line a later
        // lookup by this name finds.
        names.push_back(newName);
    }
}

bool MarkCategoryLineDeleted(store::CategoryNameList& names, std::string_view name) {
    const auto line = CategoryLine(names, name);
    if (!line) return false;
    names[*line] = kDeletedLine;
    return true;
}

void AppendNewEntry(store::CategoryTable& table) {
    const store::LineList block = store::NewCategoryBlock();
    table.insert(table.end(), block.begin(), block.end());
}

void RemoveLastEntry(store::CategoryTable& table) {
    // The min keeps the size from wrapping: 10 strings become 3, and 4 strings become 0.
    table.resize(table.size() - std::min(table.size(), store::kLinesPerCategory));
}

void RemoveEntry(store::CategoryTable& table, std::size_t k) {
    const std::size_t start = store::RuleBlockStart(k);
    // Does nothing when block k starts past the end; a block cut short at the end is removed as
    // far as it goes.
    if (start >= table.size()) return;
    const std::size_t end = std::min(table.size(), start + store::kLinesPerCategory);
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(start), table.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace sb::organize

namespace sb::organize {

FiledLines::FiledLines(const store::CategoryNameList& names, const std::vector<std::string>& captions) {
    // One flag per line, all off, so any line that no caption names files nothing.
    live_.assign(names.size(), false);
    // A caption's line is the last line of its name, as for the capture.
    for (const std::string& c : captions)
        if (const auto line = CategoryLine(names, c)) live_[*line] = true;
}

FiledLines FiledLines::AnyLine() {
    FiledLines f;
    f.any_ = true;
    return f;
}

// A negative index, or one beyond the name list, is never filed. A default-built object files
// nothing, because its list is empty and any_ is false.
bool FiledLines::Files(std::int32_t categoryIndex) const {
    if (categoryIndex < 0) return false;
    if (any_) return true;
    return static_cast<std::size_t>(categoryIndex) < live_.size() && live_[static_cast<std::size_t>(categoryIndex)];
}

}  // namespace sb::organize
