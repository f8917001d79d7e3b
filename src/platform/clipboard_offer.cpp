/*
 * Sorts a clipboard owner's target names into the formats the capture uses, then reads them into
 * one ClipboardSnapshot through a caller-supplied fetch function. ClassifyOffer picks each
 * format's target by preference; ReadOffer fetches the secret hint, then text, RTF and HTML with
 * page address, or else the picture. All data fetches share one size budget, so the limit bounds
 * their sum. A Changed, TimedOut or TooBig fetch discards everything read so far.
 */
#include "platform/clipboard_offer.h"

#include "platform/html_format.h"

#include <QImage>

#include <algorithm>
#include <array>

namespace sb::platform {

namespace {

// In order of preference: the first one offered is read.
constexpr std::array<std::string_view, 4> kUtf8TextTargets = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                              "text/plain", "TEXT"};
constexpr std::string_view kLatin1TextTarget = "STRING";
constexpr std::array<std::string_view, 2> kRtfTargets = {"text/rtf", "application/rtf"};
constexpr std::string_view kHtmlTarget = "text/html";
constexpr std::array<std::string_view, 2> kUrlTargets = {"chromium/x-source-url", "text/x-moz-url-priv"};
constexpr std::array<std::string_view, 4> kImageTargets = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg"};
constexpr std::string_view kSecretHint = "x-kde-passwordManagerHint";
// The hint is a word; anything longer is no hint.
constexpr std::uint64_t kHintLimit = 4096;

bool Offers(const std::vector<std::string>& targets, std::string_view name) {
    for (const std::string& t : targets)
        if (t == name) return true;
    return false;
}

template <std::size_t N>
std::string FirstOffered(const std::vector<std::string>& targets, const std::array<std::string_view, N>& names) {
    for (std::string_view name : names)
        if (Offers(targets, name)) return std::string(name);
    return {};
}

}  // namespace

ClipboardOffer ClassifyOffer(const std::vector<std::string>& targets) {
    ClipboardOffer o;
    o.text = FirstOffered(targets, kUtf8TextTargets);
    // STRING is taken only when no UTF-8 target is offered, and its bytes are flagged for
    // conversion.
    if (o.text.empty() && Offers(targets, kLatin1TextTarget)) {
        o.text = std::string(kLatin1TextTarget);
        o.textIsLatin1 = true;
    }
    o.rtf = FirstOffered(targets, kRtfTargets);
    if (Offers(targets, kHtmlTarget)) o.html = std::string(kHtmlTarget);
    o.sourceUrl = FirstOffered(targets, kUrlTargets);
    o.image = FirstOffered(targets, kImageTargets);
    // No known image target: take the first "image/" target in the owner's order, e.g.
    // "image/webp".
    if (o.image.empty()) {
        for (const std::string& t : targets) {
            if (t.rfind("image/", 0) == 0) {
                o.image = t;
                break;
            }
        }
    }
    if (Offers(targets, kSecretHint)) o.secretHint = std::string(kSecretHint);
    o.formats.text = !o.text.empty();
    o.formats.rtf = !o.rtf.empty();
    o.formats.html = !o.html.empty();
    o.formats.image = !o.image.empty();
    return o;
}

bool HintSaysSecret(std::string_view hint) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!hint.empty() && blank(hint.front())) hint.remove_prefix(1);
    while (!hint.empty() && blank(hint.back())) hint.remove_suffix(1);
    return hint == "secret";
}

// ASCII bytes pass through; others become two bytes, e.g. 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::optional<ClipboardSnapshot> ReadOffer(const std::vector<std::string>& targets, std::uint64_t sizeLimit,
                                           const FetchFormat& fetch, ReadPlainText plain) {
    ClipboardSnapshot s;
    FetchOutcome got = FetchOutcome::Data;
    // Stopped gives nullopt; otherwise a fresh snapshot replaces any partial data.
    auto fail = [&]() -> std::optional<ClipboardSnapshot> {
        if (got == FetchOutcome::Stopped) return std::nullopt;
        s = ClipboardSnapshot{};
        if (got == FetchOutcome::Changed) s.outcome = SnapshotOutcome::OwnerChanged;
        if (got == FetchOutcome::TimedOut) s.outcome = SnapshotOutcome::TimedOut;
        return s;
    };
    const ClipboardOffer offer = ClassifyOffer(targets);
    s.formats = offer.formats;
    // Nothing usable is offered: a Taken snapshot with every format false, and nothing fetched.
    if (s.formats.none()) return s;

    std::uint64_t tooBig = 0;
    if (!offer.secretHint.empty()) {
        std::string hint;
        // The hint has its own small limit and is not counted in `used`.
        got = fetch(offer.secretHint, kHintLimit, hint, tooBig);
        if (got == FetchOutcome::Changed || got == FetchOutcome::Stopped) return fail();
        // Refused, TimedOut or TooBig leave the hint unknown, which counts as secret; a secret
        // snapshot keeps its formats but no data.
        s.formats.secret = got != FetchOutcome::Data || HintSaysSecret(hint);
        if (s.formats.secret) return s;
    }

    std::uint64_t used = 0;
    auto fetchInto = [&](const std::string& type, std::string& into) {
        tooBig = 0;
        // The budget is what earlier formats left; min keeps it at zero instead of wrapping once
        // `used` passes the limit.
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
        // Only TooBig keeps the formats; e.g. 10 MiB of RTF, then a text fetch reporting 60 MiB,
        // gives 70 MiB.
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
        // Plain text is skipped when rich text stands for it, unless the caller asked for both.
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
        // Data QImage cannot decode leaves a null image while the outcome stays Taken.
        s.image = QImage::fromData(reinterpret_cast<const uchar*>(raw.data()), static_cast<int>(raw.size()));
    }
    return s;
}

}  // namespace sb::platform
