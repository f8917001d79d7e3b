// The filing and title rules on any rule files and clip: the input is split
// at its first two NULs into keyword.dat, Autotitle.dat and the clip's text.
#include "capture/auto_title.h"
#include "capture/filing_rules.h"
#include "fuzz_input.h"
#include "store/line_list.h"
#include "store/text_fit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in = sb::fuzz::Bytes(data, size);
    std::string_view parts[3];
    for (int i = 0; i < 2; ++i) {
        const std::size_t nul = in.find('\0');
        parts[i] = in.substr(0, nul);
        in = nul == std::string_view::npos ? std::string_view() : in.substr(nul + 1);
    }
    parts[2] = in;
    const sb::store::CategoryTable categories = sb::store::SplitLines(parts[0]);
    const sb::store::TitleRuleTable titles = sb::store::SplitLines(parts[1]);
    const std::string text(parts[2]);

    const sb::store::LineList lines = sb::capture::ViewerLines(text);
    const std::string autoTitle = sb::capture::BuildAutoTitle(lines);
    // Counted as the store counts characters: stray continuation bytes of
    // broken UTF-8 count as none, so the bytes are not bounded here.
    sb::fuzz::Check(sb::store::CharCount(autoTitle) <= 70, "an automatic title has at most 70 characters");
    (void)sb::capture::ApplyTitleRules(autoTitle, lines, titles);
    const std::size_t count = categories.size() / 7 + 1;  // one more than the table holds
    const sb::capture::FilingResult filed =
        sb::capture::FindFilingCategory(categories, count, {text, "Editor - " + text.substr(0, 20), text});
    sb::fuzz::Check(!filed.category || *filed.category < count, "a filing result names a category");
    for (std::size_t k = 0; k < count; ++k) (void)sb::capture::MatchCategoryRule(categories, k, text, text, false);
    return 0;
}
