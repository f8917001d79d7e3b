/*
 * Converts the category rule table to seven lines per category. It trims a longer table, widens
 * the old five-line form, and refuses any other length with an error message.
 */
#include "organize/data_upgrade.h"

namespace sb::organize {

UpgradeResult UpgradeCategoryTable(const store::CategoryTable& table, std::size_t categoryCount) {
    constexpr std::size_t kOldLines = 5;
    UpgradeResult result;
    const std::size_t n = categoryCount;
    // Checked first, so a table of 7n lines or more is kept, trimmed to its first 7n: with n = 3,
    // 23 lines become 21. With n = 0, any table gives an empty one.
    if (table.size() >= n * store::kLinesPerCategory) {
        result.table.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n * store::kLinesPerCategory));
        result.ok = true;
        return result;
    }
    // With n = 2, 10 lines become 14: each block of five is followed by "0", "0".
    if (table.size() == n * kOldLines) {
        for (std::size_t k = 0; k < n; ++k) {
            const auto from = table.begin() + static_cast<std::ptrdiff_t>(k * kOldLines);
            result.table.insert(result.table.end(), from, from + kOldLines);
            result.table.push_back("0");
            result.table.push_back("0");
        }
        result.ok = true;
        return result;
    }
    result.error = "keyword.dat holds " + std::to_string(table.size()) + " lines for " + std::to_string(n) +
                   " categories: neither 5 lines per category (the old form) nor at least 7. It is left "
                   "unchanged, because converting it would shift the rules onto the wrong categories.";
    return result;
}

}  // namespace sb::organize
