#pragma once
// The fixed 564-byte record that describes one clip, and its byte layout.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sb::store {

enum ClipKind : std::int32_t {
    ckText = 0,
    ckRtf = 1,
    ckHtml = 2,
    ckBitmap = 3,
    ckRtfHtml = 4,
};

// Values of ClipRecord::CategoryIndex below zero.
constexpr std::int32_t ciUnfiledImage = -1;
constexpr std::int32_t ciUnfiledText = -2;
constexpr std::int32_t ciDeleted = -3;

constexpr std::size_t kClipRecordSize = 564;

// Field offsets and sizes in the stored record (little-endian, no padding).
namespace layout {
constexpr std::size_t Kind = 0;
constexpr std::size_t ContentOffset = 4;
constexpr std::size_t HtmlOffset = 8;
constexpr std::size_t HtmlLength = 12;
constexpr std::size_t SizeText = 16, SizeTextLen = 30;
constexpr std::size_t Title = 46, TitleLen = 80;
constexpr std::size_t DateText = 126, DateTextLen = 20;
constexpr std::size_t SourceWindow = 146, SourceWindowLen = 110;
constexpr std::size_t SourceUrl = 256, SourceUrlLen = 300;
constexpr std::size_t CategoryIndex = 556;
constexpr std::size_t HotkeyIndex = 560;
}  // namespace layout

using RecordBytes = std::array<char, kClipRecordSize>;

struct ClipRecord {
    std::int32_t Kind = ckText;
    std::int32_t ContentOffset = 0;
    std::int32_t HtmlOffset = 0;
    std::int32_t HtmlLength = 0;
    std::string SizeText;
    std::string Title;
    std::string DateText;
    std::string SourceWindow;
    std::string SourceUrl;
    std::int32_t CategoryIndex = ciUnfiledText;
    std::int32_t HotkeyIndex = -1;

    // Text fields longer than their field are cut at a UTF-8 character
    // boundary so that the NUL always fits; the bytes after it are zero.
    RecordBytes Encode() const;
    // Reads each text field up to its NUL (or the field's end when a damaged
    // record has none).
    static ClipRecord Decode(std::string_view bytes);
    // The same into `into`, whose strings keep their memory (a scan of many
    // records then allocates nothing per record).
    static void DecodeInto(std::string_view bytes, ClipRecord& into);

    bool IsDeleted() const { return CategoryIndex == ciDeleted; }
    bool IsFiled() const { return CategoryIndex >= 0; }
    // Byte length of the content block (HtmlOffset - ContentOffset).
    std::int64_t ContentLength() const {
        return static_cast<std::int64_t>(HtmlOffset) - static_cast<std::int64_t>(ContentOffset);
    }

    friend bool operator==(const ClipRecord&, const ClipRecord&) = default;
};

// Little-endian integer helpers shared by the record formats.
void PutInt32(char* at, std::int32_t value);
std::int32_t GetInt32(const char* at);

}  // namespace sb::store
