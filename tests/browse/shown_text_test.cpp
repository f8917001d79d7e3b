// What the viewer lays out of a text with over-long lines: every line is
// shown up to the bound and cut only at a character boundary, the pieces of
// a load in steps give the same text as all at once, and a "\r\n" is never
// split between two pieces.
#include "browse/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb::browse {
namespace {

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(ShownTextTest, LongLinesAreCutAtACharacterBoundaryWithANote) {
    // Characters of one to four bytes put every byte of a sequence on the bound.
    for (const std::string unit : {"a", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x93\x8E"}) {
        for (std::size_t shift = 0; shift < 4; ++shift) {
            std::string line = std::string(shift, '-');
            while (line.size() < 200) line += unit;
            const std::string text = "short\r\n" + line + "\r\nafter\n" + line;
            std::size_t cut = 0;
            const std::string shown = ShownText(text, 64, &cut);
            SCOPED_TRACE(unit + " shifted by " + std::to_string(shift));
            EXPECT_EQ(cut, 2u);
            EXPECT_TRUE(ValidUtf8(shown)) << shown;
            EXPECT_EQ(shown.substr(0, 7), "short\r\n");
            EXPECT_NE(shown.find("\r\nafter\n"), std::string::npos) << "line ends are kept";
            const std::size_t note = shown.find(" [\xE2\x80\xA6 ");
            ASSERT_NE(note, std::string::npos);
            EXPECT_LE(note - 7, 64u);
            EXPECT_GT(note - 7, 60u) << "no more than one character short of the bound";
            EXPECT_EQ(shown.substr(7, note - 7), line.substr(0, note - 7));
        }
    }
    EXPECT_EQ(ShownText("a line of exactly 20", 20), "a line of exactly 20") << "the bound itself is shown whole";
    EXPECT_EQ(ShownText(std::string(3000, 'x'), 1000).find("2.0 KB more of this line"), 1000u + 6);
}

TEST(ShownTextTest, PiecesGiveTheWholeShownTextAndNeverSplitALineEnd) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        const char* ends[] = {"\n", "\r\n", "\r"};
        text += std::string(static_cast<std::size_t>(i * 7 % 90), 'x') + ends[i % 3];
        if (i % 50 == 0) text += std::string(5000, 'y') + "\r\n";  // cut lines among them
    }
    const std::string whole = ShownText(text, 1000);
    for (const std::size_t size : {1u, 37u, 4096u}) {
        ShownTextPieces pieces(text, 1000);
        std::string joined;
        while (!pieces.done()) {
            const std::string piece = pieces.Next(size);
            ASSERT_FALSE(piece.empty());
            EXPECT_LE(piece.size(), size + 1000 + 200) << "at most one shown line past the size";
            const char last = piece.back();
            EXPECT_TRUE(last == '\n' || last == '\r' || joined.size() + piece.size() == whole.size());
            if (last == '\r') EXPECT_NE(whole[joined.size() + piece.size()], '\n') << "a \\r\\n was split";
            joined += piece;
        }
        EXPECT_EQ(joined, whole) << "pieces of " << size;
        EXPECT_EQ(pieces.linesCut(), 8u);
    }
}

}  // namespace
}  // namespace sb::browse
