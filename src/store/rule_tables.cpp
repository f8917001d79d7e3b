/*
 * Helpers over the rule tables: a fresh category block, size checks that tie a table to its line
 * count, a lookup from caption to number, and a strict decimal parser.
 */
#include "rule_tables.h"

#include <charconv>

namespace sb::store {

// Exactly kLinesPerCategory entries, so appending it keeps CategoryTableMatches true for one more
// category.
LineList NewCategoryBlock() { return {"0", "", "-1", "0", "", "0", "0"}; }

bool CategoryTableMatches(const CategoryTable& table, std::size_t categoryCount) {
    return table.size() == categoryCount * kLinesPerCategory;
}

std::size_t TitleRuleCount(const TitleRuleTable& table) { return table.size() / kLinesPerTitleRule; }

std::int32_t CategoryNameNumber(const CategoryNameList& names, std::string_view caption) {
    // Scanning from the end makes the last duplicate win, and `i-- > 0` stops without unsigned
    // wrap, so an empty list falls through to -2.
    for (std::size_t i = names.size(); i-- > 0;)
        if (names[i] == caption) return static_cast<std::int32_t>(i);
    return -2;
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading '+' is skipped, so "+7" gives 7, and "+" alone is caught by first == last.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // ptr != last rejects trailing text such as "12a" or "12 ", and ec catches out-of-range input
    // such as "3000000000".
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return value;
}

}  // namespace sb::store
