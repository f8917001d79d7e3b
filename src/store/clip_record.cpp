/*
 * Converts a ClipRecord to and from its fixed-size stored form: integers go through PutInt32 and
 * GetInt32 in little-endian order, and texts through zero-padded fields that end in a NUL.
 */
#include "clip_record.h"

#include "text_fit.h"

#include <cstring>

namespace sb::store {
namespace {

void PutText(char* record, std::size_t offset, std::size_t fieldLen, const std::string& text) {
    // One byte is kept back, so in Encode's zeroed record the field always ends in a NUL; CutUtf8
    // cuts at a character boundary.
    const std::string fitted = CutUtf8(text, fieldLen - 1);
    std::memcpy(record + offset, fitted.data(), fitted.size());
    // The rest of the field (the NUL included) stays zero.
}

void GetText(std::string_view record, std::size_t offset, std::size_t fieldLen, std::string& out) {
    std::string_view field = record.substr(offset, fieldLen);
    const auto nul = field.find('\0');
    // A field with no NUL is taken whole; assign reuses out's storage when one record is decoded
    // into again and again.
    out.assign(nul == std::string_view::npos ? field : field.substr(0, nul));
}

}  // namespace

void PutInt32(char* at, std::int32_t value) {
    // Bytes are written low first whatever the host's order: 0x01020304 is stored as 04 03 02 01,
    // and -1 as four 0xFF bytes.
    const auto u = static_cast<std::uint32_t>(value);
    at[0] = static_cast<char>(u & 0xFF);
    at[1] = static_cast<char>((u >> 8) & 0xFF);
    at[2] = static_cast<char>((u >> 16) & 0xFF);
    at[3] = static_cast<char>((u >> 24) & 0xFF);
}

std::int32_t GetInt32(const char* at) {
    // Reading through unsigned char keeps bytes of 0x80 and above from sign-extending into the
    // higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}

RecordBytes ClipRecord::Encode() const {
    // Zero-filling gives gaps and unused field tails fixed zero bytes, which PutText relies on for
    // its NUL.
    RecordBytes r{};
    PutInt32(r.data() + layout::Kind, Kind);
    PutInt32(r.data() + layout::ContentOffset, ContentOffset);
    PutInt32(r.data() + layout::HtmlOffset, HtmlOffset);
    PutInt32(r.data() + layout::HtmlLength, HtmlLength);
    PutText(r.data(), layout::SizeText, layout::SizeTextLen, SizeText);
    PutText(r.data(), layout::Title, layout::TitleLen, Title);
    PutText(r.data(), layout::DateText, layout::DateTextLen, DateText);
    PutText(r.data(), layout::SourceWindow, layout::SourceWindowLen, SourceWindow);
    PutText(r.data(), layout::SourceUrl, layout::SourceUrlLen, SourceUrl);
    PutInt32(r.data() + layout::CategoryIndex, CategoryIndex);
    PutInt32(r.data() + layout::HotkeyIndex, HotkeyIndex);
    return r;
}

ClipRecord ClipRecord::Decode(std::string_view bytes) {
    ClipRecord c;
    DecodeInto(bytes, c);
    return c;
}

void ClipRecord::DecodeInto(std::string_view bytes, ClipRecord& c) {
    // A short slice yields a default record instead of a read past its end; longer input uses only
    // its first record's worth.
    if (bytes.size() < kClipRecordSize) {
        c = ClipRecord{};
        return;
    }
    const char* b = bytes.data();
    c.Kind = GetInt32(b + layout::Kind);
    c.ContentOffset = GetInt32(b + layout::ContentOffset);
    c.HtmlOffset = GetInt32(b + layout::HtmlOffset);
    c.HtmlLength = GetInt32(b + layout::HtmlLength);
    GetText(bytes, layout::SizeText, layout::SizeTextLen, c.SizeText);
    GetText(bytes, layout::Title, layout::TitleLen, c.Title);
    GetText(bytes, layout::DateText, layout::DateTextLen, c.DateText);
    GetText(bytes, layout::SourceWindow, layout::SourceWindowLen, c.SourceWindow);
    GetText(bytes, layout::SourceUrl, layout::SourceUrlLen, c.SourceUrl);
    c.CategoryIndex = GetInt32(b + layout::CategoryIndex);
    c.HotkeyIndex = GetInt32(b + layout::HotkeyIndex);
}

}  // namespace sb::store
