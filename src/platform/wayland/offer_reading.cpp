#include "platform/wayland/offer_reading.h"

#include "platform/clipboard_offer.h"
#include "platform/html_format.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>

namespace sb::platform {
namespace {

constexpr std::uint64_t kHintLimit = 4096;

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

std::optional<ClipboardSnapshot> ReadOffer(const std::vector<std::string>& mimeTypes, std::uint64_t sizeLimit,
                                           const FetchFormat& fetch, ReadPlainText plain) {
    ClipboardSnapshot s;
    FetchOutcome got = FetchOutcome::Data;
    auto fail = [&]() -> std::optional<ClipboardSnapshot> {
        if (got == FetchOutcome::Stopped) return std::nullopt;
        s = ClipboardSnapshot{};
        if (got == FetchOutcome::Changed) s.outcome = SnapshotOutcome::OwnerChanged;
        if (got == FetchOutcome::TimedOut) s.outcome = SnapshotOutcome::TimedOut;
        return s;
    };
    const ClipboardOffer offer = ClassifyOffer(mimeTypes);
    s.formats = offer.formats;
    if (s.formats.none()) return s;

    std::uint64_t tooBig = 0;
    if (!offer.secretHint.empty()) {
        std::string hint;
        got = fetch(offer.secretHint, kHintLimit, hint, tooBig);
        if (got == FetchOutcome::Changed || got == FetchOutcome::Stopped) return fail();
        s.formats.secret = got != FetchOutcome::Data || HintSaysSecret(hint);
        if (s.formats.secret) return s;
    }

    std::uint64_t used = 0;
    auto fetchInto = [&](const std::string& type, std::string& into) {
        tooBig = 0;
        got = fetch(type, sizeLimit - std::min(used, sizeLimit), into, tooBig);
        if (got == FetchOutcome::Refused) {
            into.clear();
            return true;
        }
        if (got == FetchOutcome::Data) {
            used += into.size();
            return true;
        }
        return false;
    };
    auto stop = [&]() -> std::optional<ClipboardSnapshot> {
        if (got != FetchOutcome::TooBig) return fail();
        const ClipboardFormats formats = s.formats;
        s = ClipboardSnapshot{};
        s.outcome = SnapshotOutcome::TooBig;
        s.formats = formats;
        s.tooBigBytes = used + tooBig;
        return s;
    };

    if (s.formats.text || s.formats.html) {
        // Rich text stands for the plain text: the viewer shows the rich text.
        if (s.formats.rtf) {
            if (!fetchInto(offer.rtf, s.rtf)) return stop();
        }
        if (s.formats.text && (!s.formats.rtf || plain == ReadPlainText::Always)) {
            if (!fetchInto(offer.text, s.text)) return stop();
            if (offer.textIsLatin1) s.text = Latin1ToUtf8(s.text);
        }
        if (s.formats.html) {
            std::string html;
            if (!fetchInto(offer.html, html)) return stop();
            std::string url;
            if (!offer.sourceUrl.empty()) {
                std::string raw;
                if (!fetchInto(offer.sourceUrl, raw)) return stop();
                url = SourceUrlFromBytes(raw);
            }
            s.htmlFormat = BuildHtmlFormat(HtmlBytesToUtf8(html), url);
        }
    } else if (s.formats.image) {
        std::string raw;
        if (!fetchInto(offer.image, raw)) return stop();
        s.image = QImage::fromData(reinterpret_cast<const uchar*>(raw.data()), static_cast<int>(raw.size()));
    }
    return s;
}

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
