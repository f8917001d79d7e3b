#pragma once
// One clipboard offer read into a snapshot, whatever carries the bytes: the
// same choice of formats, secret rule and size limit as the X reader, over
// a function that fetches one MIME type. Also the formats this program
// offers when it sets the clipboard itself.
#include "platform/clipboard.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sb::platform {

// How fetching one format ended.
enum class FetchOutcome {
    Data,      // read whole
    Refused,   // the owner gave nothing: taken as empty
    Changed,   // the clipboard changed hands meanwhile
    TimedOut,  // the owner did not answer in time
    TooBig,    // passed the budget; `tooBig` holds the size that passed it
    Stopped,   // the reader is shutting down
};
using FetchFormat = std::function<FetchOutcome(const std::string& mimeType, std::uint64_t budget, std::string& out,
                                               std::uint64_t& tooBig)>;

// Reads an offer of `mimeTypes`: the secret hint first (an unreadable hint
// counts as secret), then the rich text (else the plain text), the HTML in
// the "HTML Format" shape with its page address, or the picture when there
// is neither text nor HTML. nullopt when the fetch said Stopped.
// With ReadPlainText::Always the plain text is read beside the rich text.
enum class ReadPlainText { InsteadOfRtf, Always };
std::optional<ClipboardSnapshot> ReadOffer(const std::vector<std::string>& mimeTypes, std::uint64_t sizeLimit,
                                           const FetchFormat& fetch, ReadPlainText plain = ReadPlainText::InsteadOfRtf);

// What this program puts on the clipboard: each MIME type with its bytes
// (types of one format share them).
using OwnClip = std::vector<std::pair<std::string, std::shared_ptr<const std::string>>>;

OwnClip OwnTextClip(const std::string& text);
OwnClip OwnRichTextClip(const std::string& rtf, const std::string& plainText);
OwnClip OwnHtmlClip(const std::string& html, const std::string& plainText);
// As PNG; an empty clip when the picture cannot be encoded.
OwnClip OwnImageClip(const QImage& image);

std::vector<std::string> MimeTypesOf(const OwnClip& clip);
// The snapshot of an own clip, read by the same rules as another program's.
ClipboardSnapshot SnapshotOfOwnClip(const OwnClip& clip, std::uint64_t sizeLimit,
                                    ReadPlainText plain = ReadPlainText::InsteadOfRtf);

}  // namespace sb::platform
