/*
 * Checks WriteRtf against the capture reader: each round-trip case must read back equal to the
 * model, and the output must be 7-bit ASCII with a cp1252 header, font and colour tables, and
 * balanced groups. Single characters are checked against their exact RTF escapes and fallbacks.
 * Unnormalized input must come back merged and rounded to half points. Seeded mutations of an RTF
 * sample show that whatever ReadRtf produces is written so that reading it again gives the same
 * model.
 */
#include "browse/rtf_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/rtf_reader.h"
#include "support/seeded_mutator.h"

namespace sb::browse {
namespace {

using capture::Alignment;
using capture::CharFormat;
using capture::Paragraph;
using capture::ReadRtf;
using capture::Rgb;
using capture::RichText;
using capture::TextRun;

// Builds a run format with the size defaulting to 12 pt and the colour, font family and strike
// unset unless given.
CharFormat Format(bool bold, bool italic, bool underline, double size = 12.0,
                  std::optional<Rgb> color = std::nullopt, std::string family = {},
                  bool strike = false) {
  CharFormat f;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.strike = strike;
  f.pointSize = size;
  f.color = color;
  f.fontFamily = std::move(family);
  return f;
}

Paragraph Para(std::vector<TextRun> runs, Alignment alignment = Alignment::kLeft) {
  return Paragraph{std::move(runs), alignment};
}

struct RoundTripCase {
  const char* name;
  RichText doc;
};

// Cases cover an empty document and an empty paragraph, all styles, sizes including 10.5 and 72,
// colours, fonts including a name with braces and a backslash, every alignment, line breaks and
// tabs, characters RTF must escape, non-ASCII text, and runs starting with blanks and digits. That
// last case would merge into a preceding control word if the writer left out its delimiting space.
std::vector<RoundTripCase> RoundTripCases() {
  const Rgb red{255, 0, 0};
  const Rgb teal{0, 128, 128};
  return {
      {"empty document", RichText{}},
      {"one empty paragraph", RichText{{Para({})}}},
      {"plain text", RichText{{Para({{"Hello, world", {}}})}}},
      {"styles",
       RichText{{Para({{"plain ", {}},
                       {"bold", Format(true, false, false)},
                       {"italic", Format(false, true, false)},
                       {"under", Format(false, false, true)},
                       {"all", Format(true, true, true, 12.0, {}, {}, true)}})}}},
      {"sizes and colours",
       RichText{{Para({{"small", Format(false, false, false, 8.0, red)},
                       {"half", Format(false, false, false, 10.5, teal)},
                       {"huge", Format(true, false, false, 72.0, red)},
                       {"auto", Format(false, false, false, 72.0)}})}}},
      {"fonts",
       RichText{{Para({{"mono", Format(false, false, false, 12.0, {}, "DejaVu Sans Mono")},
                       {"default", {}},
                       {"arial", Format(false, false, false, 12.0, {}, "Arial")},
                       {"odd name", Format(false, false, false, 12.0, {}, "A {b} \\c")}})}}},
      {"paragraphs and alignment",
       RichText{{Para({{"left", {}}}), Para({}, Alignment::kCenter),
                 Para({{"centre", {}}}, Alignment::kCenter),
                 Para({{"right", {}}}, Alignment::kRight),
                 Para({{"justified", {}}}, Alignment::kJustify), Para({})}}},
      {"line breaks and tabs", RichText{{Para({{"a\tb\nc\n\nd", {}}})}}},
      {"characters RTF must escape", RichText{{Para({{"{braces} \\back\\slash; semi", {}}})}}},
      {"non-ASCII",
       RichText{{Para({{"caf\u00e9 \u20ac \u201cq\u201d \u4e2d\u6587 \u0416 \U0001F600 \u00a0x",
                        Format(true, false, false)}})}}},
      {"text starting with blanks and digits",
       RichText{{Para({{"  12 ", Format(true, false, false)}, {"34", {}}})}}},
  };
}

TEST(RtfWriterTest, ReaderGivesTheDocumentBack) {
  for (const auto& c : RoundTripCases()) {
    const std::string rtf = WriteRtf(c.doc);
    EXPECT_EQ(ReadRtf(rtf), c.doc) << c.name << "\n" << rtf;
  }
}

TEST(RtfWriterTest, OutputIsSevenBitRtfWithBalancedGroups) {
  for (const auto& c : RoundTripCases()) {
    const std::string rtf = WriteRtf(c.doc);
    // rfind with position 0 tests that the output starts with this header.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << c.name;
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0"), std::string::npos) << c.name;
    EXPECT_NE(rtf.find("{\\colortbl ;"), std::string::npos) << c.name;
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
      const auto byte = static_cast<unsigned char>(rtf[i]);
      ASSERT_LT(byte, 0x80) << c.name;
      if (rtf[i] == '\\') {
        // Skipping the character after a backslash keeps escaped braces and escaped backslashes
        // from counting as groups.
        ++i;  // an escaped brace is no group
      } else if (rtf[i] == '{') {
        ++depth;
      } else if (rtf[i] == '}') {
        ASSERT_GT(depth, 0) << c.name;
        if (--depth == 0) {
          // The outermost group may close only on the last byte, so nothing follows the document.
          EXPECT_EQ(i, rtf.size() - 1) << c.name;
        }
      }
    }
    EXPECT_EQ(depth, 0) << c.name;
  }
}

TEST(RtfWriterTest, EncodesCharactersWithFallbacks) {
  const struct {
    std::string text;
    std::string rtf;
  } cases[] = {
      {"\u00e9", "\\u233\\'e9"},
      {"\u20ac", "\\u8364\\'80"},
      {"\u4e2d", "\\u20013?"},
      {"\uf0b7", "\\u-3913?"},
      {"\U0001F600", "\\u-10179?\\u-8704?"},
      {"a\tb", "a\\tab b"},
      {"a\nb", "a\\line b"},
      {"{x}\\", "\\{x\\}\\\\"},
      {"a\x01\x7f" "b", "ab"},
      {"bad\xff", "bad\\u-3?"},  // a malformed byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    const std::string rtf = WriteRtf(RichText{{Para({{c.text, {}}})}});
    // A run in the default format follows the 24 half-point size control, and its group closes
    // right after its text.
    EXPECT_NE(rtf.find("\\fs24 " + c.rtf + "}"), std::string::npos) << c.text << "\n" << rtf;
  }
}

TEST(RtfWriterTest, WritesTheNormalizedForm) {
  // Split runs of one format, empty runs and a size between half points.
  const RichText doc{{Para({{"ab", {}}, {"", Format(true, false, false)}, {"cd", {}},
                            {"e", Format(false, false, false, 11.3)}})}};
  const RichText back = ReadRtf(WriteRtf(doc));
  ASSERT_EQ(back.paragraphs.size(), 1u);
  ASSERT_EQ(back.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(back.paragraphs[0].runs[0].text, "abcd");
  EXPECT_EQ(back.paragraphs[0].runs[1].format.pointSize, 11.5);
  EXPECT_EQ(back.PlainText(), doc.PlainText());
}

TEST(RtfWriterTest, WhateverTheReaderGivesSurvivesTheWriter) {
  // Seeded mutations of a document that uses every feature the writer knows.
  const std::string seed =
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1 B b;}}{\\colortbl;\\red1\\green2"
      "\\blue3;}\\f1\\cf1\\b x\\u-10179?\\u-8704?\\'e9\\i{\\*\\x y}\\bin3 abc\\par\\qc"
      "\\ul\\fs19 a\\line\\tab\\strike s\\plain p\\par}";
  sb::test::SeededMutator mutator(99, "{}\\'*;0123456789-bciuflnparst \r\n\t");
  for (int round = 0; round < 3000; ++round) {
    const std::string input = mutator.Mutate(seed, {12, 4, false});
    const RichText doc = ReadRtf(input);
    // The reader's output must be a fixed point of writing and reading again, whatever malformed
    // input produced it.
    ASSERT_EQ(ReadRtf(WriteRtf(doc)), doc) << "round " << round << ": " << input;
  }
}

}  // namespace
}  // namespace sb::browse
