/*
 * Checks that a ClipRecord encodes to a fixed 564-byte little-endian block and decodes back. It
 * also checks that over-long texts are cut to fit their fixed-size fields without splitting a
 * UTF-8 character, and that a field lacking its NUL is still read. The TextFit helpers that do the
 * cutting and trimming are tested on their own at the end.
 */
#include "store/clip_record.h"
#include "store/text_fit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sb::store;

TEST(ClipRecordTest, FieldsLandAtTheirOffsetsLittleEndian) {
    ClipRecord r;
    r.Kind = ckRtfHtml;
    r.ContentOffset = 0x01020304;
    r.HtmlOffset = 0x7F000000;
    r.HtmlLength = 5;
    r.SizeText = "640x480";
    r.Title = "Title";
    r.DateText = "16/12/2026  10:00:00";  // 20 bytes: cut to 19
    r.SourceWindow = "Window";
    r.SourceUrl = "http://example.org/";
    r.CategoryIndex = -2;
    r.HotkeyIndex = 7;
    const RecordBytes b = r.Encode();
    ASSERT_EQ(b.size(), 564u);
    EXPECT_EQ(std::string(b.data(), 4), std::string("\x04\0\0\0", 4));
    EXPECT_EQ(std::string(b.data() + 4, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(std::string(b.data() + 8, 4), std::string("\0\0\0\x7F", 4));
    EXPECT_STREQ(b.data() + 16, "640x480");
    EXPECT_STREQ(b.data() + 46, "Title");
    EXPECT_STREQ(b.data() + 126, "16/12/2026  10:00:0");
    EXPECT_STREQ(b.data() + 146, "Window");
    EXPECT_STREQ(b.data() + 256, "http://example.org/");
    // CategoryIndex -2 is stored in two's complement, so its four little-endian bytes read FE FF
    // FF FF.
    EXPECT_EQ(std::string(b.data() + 556, 4), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(std::string(b.data() + 560, 4), std::string("\x07\0\0\0", 4));

    ClipRecord back = ClipRecord::Decode(std::string_view(b.data(), b.size()));
    // Decoding yields the cut date, so the original is set to that value before the whole records
    // are compared.
    r.DateText = "16/12/2026  10:00:0";
    EXPECT_EQ(back, r);
}

TEST(ClipRecordTest, LongTextsStayInsideTheirFieldsAndCutAtCharacterBoundaries) {
    ClipRecord r;
    r.SourceWindow = std::string(200, 'w');
    r.SourceUrl = std::string(400, 'u');
    // 40 two-byte characters = 80 bytes: the 79-byte room holds 39 of them.
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "\xC3\xA4";
    r.Title = umlauts;
    ClipRecord back = ClipRecord::Decode(std::string_view(r.Encode().data(), kClipRecordSize));
    // The window field spans 110 bytes (146 to 256) and the URL field 300 (256 to 556), and each
    // keeps its last byte for the NUL, which leaves 109 and 299 characters.
    EXPECT_EQ(back.SourceWindow, std::string(109, 'w'));
    EXPECT_EQ(back.SourceUrl, std::string(299, 'u'));
    EXPECT_EQ(back.Title.size(), 78u);
    EXPECT_EQ(CharCount(back.Title), 39u);
}

TEST(ClipRecordTest, DamagedFieldWithoutNulIsReadToTheFieldEnd) {
    RecordBytes b{};
    std::memset(b.data() + layout::Title, 'x', layout::TitleLen);  // no NUL in the field
    ClipRecord r = ClipRecord::Decode(std::string_view(b.data(), b.size()));
    // With no NUL the decoder stops at the 80-byte field width, and the all-zero date field that
    // follows decodes as empty.
    EXPECT_EQ(r.Title, std::string(80, 'x'));
    EXPECT_TRUE(r.DateText.empty());
}

TEST(TextFitTest, CutsAndTrims) {
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
    EXPECT_EQ(CutUtf8("a\xE2\x82\xAC", 3), "a");  // the euro sign does not fit
    EXPECT_EQ(CutUtf8("a\xE2\x82\xAC", 4), "a\xE2\x82\xAC");
    EXPECT_EQ(FirstChars("\xC3\xA4\xC3\xB6x", 2), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(TrimControl("\t  alpha \r\n"), "alpha");
    // Control characters are trimmed like spaces, so a string of only spaces and \x01 becomes
    // empty.
    EXPECT_EQ(TrimControl(" \x01 "), "");
}
