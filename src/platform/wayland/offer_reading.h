#pragma once
// The formats this program offers when it sets the clipboard itself, and
// the snapshot of such a clip read by the rules of any other offer
// (ReadOffer, platform/clipboard_offer.h).
#include "platform/clipboard.h"
#include "platform/clipboard_offer.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sb::platform {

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
