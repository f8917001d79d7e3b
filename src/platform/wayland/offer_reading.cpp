#include "platform/wayland/offer_reading.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>

namespace sb::platform {
namespace {

// The names other programs look for plain UTF-8 text under (X programs
// through XWayland included).
const std::vector<std::string>& TextTypes() {
    static const std::vector<std::string> types = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"};
    return types;
}

void AddText(OwnClip& clip, const std::string& text) {
    auto bytes = std::make_shared<const std::string>(text);
    for (const std::string& t : TextTypes()) clip.emplace_back(t, bytes);
}

}  // namespace

OwnClip OwnTextClip(const std::string& text) {
    OwnClip clip;
    AddText(clip, text);
    return clip;
}

OwnClip OwnRichTextClip(const std::string& rtf, const std::string& plainText) {
    OwnClip clip;
    auto bytes = std::make_shared<const std::string>(rtf);
    clip.emplace_back("text/rtf", bytes);
    clip.emplace_back("application/rtf", bytes);
    AddText(clip, plainText);
    return clip;
}

OwnClip OwnHtmlClip(const std::string& html, const std::string& plainText) {
    OwnClip clip;
    clip.emplace_back("text/html", std::make_shared<const std::string>(html));
    AddText(clip, plainText);
    return clip;
}

OwnClip OwnImageClip(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return {{"image/png", std::make_shared<const std::string>(png.constData(), static_cast<std::size_t>(png.size()))}};
}

std::vector<std::string> MimeTypesOf(const OwnClip& clip) {
    std::vector<std::string> types;
    for (const auto& [type, bytes] : clip) types.push_back(type);
    return types;
}

ClipboardSnapshot SnapshotOfOwnClip(const OwnClip& clip, std::uint64_t sizeLimit, ReadPlainText plain) {
    const FetchFormat fromClip = [&clip](const std::string& type, std::uint64_t budget, std::string& out,
                                         std::uint64_t& tooBig) {
        for (const auto& [t, bytes] : clip) {
            if (t != type) continue;
            if (bytes->size() > budget) {
                tooBig = bytes->size();
                return FetchOutcome::TooBig;
            }
            out = *bytes;
            return FetchOutcome::Data;
        }
        return FetchOutcome::Refused;
    };
    return ReadOffer(MimeTypesOf(clip), sizeLimit, fromClip, plain).value_or(ClipboardSnapshot{});
}

}  // namespace sb::platform
