#pragma once
// What a clipboard owner offers, sorted out from its list of target names:
// which formats the capture cares about are there, and under which target
// each is best read. Shared by the X reader and the Qt fallback.
#include "platform/clipboard.h"

#include <string>
#include <string_view>
#include <vector>

namespace sb::platform {

struct ClipboardOffer {
    ClipboardFormats formats;  // secret stays false: the hint must be read first
    // The target to read for each; empty when not offered.
    std::string text;       // UTF-8 plain text
    bool textIsLatin1 = false;  // "STRING" only: ISO 8859-1, converted on reading
    std::string rtf;
    std::string html;
    std::string sourceUrl;  // "chromium/x-source-url" or "text/x-moz-url-priv"
    std::string image;      // PNG preferred, then BMP, JPEG, any "image/*"
    std::string secretHint; // "x-kde-passwordManagerHint"
};

// The raw X names a target list also holds (TARGETS, TIMESTAMP, MULTIPLE,
// SAVE_TARGETS, ...) are passed over.
ClipboardOffer ClassifyOffer(const std::vector<std::string>& targets);

// Whether the hint's bytes say "secret" (blanks around it allowed). An owner
// that offers the hint but cannot give it is treated as secret by the caller.
bool HintSaysSecret(std::string_view hintBytes);

// ISO 8859-1 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace sb::platform
