#include "platform/clipboard_offer.h"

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
    if (o.text.empty() && Offers(targets, kLatin1TextTarget)) {
        o.text = std::string(kLatin1TextTarget);
        o.textIsLatin1 = true;
    }
    o.rtf = FirstOffered(targets, kRtfTargets);
    if (Offers(targets, kHtmlTarget)) o.html = std::string(kHtmlTarget);
    o.sourceUrl = FirstOffered(targets, kUrlTargets);
    o.image = FirstOffered(targets, kImageTargets);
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

}  // namespace sb::platform
