/*
 * Checks how the clip buffer file lays out blocks and reads them back. Each text block is the
 * text, a NUL and one more byte, appended at the buffer end, and that end is recovered when the
 * file is reopened. HTML clipboard data is split into a source address and a kept block. A
 * record's offsets are checked against each other and against the buffer, so a damaged record
 * gives no block.
 */
#include "store/clip_buffer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace sb::store;
using sb::test::TempFolder;

// "abc" takes 3 + 1 + 1 = 5 bytes at offset 0. The empty text takes 0 + 2 = 2 bytes at offset 5,
// so the end is 7 and four NULs follow abc.
TEST(ClipBufferTest, TextBlockIsTextNulAndOneMoreByte) {
    TempFolder t;
    ClipBuffer buf(t / "clipsave.buf");
    buf.Open();
    std::int64_t off = -1, len = -1;
    ASSERT_TRUE(buf.AppendViewerText("abc", &off, &len));
    EXPECT_EQ(off, 0);
    EXPECT_EQ(len, 5);
    ASSERT_TRUE(buf.AppendViewerText("", &off, &len));
    EXPECT_EQ(off, 5);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(buf.BufferEnd(), 7);
    EXPECT_EQ(t.read("clipsave.buf"), std::string("abc\0\0\0\0", 7));

    // A text's content block runs from ContentOffset up to HtmlOffset, here bytes 0..5, which
    // UpToNul trims to abc.
    ClipRecord r;
    r.ContentOffset = 0;
    r.HtmlOffset = 5;
    EXPECT_EQ(UpToNul(*buf.ReadContentBlock(r)), "abc");
}

TEST(ClipBufferTest, BufferEndSurvivesARestart) {
    TempFolder t;
    {
        ClipBuffer buf(t / "clipsave.buf");
        buf.Open();
        ASSERT_TRUE(buf.AppendViewerText("hello", nullptr, nullptr));
    }
    // The reopened buffer takes its end from the file: hello is 5 + 2 = 7 bytes, so the next block
    // starts at 7.
    ClipBuffer again(t / "clipsave.buf");
    again.Open();
    EXPECT_EQ(again.BufferEnd(), 7);
    std::int64_t off = 0;
    ASSERT_TRUE(again.AppendViewerText("x", &off, nullptr));
    EXPECT_EQ(off, 7);
}

// One input to CutHtmlFormat, with the address and the kept block it must give.
struct HtmlCase {
    const char* name;
    std::string data;
    std::string url;
    std::string block;
};

TEST(ClipBufferTest, HtmlFormatIsCutIntoAddressAndBlock) {
    const std::string frag = "<html><body>x</body></html>";
    // After SourceURL: the address ends one byte before the first LF, and the block starts at that
    // byte. With CRLF the block opens with \r\n; with a bare LF the address's last character moves
    // into the block. With no LF the address is the rest and the block is empty.
    const HtmlCase cases[] = {
        {"source url with CRLF", "Version:0.9\r\nSourceURL:http://a.example/p?q=1\r\n" + frag, "http://a.example/p?q=1",
         "\r\n" + frag},
        {"source url with bare LF loses its last character", "SourceURL:http://a.example/x\n<p>", "http://a.example/",
         "x\n<p>"},
        {"no source url keeps from <html", "Version:0.9\r\nStartHTML:10\r\n" + frag, "", frag},
        {"neither keeps everything", "<p>plain fragment</p>", "", "<p>plain fragment</p>"},
        {"cut at the first NUL", std::string("<p>a</p>\0junk", 13), "", "<p>a</p>"},
        {"source url without line feed", "SourceURL:http://tail.example", "http://tail.example", ""},
        // "SourceURL" is the header's own spelling; pages write <HTML> too,
        // and the header must not become part of the page.
        {"SourceURL only as spelled, <html in any case", "sourceurl:x\r\n<HTML>", "", "<HTML>"},
        {"capitals without a source url", "Version:0.9\r\nStartHTML:10\r\n<HTML><BODY>x", "", "<HTML><BODY>x"},
    };
    for (const auto& c : cases) {
        const HtmlCut cut = CutHtmlFormat(c.data);
        EXPECT_EQ(cut.sourceUrl, c.url) << c.name;
        EXPECT_EQ(cut.htmlBlock, c.block) << c.name;
    }
}

// Of a 400-byte address only the first 299 bytes are kept.
TEST(ClipBufferTest, LongAddressKeeps299Bytes) {
    const std::string url(400, 'u');
    EXPECT_EQ(CutHtmlFormat("SourceURL:" + url + "\r\n<html>").sourceUrl, std::string(299, 'u'));
}

TEST(ClipBufferTest, HtmlCaptureFillsRecordAndRemembersLastData) {
    TempFolder t;
    ClipBuffer buf(t / "clipsave.buf");
    buf.Open();
    ClipRecord r;
    std::int64_t contentLen = 0, htmlOff = 0, htmlLen = 0;
    // RTF data is cut at its first NUL like text: the 9 bytes of {\rtf1 x}, a NUL and one more
    // byte give 11, and LastRtf keeps the 9.
    ASSERT_TRUE(buf.AppendClipboardFormat(0, std::string("{\\rtf1 x}\0rest", 14), r, nullptr, &contentLen));
    EXPECT_EQ(contentLen, 11);
    EXPECT_EQ(buf.LastRtf(), "{\\rtf1 x}");
    const std::string data = "SourceURL:http://s.example/\r\n<html>y</html>";
    // The HTML block goes right after the 11 RTF bytes. The record receives the address, while
    // LastHtml keeps the data whole, header included.
    ASSERT_TRUE(buf.AppendClipboardFormat(1, data, r, &htmlOff, &htmlLen));
    EXPECT_EQ(htmlOff, 11);
    EXPECT_EQ(r.SourceUrl, "http://s.example/");
    EXPECT_EQ(buf.LastHtml(), data);
    r.ContentOffset = 0;
    r.HtmlOffset = static_cast<std::int32_t>(htmlOff);
    r.HtmlLength = static_cast<std::int32_t>(htmlLen);
    EXPECT_EQ(*buf.ReadHtmlBlock(r), "\r\n<html>y</html>");
}

// A record whose offsets do not fit each other or the buffer (torn by a
// power cut in the middle of a rewrite, or a damaged index) is damaged: it
// is never read as an empty or a shortened clip, and never makes a huge read.
TEST(ClipBufferTest, DamagedOffsetsAreToldNotReadAsEmptyBlocks) {
    TempFolder t;
    ClipBuffer buf(t / "clipsave.buf");
    buf.Open();
    std::int64_t first = 0, firstLen = 0, second = 0, secondLen = 0;
    // Three blocks lie back to back: 5 bytes, "second" as 6 + 2 = 8 bytes, and 14 raw bytes, 27 in
    // all.
    ASSERT_TRUE(buf.AppendViewerText("abc", &first, &firstLen));      // 0..5
    ASSERT_TRUE(buf.AppendViewerText("second", &second, &secondLen));  // 5..13
    ASSERT_TRUE(buf.AppendRaw("<html>x</html>", nullptr));             // 13..27
    auto record = [](std::int32_t content, std::int32_t html, std::int32_t htmlLength, std::int32_t kind = ckText) {
        ClipRecord r;
        r.Kind = kind;
        r.ContentOffset = content;
        r.HtmlOffset = html;
        r.HtmlLength = htmlLength;
        return r;
    };
    struct Case {
        const char* name;
        ClipRecord r;
        bool damaged;
    };
    // Damage gives an empty string for a sound record and a description otherwise, and
    // ReadContentBlock then gives nothing. The torn cases (5, 27) and (0, 9) stay inside the 27
    // bytes, so staying in bounds alone does not make a record sound.
    const Case cases[] = {
        {"the first clip", record(0, 5, 0), false},
        {"an HTML clip", record(5, 13, 14, ckHtml), false},
        {"start after the end", record(3, 1, 0), true},
        {"negative start", record(-5, 2, 0), true},
        {"HTML far past the end", record(5, 13, 0x7FFFFFFF, ckHtml), true},
        {"ends past the end", record(5, 40, 0), true},
        {"negative HTML length", record(5, 13, -1, ckHtml), true},
        {"torn: the new start, the old end", record(5, 27, 0), true},
        {"torn: an end in the middle of a text", record(0, 9, 0), true},
        {"no text at all", record(5, 5, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!buf.Damage(c.r).empty(), c.damaged) << c.name << ": " << buf.Damage(c.r);
        EXPECT_EQ(!buf.ReadContentBlock(c.r), c.damaged) << c.name;
    }
    // A sound content block keeps both trailing NULs; only UpToNul trims them.
    EXPECT_EQ(*buf.ReadContentBlock(cases[0].r), std::string("abc\0\0", 5));
    EXPECT_EQ(*buf.ReadHtmlBlock(cases[1].r), "<html>x</html>");
    // An HTML length of 0x7FFFFFFF gives no block instead of a read past the 27 bytes.
    EXPECT_FALSE(buf.ReadHtmlBlock(cases[4].r));
    // A picture has no place in the buffer.
    EXPECT_EQ(buf.Damage(record(0, 0, 0, ckBitmap)), "");
}
