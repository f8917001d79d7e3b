/*
 * Decides which category a new clip is filed into, from the category table's rule blocks.
 * FindFilingCategory walks the categories in tree order, reads from each block which texts it
 * looks at, and asks MatchCategoryRule. MatchCategoryRule lower-cases the texts and keywords and
 * joins two keyword conditions. Every rule line is stored as text and parsed as a decimal number
 * where a number is expected.
 */
#include "filing_rules.h"

#include <QString>

namespace sb::capture {
namespace {

// A line that does not parse reads as 0, which means "Contains" for an operator and "And" for a
// joiner.
std::int32_t NumberOrZero(const std::string& line) { return store::ParseDecimal(line).value_or(0); }

bool Occurs(const std::string& keyword, const std::string& text) {
    return !keyword.empty() && text.find(keyword) != std::string::npos;
}

// 1 picks the source window and 2 the URL; any other number, such as 0 or 7, picks the plain text.
const std::string& TextFor(std::int32_t what, const ClipTexts& clip) {
    if (what == 1) return clip.sourceWindow;
    if (what == 2) return clip.sourceUrl;
    return clip.plainText;
}

}  // namespace

std::string LowerForMatching(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

bool MatchCategoryRule(const store::CategoryTable& table, std::size_t k, const std::string& a, const std::string& b,
                       bool captureInProgress) {
    const std::size_t base = store::RuleBlockStart(k);
    // A block lies at lines base..base+6: operator 1, keyword 1, joiner, operator 2, keyword 2,
    // then the two "looks at" numbers. A block that runs past the table's end never matches.
    if (table.size() < store::kLinesPerCategory || base + store::kLinesPerCategory > table.size()) return false;
    const std::int32_t op1 = NumberOrZero(table[base]);
    if (op1 == -1) return false;  // the rule is off
    const std::string lowA = LowerForMatching(a);
    const std::string key1 = LowerForMatching(table[base + 1]);
    const bool cond1 = op1 == 1 ? !Occurs(key1, lowA) : Occurs(key1, lowA);
    // Condition 2 is a lambda so that B is lowered only when needed. Joiner -1 never looks at B,
    // and with Or and condition 1 true the || skips it.
    const auto cond2 = [&] {
        const std::string lowB = LowerForMatching(b);
        const std::string key2 = LowerForMatching(table[base + 4]);
        return NumberOrZero(table[base + 3]) == 1 ? !Occurs(key2, lowB) : Occurs(key2, lowB);
    };
    switch (NumberOrZero(table[base + 2])) {
    case -1:
        return cond1;
    case 0:
        return cond1 && cond2();
    case 1:
        return cond1 || cond2();
    case 2:
        // Outside a capture, as in a search, this joiner never matches.
        return captureInProgress && cond1 && !cond2();
    default:
        return false;
    }
}

FilingResult FindFilingCategory(const store::CategoryTable& table, std::size_t categoryCount, const ClipTexts& clip) {
    FilingResult result;
    for (std::size_t k = 0; k < categoryCount; ++k) {
        const std::size_t base = store::RuleBlockStart(k);
        // This is a break, not a continue: once a block runs short, every later category is left
        // without a rule.
        if (base + store::kLinesPerCategory > table.size()) break;  // the table is short: no rules beyond it
        const auto what1 = store::ParseDecimal(table[base + 5]);
        const auto what2 = store::ParseDecimal(table[base + 6]);
        // A damaged block is named and skipped, and the search goes on with the next category.
        if (!what1 || !what2) {
            result.damagedBlocks.push_back("category " + std::to_string(k + 1) +
                                           ": the text to look at is not a number");
            continue;
        }
        // Passes true because this runs during a capture, which lets the "Not" joiner match.
        if (MatchCategoryRule(table, k, TextFor(*what1, clip), TextFor(*what2, clip), true)) {
            // The first match wins. Later categories are not tried, so damagedBlocks names only
            // the blocks before it.
            result.category = k;
            return result;
        }
    }
    return result;
}

}  // namespace sb::capture
