/*
 * Builds one self-contained HTML page from a view's clip index. It writes a fixed header and
 * style, then one article per record that is not deleted, in reverse index order. Text clips are
 * read from the shared clip buffer, and pictures are read from disk and inlined as base64 data
 * URLs. EscapeHtml guards every string taken from records, and Base64 encodes the picture bytes.
 */
#include "export/category_page.h"

#include "capture/rtf_reader.h"

namespace sb::exporting {

// Works byte by byte, so UTF-8 sequences pass through untouched. Carriage returns are dropped so
// that CRLF text shows single line breaks inside pre.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full group of three bytes gives four characters; the loop stops with 0, 1 or 2 bytes
    // left.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int s : {18, 12, 6, 0}) out += kAlphabet[(v >> s) & 63];
    }
    // Padding example: "Ma" leaves rest 2 and v = 0x4D6100, giving "TWE="; "M" alone gives "TQ==".
    if (const std::size_t rest = bytes.size() - i) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string CategoryPageHtml(const store::DataFolder& folder, const std::string& heading,
                             const std::string& indexPrefix, const std::filesystem::path& imageFolder) {
    const std::string title = EscapeHtml(heading);
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title>\n<style>body{font-family:sans-serif;max-width:60em;margin:auto}"
                       "article{border-bottom:1px solid #ccc;padding:.5em 0}"
                       "pre{white-space:pre-wrap}.date{color:#666}</style></head>\n<body><h1>" +
                       title + "</h1>\n";
    const store::ClipIndex index = folder.IndexOfPrefix(indexPrefix);
    // An unreadable index yields no records, so the page still comes out, with only its heading.
    const auto records = index.ReadAll().value_or(std::vector<store::ClipRecord>{});
    const store::ClipBuffer buffer = folder.Buffer();
    // Walking backwards puts the last record of the index first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const store::ClipRecord& r = *it;
        if (r.IsDeleted()) continue;
        page += "<article><h2>" + EscapeHtml(r.Title) + "</h2><p class=\"date\">" + EscapeHtml(r.DateText);
        if (!r.SourceUrl.empty())
            page += " &middot; <a href=\"" + EscapeHtml(r.SourceUrl) + "\">" + EscapeHtml(r.SourceUrl) + "</a>";
        page += "</p>\n";
        if (r.Kind == store::ckBitmap) {
            const auto path = store::ImagePathForTitle(folder.env(), imageFolder, r.Title);
            // If the title has no path or the file cannot be read, the missing-picture note is
            // shown rather than failing the page.
            const auto bytes = path ? folder.env().ReadWholeFile(*path) : std::nullopt;
            page += bytes ? "<img alt=\"" + EscapeHtml(r.Title) + "\" src=\"data:image/bmp;base64," + Base64(*bytes) +
                                "\">\n"
                          : std::string("<p><em>(picture missing)</em></p>\n");
        } else if (const auto block = buffer.ReadContentBlock(r)) {
            // Rich kinds are reduced to plain text with ReadRtf, which returns whatever text it
            // can recover from damaged input. Other kinds are shown as their raw bytes.
            const bool rich = r.Kind == store::ckRtf || r.Kind == store::ckRtfHtml;
            // A text block ends at its NUL.
            const std::string_view bytes = store::UpToNul(*block);
            page += "<pre>" + EscapeHtml(rich ? capture::ReadRtf(bytes).PlainText() : bytes) + "</pre>\n";
        } else {
            page += "<p><em>(text missing)</em></p>\n";
        }
        page += "</article>\n";
    }
    page += "</body></html>\n";
    return page;
}

}  // namespace sb::exporting
