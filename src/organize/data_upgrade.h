#pragma once
// Bringing keyword.dat from the old five strings per category to today's
// seven (the two added strings say which text each condition tests), or
// trimming a table longer than the categories need.
#include "store/rule_tables.h"

#include <cstddef>
#include <string>

namespace sb::organize {

// The message shown before the table is converted.
inline constexpr const char* kUpgradeMessage = "Now Fix Keyword\xEF\xBC\x81";  // a full-width "!"

struct UpgradeResult {
    bool ok = false;
    store::CategoryTable table;  // the converted table when ok
    std::string error;           // why the table was refused
};

// For n categories: a table of exactly 5n strings gets "0", "0" after every
// entry; one of more than 7n strings loses its surplus at the end; one of
// exactly 7n stays as it is. Any other length would come out misaligned and
// is refused with a message that says what is wrong.
UpgradeResult UpgradeCategoryTable(const store::CategoryTable& table, std::size_t categoryCount);

}  // namespace sb::organize
