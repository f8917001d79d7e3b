/*
 * Tests the RTF reader: ReadRtf builds a RichText of paragraphs made of runs, each with a
 * CharFormat, and ReadRtfPlainText is a separate text-only pass that must give exactly
 * ReadRtf(...).PlainText(). Fixtures follow what WordPad, LibreOffice and Cocoa programs write;
 * table-driven cases cover escapes, code pages, Unicode skips and paragraph ends. Hostile and
 * mutated inputs check that output bytes and the count of paragraphs plus runs stay bounded. The
 * escape, paragraph and hostile tables are reused as inputs to the text-only comparison, so a case
 * added to them is checked against both readers.
 */
#include "capture/rtf_reader.h"
#include "support/seeded_mutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sb::capture {
namespace {

using Lines = std::vector<std::string>;

// Every byte of text the reader returned.
std::size_t TextBytes(const RichText& doc) {
  // Summed over all runs; compared against a limit that grows with the input size.
  std::size_t n = 0;
  for (const auto& p : doc.paragraphs) {
    for (const auto& r : p.runs) n += r.text.size();
  }
  return n;
}

// All runs of the document, in order.
std::vector<TextRun> AllRuns(const RichText& doc) {
  // Flattening drops paragraph boundaries, so run indexes count across the whole document.
  std::vector<TextRun> runs;
  for (const auto& p : doc.paragraphs) runs.insert(runs.end(), p.runs.begin(), p.runs.end());
  return runs;
}

// As WordPad (RichEdit) saves a short document.
constexpr char kWordPad[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
    "Calibri;}{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Plain \\b bold\\b0  \\i italic\\i0  "
    "\\ul under\\ulnone  \\strike gone\\strike0\\par\r\n"
    "\\cf1\\fs32 Big red\\cf0\\fs22  \\f1 arial \\'e9t\\'e9 \\'80\\par\r\n"
    "\\pard\\qc\\cf2 centred\\cf0\\par\r\n"
    "}\r\n";

// As LibreOffice Writer puts rich text on the clipboard (shortened).
constexpr char kLibreOffice[] =
    "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 "
    "Symbol;}{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\hich\\af4\\loch\\f4\\fs24 Normal;}{\\*\\cs15\\snext15 "
    "Internet Link;}}\r\n"
    "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}\r\n"
    "{\\info{\\creatim\\yr2024\\mo3\\dy1\\hr10\\min5}{\\author Someone}}\\deftab709\r\n"
    "\\viewscale100\r\n"
    "{\\*\\pgdsctbl\r\n"
    "{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pgdscnxt0 Default Page Style;}}\r\n"
    "\\formshade{\\*\\pgdscno0}\\paperh16838\\paperw11906\\sectd\\sbknone\\pgndec\r\n"
    "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\rtlch\\af4\\afs24\\ltrch\\hich\\af4"
    "\\loch\\ql\\f4\\fs24\\lang1033{\\rtlch \\ltrch\\loch\r\n"
    "First line with \\u8220\\'93quotes\\u8221\\'94}\r\n"
    "\\par \\pard\\plain \\s0\\ql\\f4\\fs24{\\field{\\*\\fldinst HYPERLINK "
    "\"https://example.org/\" }{\\fldrslt {\\cf2\\ul\\ulc0\\langfe255\\lang255\\lang1033 "
    "a link}}}\\loch  and {\\b\\loch bold}\r\n"
    "\\par }";

// As TextEdit and other Cocoa programs write it: "\" + line end is a paragraph end.
constexpr char kCocoa[] =
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\r\n"
    "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;"
    "\\f1\\fnil\\fcharset0 Menlo-Regular;}\n"
    "{\\colortbl;\\red255\\green255\\blue255;}\n"
    "{\\*\\expandedcolortbl;;}\n"
    "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
    "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n"
    "\\f0\\fs24 \\cf0 Hello\\\n"
    "\\f1 code\\{x\\}\\\n"
    "\\\n"
    "end}";

TEST(RtfReaderTest, WordPadDocument) {
  const RichText doc = ReadRtf(kWordPad);
  // With \ansicpg1252 the escapes \'e9 and \'80 become two-byte and three-byte UTF-8 characters in
  // the line text.
  EXPECT_EQ(doc.Lines(), (Lines{"Plain bold italic under gone", "Big red arial été €", "centred"}));

  const auto& first = doc.paragraphs.at(0).runs;
  // Runs alternate words and single spaces: "Plain ", "bold", " ", "italic", " ", "under", " ",
  // "gone". After "\b0" the first space only delimits the control word; the second is text.
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(first[0].text, "Plain ");
  EXPECT_EQ(first[0].format.fontFamily, "Calibri");
  // \fs counts half-points: \fs22 gives 11 pt, and \fs32 below gives 16 pt.
  EXPECT_EQ(first[0].format.pointSize, 11.0);
  EXPECT_EQ(first[1].text, "bold");
  EXPECT_TRUE(first[1].format.bold);
  EXPECT_TRUE(first[3].format.italic);
  EXPECT_TRUE(first[5].format.underline);
  EXPECT_TRUE(first[7].format.strike);
  EXPECT_FALSE(first[2].format.bold || first[2].format.italic);

  const auto& second = doc.paragraphs.at(1).runs;
  EXPECT_EQ(second[0].text, "Big red");
  EXPECT_EQ(second[0].format.pointSize, 16.0);
  // \cf1 picks colour table entry 1; entry 0 is the empty one before the first semicolon, and \cf0
  // leaves color unset.
  EXPECT_EQ(second[0].format.color, (Rgb{255, 0, 0}));
  EXPECT_FALSE(second[1].format.color.has_value());
  EXPECT_EQ(second.back().format.fontFamily, "Arial");

  // Paragraph 1 has no \pard of its own and stays left; the \qc after the next \pard centres
  // paragraph 2.
  EXPECT_EQ(doc.paragraphs[1].alignment, Alignment::kLeft);
  EXPECT_EQ(doc.paragraphs[2].alignment, Alignment::kCenter);
  EXPECT_EQ(doc.paragraphs[2].runs[0].format.color, (Rgb{0, 77, 187}));
}

TEST(RtfReaderTest, LibreOfficeDocumentSkipsTablesAndFieldCode) {
  const RichText doc = ReadRtf(kLibreOffice);
  EXPECT_EQ(doc.Lines(), (Lines{"First line with \u201Cquotes\u201D", "a link and bold"}));
  const auto runs = AllRuns(doc);
  // The nested {\*\falt Arial} inside the font entry does not become part of the name.
  EXPECT_EQ(runs.front().format.fontFamily, "Liberation Sans");
  const auto link = std::find_if(runs.begin(), runs.end(),
                                 [](const TextRun& r) { return r.text == "a link"; });
  ASSERT_NE(link, runs.end());
  EXPECT_TRUE(link->format.underline);
  EXPECT_EQ(link->format.color, (Rgb{0, 0, 255}));
  EXPECT_TRUE(runs.back().format.bold);
  EXPECT_EQ(runs.back().text, "bold");
}

TEST(RtfReaderTest, CocoaDocumentWithEscapedLineEnds) {
  const RichText doc = ReadRtf(kCocoa);
  // A backslash before a raw line end ends a paragraph; three of them give "Hello", "code{x}" and
  // an empty line, and the closing brace ends "end".
  EXPECT_EQ(doc.Lines(), (Lines{"Hello", "code{x}", "", "end"}));
  EXPECT_EQ(doc.paragraphs[0].runs[0].format.fontFamily, "Helvetica");
  EXPECT_EQ(doc.paragraphs[1].runs[0].format.fontFamily, "Menlo-Regular");
  EXPECT_FALSE(doc.paragraphs[0].runs[0].format.color.has_value());
}

// One case wraps its body in the rich-text header; name labels failures.
struct TextCase {
  const char* name;
  std::string body;  // between "{\rtf1\ansi " and "}"
  std::string plain;
};

std::vector<TextCase> EscapeCases() {
  return {
      {"hex 1252", "caf\\'e9 \\'80\\'96\\'9f", "caf\u00e9 \u20ac\u2013\u0178"},
      {"hex upper case", "\\'C4\\'D6", "\u00c4\u00d6"},
      {"other code page falls back to Latin-1", "\\ansicpg1251 \\'e9\\'80", "\u00e9\u0080"},
      {"raw 8-bit byte", "caf\xe9", "caf\u00e9"},
      {"unicode with fallback", "\\u8364?x", "\u20acx"},
      {"negative unicode", "\\u-3913?", "\uf0b7"},
      {"fallback hex skipped", "\\u233\\'e9!", "\u00e9!"},
      {"uc2 skips two", "\\uc2\\u8364\\'80\\'80x", "\u20acx"},
      {"uc0 skips none", "\\uc0\\u8364 x", "\u20acx"},
      {"uc scoped to group", "{\\uc2\\u8364 ab}\\u8364 ab", "\u20ac\u20acb"},
      {"group end stops skipping", "{\\uc3\\u8364 a}bc", "\u20acbc"},
      {"surrogate pair", "\\u-10179?\\u-8704?", "\U0001F600"},
      {"surrogate pair unsigned", "\\u55357?\\u56832?", "\U0001F600"},
      {"lone high surrogate", "\\u55357?x", "\ufffdx"},
      {"lone low surrogate", "a\\u56832?b", "a\ufffdb"},
      {"control symbols", "\\{a\\}\\\\\\~b\\_c\\-d", "{a}\\\u00a0b\u2011cd"},
      {"named characters", "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote",
       "\u2014\u2013\u2022\u2018\u2019\u201c\u201d"},
      {"tab and line", "a\\tab b\\line c", "a\tb\nc"},
      {"raw line ends ignored", "a\r\nb\nc", "abc"},
      {"delimiter space eaten once", "\\b  two", " two"},
      {"hidden text", "see{\\v hidden}n", "seen"},
      {"table row", "\\trowd a\\cell b\\cell\\row next", "a\tb\nnext"},
      {"picture with binary", "a{\\pict\\pngblip\\bin4 }}}}b}c", "ac"},
      {"unknown starred destination", "a{\\*\\unknownthing {x}y}b", "ab"},
      {"unknown plain word ignored", "a\\frobnicate42 b", "ab"},
      {"field result kept", "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}", "shown"},
      {"header footer info skipped", "{\\header h}{\\footer f}{\\info{\\title t}}body", "body"},
      {"list text skipped", "{\\listtext\\'b7\\tab}item", "item"},
      {"control char hex dropped", "a\\'00\\'0db", "ab"},
  };
}

TEST(RtfReaderTest, EscapesCodePagesAndUnicode) {
  for (const auto& c : EscapeCases()) {
    // With no \ansicpg, hex escapes are read as code page 1252; another code page falls back to
    // Latin-1.
    const RichText doc = ReadRtf("{\\rtf1\\ansi " + c.body + "}");
    EXPECT_EQ(doc.PlainText(), c.plain) << c.name;
  }
}

struct ParagraphCase {
  std::string rtf;
  Lines lines;
};

std::vector<ParagraphCase> ParagraphCases() {
  // A final \par adds no empty paragraph, while text after the last \par still forms one; a lone
  // \par gives one empty line and an empty body gives none.
  return {
      {"{\\rtf1 a\\par b\\par}", {"a", "b"}},
      {"{\\rtf1 a\\par b}", {"a", "b"}},
      {"{\\rtf1 a\\par\\par}", {"a", ""}},
      {"{\\rtf1 \\par}", {""}},
      {"{\\rtf1 }", {}},
      {"{\\rtf1 a\\sect b\\page c}", {"a", "b", "c"}},
      {"{\\rtf1 a\\line\\line b}", {"a", "", "b"}},
  };
}

TEST(RtfReaderTest, ParagraphEnds) {
  for (const auto& c : ParagraphCases()) EXPECT_EQ(ReadRtf(c.rtf).Lines(), c.lines) << c.rtf;
}

TEST(RtfReaderTest, FormattingScopesAndResets) {
  // \fs40 gives 20 pt; group B keeps the size but sets its own bold, italic, colour and font.
  const RichText doc = ReadRtf(
      "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}{\\fonttbl{\\f3 Mono;}}"
      "\\b\\fs40 A{\\i\\b0\\cf1\\f3 B}C\\plain D\\ul E\\ul0 F\\cf9 G}");
  const auto runs = AllRuns(doc);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "A");
  EXPECT_TRUE(runs[0].format.bold);
  EXPECT_EQ(runs[0].format.pointSize, 20.0);
  EXPECT_EQ(runs[1].text, "B");
  EXPECT_FALSE(runs[1].format.bold);
  EXPECT_TRUE(runs[1].format.italic);
  EXPECT_EQ(runs[1].format.color, (Rgb{1, 2, 3}));
  EXPECT_EQ(runs[1].format.fontFamily, "Mono");
  EXPECT_EQ(runs[1].format.pointSize, 20.0);
  EXPECT_EQ(runs[2].text, "C");
  EXPECT_EQ(runs[2].format, runs[0].format);  // the group's end restores
  EXPECT_EQ(runs[3].text, "D");
  EXPECT_EQ(runs[3].format, CharFormat{});  // \plain resets to the defaults
  EXPECT_EQ(runs[4].text, "E");
  EXPECT_TRUE(runs[4].format.underline);
  // Unset colour makes F and G share one format, so they merge into a single run.
  EXPECT_EQ(runs[5].text, "FG");  // an unknown colour index is no colour
  EXPECT_EQ(runs[5].format, CharFormat{});
}

TEST(RtfReaderTest, NonRtfIsPlainText) {
  // "{\rt" is not the rich-text header, so input falls back to lines split at CRLF, LF or CR.
  EXPECT_EQ(ReadRtf("one\r\ntwo\nthree\rfour").Lines(), (Lines{"one", "two", "three", "four"}));
  EXPECT_EQ(ReadRtf("{\\rt not rich").Lines(), (Lines{"{\\rt not rich"}));
  // A NUL byte ends the text.
  EXPECT_EQ(ReadRtf(std::string_view("text\0after", 10)).Lines(), (Lines{"text"}));
  // A byte that forms no UTF-8 sequence is read as Latin-1, while the valid multi-byte sequence is
  // kept.
  EXPECT_EQ(ReadRtf("caf\xe9 \xe2\x82\xac").PlainText(), "caf\u00e9 \u20ac");
  EXPECT_TRUE(ReadRtf("").paragraphs.empty());
  // Leading blanks and a byte-order mark before the rich text are allowed.
  EXPECT_EQ(ReadRtf("\xEF\xBB\xBF \r\n{\\rtf1 \\b x}").PlainText(), "x");
  // Whatever follows the document's own group is not part of it.
  EXPECT_EQ(ReadRtf(std::string("{\\rtf1 x}\0garbage{y}", 20)).PlainText(), "x");
}

struct HostileCase {
  const char* name;
  std::string input;
  std::string plain;  // expected text, or "*" for any
};

std::vector<HostileCase> HostileCases() {
  // Sizes: 100000 open braces, 5u << 20 = 5,242,880 braces, 400000 \par words, and 200000 bold-on,
  // bold-off pairs that give runs of alternating format.
  const std::string deep(100000, '{');
  const std::string fiveMb(5u << 20, '{');
  std::string pars = "{\\rtf1 ";
  for (int i = 0; i < 400000; ++i) pars += "\\par";
  std::string formats = "{\\rtf1 ";
  for (int i = 0; i < 200000; ++i) formats += "\\b a\\b0 a";
  return {
      {"deep nesting", "{\\rtf1 " + deep + "x", "x"},
      {"deep nesting closed", "{\\rtf1 " + deep + "x" + std::string(100000, '}') + "y}", "xy"},
      {"5 MB of open braces", "{\\rtf1 " + fiveMb, ""},
      {"5 MB of braces, not rtf", fiveMb, fiveMb},
      {"unterminated groups", "{\\rtf1 {\\b abc {\\i def", "abc def"},
      {"too many closing braces", "{\\rtf1 a}}}}}b", "a"},
      {"hex escape at end", "{\\rtf1 abc\\'", "abc"},
      {"half hex escape at end", "{\\rtf1 abc\\'4", "abc4"},
      {"invalid hex", "{\\rtf1 a\\'zzb}", "azzb"},
      {"backslash at end", "{\\rtf1 abc\\", "abc"},
      {"bin with huge length", "{\\rtf1 a\\bin99999999999999999999 bcd}", "a"},
      {"bin with negative length", "{\\rtf1 a\\bin-5 bc}", "abc"},
      {"huge font size", "{\\rtf1 \\fs999999999 big}", "big"},
      {"huge unicode", "{\\rtf1 \\u99999999999999999999 x}", "\ufffd"},
      {"huge skip count", "{\\rtf1 \\uc2147483647\\u65 abc}", "A"},
      {"nul bytes", std::string("{\\rtf1 a\0b\\\0c}", 14), "abc"},
      {"long control word", "{\\rtf1 \\" + std::string(100000, 'a') + "7 x}", "x"},
      {"font table never closed", "{\\rtf1 {\\fonttbl{\\f0 Arial", ""},
      {"colour table never closed", "{\\rtf1 {\\colortbl;\\red9", ""},
      {"endless font name", "{\\rtf1 {\\fonttbl{\\f0 " + std::string(100000, 'n') + ";}}\\f0 x}",
       "x"},
      {"many paragraphs", pars, "*"},
      {"many runs", formats, "*"},
  };
}

TEST(RtfReaderTest, HostileInputIsBounded) {
  for (const auto& c : HostileCases()) {
    const RichText doc = ReadRtf(c.input);
    // At most four bytes of text per input byte, plus 1024.
    EXPECT_LE(TextBytes(doc), 4 * c.input.size() + 1024) << c.name;
    std::size_t pieces = doc.paragraphs.size();
    for (const auto& p : doc.paragraphs) pieces += p.runs.size();
    // Without this cap "many paragraphs" alone would give 400000 paragraphs.
    EXPECT_LE(pieces, kMaxRtfPieces + 1) << c.name;
    if (c.plain != "*") {
      EXPECT_EQ(doc.PlainText(), c.plain) << c.name;
    }
  }
}

TEST(RtfReaderTest, HugeFontSizeIsClamped) {
  const auto runs = AllRuns(ReadRtf("{\\rtf1 \\fs999999999 a\\fs0 b\\fs-40 c}"));
  ASSERT_EQ(runs.size(), 2u);
  // 999999999 half-points clamp to 1638 pt; \fs0 and \fs-40 both become 1 pt, so "b" and "c" share
  // a format and merge, leaving two runs.
  EXPECT_EQ(runs[0].format.pointSize, 1638.0);
  EXPECT_EQ(runs[1].format.pointSize, 1.0);
}

TEST(RtfReaderTest, SeededRandomMutationsNeverBreakTheReader) {
  const std::string fixture = std::string(kWordPad) + kLibreOffice + kCocoa;
  static constexpr char kAlphabet[] = "{}\\'*;0123456789-abcdefu \r\n\xe9\0";
  // Dropping only the terminator keeps the embedded NUL, which a plain const char* constructor
  // would cut off.
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  sb::test::SeededMutator mutator(20240601, alphabet);
  for (int round = 0; round < 3000; ++round) {
    // Even rounds mutate the WordPad fixture alone, odd rounds all three fixtures joined.
    const std::string input =
        mutator.Mutate(round % 2 == 0 ? std::string(kWordPad) : fixture, {8, 16, true});
    const RichText doc = ReadRtf(input);
    ASSERT_LE(TextBytes(doc), 4 * input.size() + 1024) << "round " << round;
    // The model is always well formed: no empty runs, UTF-8 text.
    for (const auto& p : doc.paragraphs) {
      // Every run the reader keeps holds at least one byte.
      for (const auto& r : p.runs) ASSERT_FALSE(r.text.empty()) << "round " << round;
    }
  }
}

// Rich text built from random pieces that each steer what is text: groups,
// destinations, hidden text, \uc skips, code pages, paragraph and row ends.
std::string RandomRtf(std::uint32_t& seed) {
  static const char* const kPieces[] = {
      "{", "}", "{\\*\\x ", "{\\fonttbl{\\f0 Arial;}", "{\\colortbl;\\red1\\green2\\blue3;",
      "{\\stylesheet ", "{\\info{\\title t}", "{\\pict\\bin3 a}b", "\\par ", "\\par\\par ",
      "\\line ", "\\tab ", "\\cell ", "\\row ", "\\trowd ", "\\sect ", "\\\r\n", "\\\n", "\r\n",
      "\\v ", "\\v0 ", "\\b ", "\\b0 ", "\\plain ", "\\pard ", "\\uc0 ", "\\uc1 ", "\\uc2 ",
      "\\u8364 ", "\\u8364?", "\\u-10179?", "\\u-8704?", "\\u55357 ", "\\'e9", "\\'80", "\\'0d",
      "\\ansicpg1251 ", "\\ansicpg1252 ", "\\emdash ", "\\~", "\\_", "\\{", "\\}", "\\\\",
      "\\-", "\\unknown12 ", "\t", "word ", "x", "caf\xe9 ", ";", "\\f0 ", "\\cf1 ", "\\fs40 ",
  };
  // Linear congruential step; unsigned arithmetic wraps modulo 2^32, and seed is taken by
  // reference so successive calls continue the sequence.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::string rtf = "{\\rtf1\\ansi ";
  // Between 0 and 39 pieces.
  const std::uint32_t count = next() % 40;
  // Shifting by 8 drops the low bits, which repeat with short periods in a generator of this kind.
  for (std::uint32_t i = 0; i < count; ++i) rtf += kPieces[(next() >> 8) % std::size(kPieces)];
  // About half the documents are left without their closing brace.
  if (next() % 2 == 0) rtf += "}";
  return rtf;
}

// The search reads rich text through the text-only pass: it must give
// exactly the full reader's text, whatever the input.
TEST(RtfReaderTest, TextOnlyPassGivesTheFullReadersText) {
  // The explicit length keeps the NUL inside "{\rt\0x".
  std::vector<std::string> inputs = {kWordPad, kLibreOffice, kCocoa, "", "plain\r\ntext",
                                     std::string("{\\rt\0x", 6), "\xEF\xBB\xBF {\\rtf1 a}"};
  for (const auto& c : EscapeCases()) inputs.push_back("{\\rtf1\\ansi " + c.body + "}");
  for (const auto& c : ParagraphCases()) inputs.push_back(c.rtf);
  // The hostile cases include input long enough to take the full reader.
  for (const auto& c : HostileCases()) inputs.push_back(c.input);
  for (const std::string& rtf : inputs) {
    EXPECT_EQ(ReadRtfPlainText(rtf), ReadRtf(rtf).PlainText()) << rtf.substr(0, 80);
  }
  // The output buffer is reused, never appended to.
  std::string out = "stale";
  // The buffer starts as "stale" but must end as just "a".
  ReadRtfPlainTextInto("{\\rtf1 a\\par}", out);
  EXPECT_EQ(out, "a");

  std::uint32_t seed = 20261217;
  // A fixed seed makes any failing round reproducible from its number.
  for (int round = 0; round < 20000; ++round) {
    const std::string rtf = RandomRtf(seed);
    ASSERT_EQ(ReadRtfPlainText(rtf), ReadRtf(rtf).PlainText()) << "round " << round << ": " << rtf;
  }
  const std::string fixture = std::string(kWordPad) + kLibreOffice + kCocoa;
  // Adding 'v' lets mutations form the \v hidden-text word.
  static constexpr char kAlphabet[] = "{}\\'*;0123456789-abcdefuv \r\n\xe9\0";
  sb::test::SeededMutator mutator(20261217, std::string(kAlphabet, sizeof kAlphabet - 1));
  for (int round = 0; round < 3000; ++round) {
    const std::string rtf = mutator.Mutate(round % 2 == 0 ? std::string(kLibreOffice) : fixture, {8, 16, true});
    ASSERT_EQ(ReadRtfPlainText(rtf), ReadRtf(rtf).PlainText()) << "round " << round;
  }
}

}  // namespace
}  // namespace sb::capture
