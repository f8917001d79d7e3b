#pragma once
// One text out of several clips, for the merge and copy commands and for a
// Quick Paste of several clips: each clip's text followed by a line feed,
// rich text read as its plain text.
#include "store/clip_buffer.h"
#include "store/data_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sb::paste {

struct CollectedText {
    std::string text;
    // Clips whose record or content could not be read; each gave an empty
    // text (and its line feed).
    int unreadable = 0;
};

// The clips at `records` of `index`, in that order. A picture gives an
// empty text; text ends at its first NUL.
CollectedText CollectClipTexts(const store::ClipIndex& index, const store::ClipBuffer& buffer,
                               const std::vector<std::int64_t>& records);

// Text mode for a file: every line feed written as CR LF, other bytes unchanged.
std::string WithCrLf(const std::string& text);

}  // namespace sb::paste
