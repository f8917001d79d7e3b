/*
 * Builds a new clip's title from its lines and then lets the title rules replace it. Rule r starts
 * at entry r * kLinesPerTitleRule of the table: the title to match, a line number or "-1", and
 * then the replacement text.
 */
#include "auto_title.h"

#include "store/text_fit.h"

namespace sb::capture {

store::LineList ViewerLines(const std::string& plainText) { return store::SplitLines(plainText); }

std::string BuildAutoTitle(const store::LineList& lines) {
    std::string t;
    // The length is checked before each line, so the text can pass 100 characters by one line
    // before it is cut to 70.
    for (std::size_t i = 0; i < lines.size() && store::CharCount(t) <= 100; ++i) {
        t += store::TrimControl(lines[i]);
        t += "..";
    }
    return store::FirstChars(t, 70);
}

TitleRuleResult ApplyTitleRules(std::string title, const store::LineList& lines, const store::TitleRuleTable& rules) {
    TitleRuleResult result;
    const std::size_t count = store::TitleRuleCount(rules);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t base = r * store::kLinesPerTitleRule;
        if (title != rules[base]) continue;
        const std::string& which = rules[base + 1];
        if (which == "-1") {
            title = rules[base + 2];
            continue;
        }
        const auto n = store::ParseDecimal(which);
        if (!n) {
            result.damagedRules.push_back("Ruler" + std::to_string(r + 1) + ": line number \"" + which +
                                          "\" is not a number");
            continue;
        }
        // Lines count from 0; a number outside the clip's lines leaves the title unchanged.
        if (*n >= 0 && static_cast<std::size_t>(*n) < lines.size()) title = store::TrimControl(lines[*n]);
    }
    result.title = std::move(title);
    return result;
}

}  // namespace sb::capture
