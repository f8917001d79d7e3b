/*
 * Joins the texts of several clip records into one string, with one line feed after each, and
 * turns line feeds into CR LF for writing text files.
 */
#include "paste/collect_text.h"

#include "capture/rtf_reader.h"

namespace sb::paste {

CollectedText CollectClipTexts(const store::ClipIndex& index, const store::ClipBuffer& buffer,
                               const std::vector<std::int64_t>& records) {
    CollectedText out;
    for (std::int64_t r : records) {
        const std::optional<store::ClipRecord> record = index.Read(r);
        std::optional<std::string> block;
        // A picture's content is never read, so it adds an empty text without counting as
        // unreadable.
        if (record && record->Kind != store::ckBitmap) block = buffer.ReadContentBlock(*record);
        if (!record || (record->Kind != store::ckBitmap && !block)) {
            ++out.unreadable;
        } else if (record->Kind == store::ckRtf || record->Kind == store::ckRtfHtml) {
            // Rich text is cut at its first NUL, then parsed, and only its plain text is kept.
            out.text += capture::ReadRtf(std::string(store::UpToNul(*block))).PlainText();
        } else if (block) {
            out.text += store::UpToNul(*block);
        }
        // Each record adds one line feed, unreadable ones included, so n records always give n
        // line feeds.
        out.text += '\n';
    }
    return out;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Example: "a\nb" becomes "a\r\nb"; a lone CR is copied unchanged.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace sb::paste
