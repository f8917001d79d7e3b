#pragma once
// Type to filter: which rows of the clip list hold the typed text in their
// title or their clip's text, without regard to case (Unicode-aware). The
// texts are read and lower-cased once per filled list; each keystroke then
// only searches them, and a keystroke that extends the text searches only the
// rows still shown. Nothing is written anywhere.
#include "store/env.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sb::organize {

// The lower-cased "title \n text" of each listed record, in the order of
// `positions` (record numbers in the view's index file). One pass over the
// index file and one over the buffer, in buffer order. A clip's text takes
// part up to its first `maxTextBytes` bytes.
std::vector<std::string> FilterTexts(store::Env& env, const std::filesystem::path& bufferFile,
                                     const std::filesystem::path& indexFile, const std::vector<std::int64_t>& positions,
                                     std::size_t maxTextBytes = 1u << 20);

class ClipFilter {
public:
    void Reset(std::vector<std::string> texts);
    std::size_t size() const { return texts_.size(); }

    // Shown flags by row for the typed text (every row for an empty text).
    const std::vector<char>& Apply(std::string_view typed);
    const std::vector<char>& shown() const { return shown_; }

private:
    std::vector<std::string> texts_;
    std::vector<char> shown_;
    std::string last_;  // lower-cased text the flags are for
    std::string needle_;
};

}  // namespace sb::organize
