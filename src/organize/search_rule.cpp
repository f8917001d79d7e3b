#include "organize/search_rule.h"

#include "capture/filing_rules.h"
#include "store/rule_tables.h"

#include <cstring>

namespace sb::organize {
namespace {

int NumberOrZero(const std::string& line) { return store::ParseDecimal(line).value_or(0); }

RuleField FieldOf(const std::string& line) {
    switch (NumberOrZero(line)) {
    case 1: return RuleField::SourceWindow;
    case 2: return RuleField::SourceUrl;
    default: return RuleField::Text;
    }
}

}  // namespace

void LowerInto(std::string_view text, std::string& out) {
    // One branch-free pass the compiler can vectorise; any byte with the top
    // bit set sends the text through the Unicode-aware path instead.
    out.resize(text.size());
    unsigned char high = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        high |= c;
        out[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
    }
    if (high & 0x80) out = capture::LowerForMatching(std::string(text));
}

bool Occurs(std::string_view needle, std::string_view haystack) {
    if (needle.empty() || needle.size() > haystack.size()) return false;
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

SearchRule::SearchRule(const store::LineList& block) {
    if (block.size() < store::kLinesPerCategory) return;
    op1_ = NumberOrZero(block[0]);
    joiner_ = NumberOrZero(block[2]);
    op2_ = NumberOrZero(block[3]);
    key1_ = capture::LowerForMatching(block[1]);
    key2_ = capture::LowerForMatching(block[4]);
    field1_ = FieldOf(block[5]);
    field2_ = FieldOf(block[6]);
    canMatch_ = op1_ != -1 && (joiner_ == -1 || joiner_ == 0 || joiner_ == 1);
}

bool SearchRule::needsClipText() const {
    if (!canMatch_) return false;
    return field1_ == RuleField::Text || (usesSecond() && field2_ == RuleField::Text);
}

bool SearchRule::Condition(int op, const std::string& key, std::string_view text) const {
    LowerInto(text, lowered_);
    const bool found = Occurs(key, lowered_);
    return op == 1 ? !found : found;
}

bool SearchRule::Matches(std::string_view text1, std::string_view text2) const {
    if (!canMatch_) return false;
    const bool c1 = Condition(op1_, key1_, text1);
    switch (joiner_) {
    case -1: return c1;
    case 0: return c1 && Condition(op2_, key2_, text2);
    case 1: return c1 || Condition(op2_, key2_, text2);
    default: return false;
    }
}

}  // namespace sb::organize
