#pragma once
// Filing rules: which category a new clip goes into. The matcher is shared
// with the search.
#include "store/rule_tables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb::capture {

// Lower-cases text for matching (Unicode-aware).
std::string LowerForMatching(const std::string& text);

// What the rule block at `blockStart` says about texts A and B.
// Condition 1 looks for keyword 1 in A, condition 2 for keyword 2 in B
// (operator 1 = "Not Contains", anything else "Contains"); an empty keyword
// never occurs. Joiners: -1 condition 1 alone, 0 And, 1 Or, 2 Not, else no
// match. "Not" means "condition 1 and not condition 2" ("mail from the
// shop, but not the newsletter") and matches only while a clip is being
// captured, never in a search.
bool MatchCategoryRule(const store::CategoryTable& table, std::size_t k, const std::string& a, const std::string& b,
                       bool captureInProgress);

struct ClipTexts {
    std::string plainText;
    std::string sourceWindow;
    std::string sourceUrl;
};

struct FilingResult {
    std::optional<std::size_t> category;  // position among the categories
    // Blocks whose "looks at" lines are not numbers are skipped and named here.
    std::vector<std::string> damagedBlocks;
};

// The first category (in tree order) whose rule matches the clip.
FilingResult FindFilingCategory(const store::CategoryTable& table, std::size_t categoryCount, const ClipTexts& clip);

}  // namespace sb::capture
