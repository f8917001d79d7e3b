#pragma once
// In-memory copies of the rule files and the look-ups into them.
#include "line_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sb::store {

// keyword.dat: seven lines per category, in tree order.
using CategoryTable = LineList;
// TitleSetup.dat: three lines per rule.
using TitleRuleTable = LineList;
// CategoryName.dat: the names that ClipRecord::CategoryIndex refers to.
using CategoryNameList = LineList;
// HFileExt.dat: file-name endings for the page grab.
using ExtensionList = LineList;

constexpr std::size_t kLinesPerCategory = 7;
constexpr std::size_t kLinesPerTitleRule = 3;

// Lines of the rule block of category k start at 7 * k.
constexpr std::size_t RuleBlockStart(std::size_t k) { return k * kLinesPerCategory; }

// The block a new category starts with.
LineList NewCategoryBlock();

// True when the table holds exactly seven lines per category.
bool CategoryTableMatches(const CategoryTable& table, std::size_t categoryCount);

std::size_t TitleRuleCount(const TitleRuleTable& table);

// The number of the last line equal to `caption`, or -2 (unfiled) when none.
std::int32_t CategoryNameNumber(const CategoryNameList& names, std::string_view caption);

// A decimal number written by the program ("-1", "0", "12"); nullopt for
// anything else (blanks, signs other than a leading minus, overflow).
std::optional<std::int32_t> ParseDecimal(std::string_view text);

}  // namespace sb::store
