#pragma once
// What a clipboard owner offers, sorted out from its list of target names:
// which formats the capture cares about are there, and under which target
// each is best read; and the offer read into a snapshot over a function
// that fetches one target, whatever carries the bytes (X selections,
// Wayland data-control offers). Shared by the X reader, the Qt fallback and
// the Wayland reader.
#include "platform/clipboard.h"

#include <cstdint>
#include <functional>
#include <optional>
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

// How fetching one format ended.
enum class FetchOutcome {
    Data,      // read whole
    Refused,   // the owner gave nothing: taken as empty
    Changed,   // the clipboard changed hands meanwhile
    TimedOut,  // the owner did not answer in time
    TooBig,    // passed the budget; `tooBig` holds the size that passed it
    Stopped,   // the reader is shutting down
};
using FetchFormat = std::function<FetchOutcome(const std::string& target, std::uint64_t budget, std::string& out,
                                               std::uint64_t& tooBig)>;

// Reads an offer of `targets`: the secret hint first (an unreadable hint
// counts as secret), then the rich text (else the plain text), the HTML in
// the "HTML Format" shape with its page address, or the picture when there
// is neither text nor HTML. nullopt when the fetch said Stopped.
// With ReadPlainText::Always the plain text is read beside the rich text.
enum class ReadPlainText { InsteadOfRtf, Always };
std::optional<ClipboardSnapshot> ReadOffer(const std::vector<std::string>& targets, std::uint64_t sizeLimit,
                                           const FetchFormat& fetch, ReadPlainText plain = ReadPlainText::InsteadOfRtf);

}  // namespace sb::platform
