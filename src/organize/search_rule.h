#pragma once
// A search rule: the seven strings of a rule block (as the Category Manager
// edits them) turned once into lower-cased keywords and numbers, so that
// testing a clip costs no parsing and no lower-casing of the keywords. It
// means exactly what the capture's MatchCategoryRule means outside a capture:
// the "Not" joiner never matches in a search.
#include "store/line_list.h"

#include <string>
#include <string_view>

namespace sb::organize {

enum class RuleField { Text, SourceWindow, SourceUrl };

class SearchRule {
public:
    // A block shorter than seven strings is a rule that matches nothing.
    explicit SearchRule(const store::LineList& block);

    RuleField field1() const { return field1_; }
    RuleField field2() const { return field2_; }
    // Whether the second text takes part at all (And / Or).
    bool usesSecond() const { return joiner_ == 0 || joiner_ == 1; }
    // Whether any text is needed: a rule that is off, or one joined by
    // "Not" (or an unknown joiner), matches nothing whatever the clip.
    bool canMatch() const { return canMatch_; }
    // Whether the clip's own text is needed (its content has to be read).
    bool needsClipText() const;

    bool Matches(std::string_view text1, std::string_view text2) const;

private:
    bool Condition(int op, const std::string& key, std::string_view text) const;

    bool canMatch_ = false;
    int op1_ = 0;
    int op2_ = 0;
    int joiner_ = -1;
    std::string key1_;
    std::string key2_;
    RuleField field1_ = RuleField::Text;
    RuleField field2_ = RuleField::Text;
    mutable std::string lowered_;  // reused for every clip
};

// Lower-cases `text` into `out` the way the capture's rules do (Unicode-aware),
// taking a short cut for plain ASCII.
void LowerInto(std::string_view text, std::string& out);
// The same appended to `out`.
void AppendLowered(std::string_view text, std::string& out);

// Whether `loweredNeedle` occurs in `text` once `text` is lower-cased as
// LowerInto does; plain ASCII text is matched in place without a copy, other
// text is lower-cased into `scratch`.
bool OccursFolded(std::string_view loweredNeedle, std::string_view text, std::string& scratch);

// Whether `text` holds only ASCII bytes.
bool IsAscii(std::string_view text);

// The length of `block` up to its first NUL (all of it when it has none),
// and whether those bytes are all ASCII, in one pass.
std::size_t AsciiUpToNul(std::string_view block, bool& ascii);

// Whether the already lower-cased ASCII `needle` occurs in the ASCII `text`
// once `text` is lower-cased, without writing a lower-cased copy.
bool OccursAsciiFolded(std::string_view needle, std::string_view text);

// Whether the ASCII `text`, lower-cased, starts with the lower-cased `prefix`.
bool StartsAsciiFolded(std::string_view text, std::string_view prefix);

// Whether `needle` occurs in `haystack` (an empty needle never does).
bool Occurs(std::string_view needle, std::string_view haystack);

}  // namespace sb::organize
