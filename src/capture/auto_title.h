#pragma once
// Titles of new clips: the automatic title from the clip's lines and the
// user's title rules that may replace it.
#include "store/line_list.h"
#include "store/rule_tables.h"

#include <string>
#include <vector>

namespace sb::capture {

// The clip's own lines (split at CR LF, CR and LF), not the lines a window
// would wrap them into: the title rules and the Item Manager number the same
// lines whatever the viewer's width.
store::LineList ViewerLines(const std::string& plainText);

// The trimmed lines, each followed by "..", while the title is at most 100
// characters long; then cut to 70 characters.
std::string BuildAutoTitle(const store::LineList& lines);

struct TitleRuleResult {
    std::string title;
    // Rules whose line number is not a number are skipped; each is named here.
    std::vector<std::string> damagedRules;
};

// Every rule in file order whose first line equals the current title replaces
// it: by its third line when its second is "-1", else by the trimmed line of
// that number when the clip has it. Later rules see earlier rules' titles.
TitleRuleResult ApplyTitleRules(std::string title, const store::LineList& lines, const store::TitleRuleTable& rules);

}  // namespace sb::capture
