/*
 * Checks the conversion between the capture RichText model and a QTextDocument, and the RTF
 * written from such a document. LoadIntoDocument fills a document, optionally with a byte bound
 * per paragraph, and returns how many paragraphs it cut; FromDocument reads the model back out of
 * the blocks and character formats. Edits made through a QTextCursor are then read back with
 * FromDocument and round-tripped through WriteRtf and capture::ReadRtf. WriteDocumentRtf writes
 * lists, tables, pictures and links that the model cannot hold, and names in leftOut each part it
 * could not write.
 */
#include "browse/rich_text_qt.h"

#include <gtest/gtest.h>

#include <cctype>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QTextDocument>

#include "browse/rtf_writer.h"
#include "capture/rtf_reader.h"

namespace sb::browse {
namespace {

using capture::Alignment;
using capture::CharFormat;
using capture::Paragraph;
using capture::Rgb;
using capture::RichText;
using capture::TextRun;

// Builds a run format in one call; strike keeps its default, and the colour and font family are
// unset unless given.
CharFormat Format(bool bold, bool italic, bool underline, double size,
                  std::optional<Rgb> color = std::nullopt, std::string family = {}) {
  CharFormat f;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.pointSize = size;
  f.color = color;
  f.fontFamily = std::move(family);
  return f;
}

// Covers every model feature: all four styles plus strike, two colours, centre and right
// alignment, an empty paragraph, a run holding a newline and a tab, and a character outside the
// Basic Multilingual Plane. A fresh copy is built on each call, so comparisons are by value.
RichText Sample() {
  CharFormat struck = Format(false, false, false, 9.5);
  struck.strike = true;
  return RichText{{
      Paragraph{{{"plain ", Format(false, false, false, 12.0)},
                 {"bold", Format(true, false, false, 12.0)},
                 {"italic", Format(false, true, false, 12.0)},
                 {"under", Format(false, false, true, 12.0)},
                 {"gone", struck}}},
      Paragraph{{{"big red", Format(true, false, false, 20.0, Rgb{200, 10, 10})},
                 {" line\nbreak\tand tab", Format(false, false, false, 8.0, Rgb{0, 0, 255})}},
                Alignment::kCenter},
      Paragraph{},
      Paragraph{{{"mono \u00e9\U0001F600", Format(false, false, false, 11.0, {}, "DejaVu Sans Mono")}},
                Alignment::kRight},
  }};
}

TEST(RichTextQtTest, ModelSurvivesTheTextDocument) {
  QTextDocument document;
  LoadIntoDocument(Sample(), document);
  // Equality holds only if every field and alignment survives being turned into Qt formats and
  // back.
  EXPECT_EQ(FromDocument(document), Sample());
  // The viewer's plain text is the model's, with Qt's line separator.
  EXPECT_EQ(document.toPlainText().replace(QChar(QChar::LineSeparator), QChar('\n')).toStdString(),
            Sample().PlainText());
}

TEST(RichTextQtTest, LoadingReplacesTheOldContent) {
  QTextDocument document;
  document.setPlainText("old text\nold line");
  LoadIntoDocument(RichText{{Paragraph{{{"new", Format(true, false, false, 12.0)}}}}}, document);
  EXPECT_EQ(document.toPlainText().toStdString(), "new");
  // A QTextDocument always keeps at least one block, so FromDocument must report that lone empty
  // block as no paragraphs at all.
  LoadIntoDocument(RichText{}, document);
  EXPECT_TRUE(document.isEmpty());
  EXPECT_TRUE(FromDocument(document).paragraphs.empty());
}

// A paragraph is laid out as one block: a long one is shown up to the
// bound (across its runs, cut at a character boundary) with a note, in the
// format of its last shown run; short paragraphs around it are whole.
TEST(RichTextQtTest, ALongParagraphIsShownInPartWithANote) {
  std::string long1, long2;
  while (long1.size() < 300) long1 += "caf\u00e9 ";
  while (long2.size() < 300) long2 += "\U0001F600";
  const RichText doc{{
      Paragraph{{{"short", Format(false, false, false, 12.0)}}},
      Paragraph{{{long1, Format(true, false, false, 12.0)}, {long2, Format(false, true, false, 14.0)}}},
      Paragraph{{{"after", Format(false, false, false, 12.0)}}},
  }};
  QTextDocument document;
  // The 400-byte bound is passed per paragraph: only the middle paragraph exceeds it, so exactly
  // one paragraph is cut.
  EXPECT_EQ(LoadIntoDocument(doc, document, 400), 1u);
  // The note is written into the cut block itself, not into a block of its own, so there are still
  // three blocks.
  ASSERT_EQ(document.blockCount(), 3);
  EXPECT_EQ(document.firstBlock().text(), QStringLiteral("short"));
  EXPECT_EQ(document.lastBlock().text(), QStringLiteral("after"));
  const QString shown = document.firstBlock().next().text();
  // long1 grows in 6-byte steps, since "café " has a 2-byte é, and stops at 300 bytes. long2 is 75
  // four-byte emoji, also 300 bytes. That leaves (400 - 300) / 4 * 4 = 100 bytes, which is 25
  // whole emoji of the second run.
  const std::string expected = long1 + long2.substr(0, (400 - long1.size()) / 4 * 4);
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(expected))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("more of this line are not shown here")));
  // A UTF-8 sequence split at the bound would decode to U+FFFD.
  EXPECT_FALSE(shown.contains(QChar(QChar::ReplacementCharacter))) << "a character was cut in two";
  // The whole document loads as before below the bound.
  EXPECT_EQ(LoadIntoDocument(doc, document), 0u);
  // Below the bound, FromDocument gives back the normalized form of the model, not the runs
  // exactly as they were built.
  EXPECT_EQ(FromDocument(document), doc.Normalized());
}

TEST(RichTextQtTest, AnEditIsStoredAsRtfAndReadBack) {
  QTextDocument document;
  LoadIntoDocument(Sample(), document);
  // The user types bold green text at the end, as the viewer's editor would.
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  // A new block becomes a new paragraph, so the model must gain exactly one paragraph.
  cursor.insertBlock();
  QTextCharFormat typed;
  typed.setFontWeight(QFont::Bold);
  typed.setFontPointSize(14);
  typed.setForeground(QColor(0, 128, 0));
  // The braces in the typed text make the RTF round trip below depend on WriteRtf escaping them.
  cursor.insertText("typed {text}", typed);

  const RichText edited = FromDocument(document);
  ASSERT_EQ(edited.paragraphs.size(), Sample().paragraphs.size() + 1);
  const TextRun& last = edited.paragraphs.back().runs.at(0);
  EXPECT_EQ(last.text, "typed {text}");
  EXPECT_TRUE(last.format.bold);
  EXPECT_EQ(last.format.pointSize, 14.0);
  EXPECT_EQ(last.format.color, (Rgb{0, 128, 0}));
  // Whatever Qt formats FromDocument turned into the model must survive being written as RTF and
  // read back.
  EXPECT_EQ(capture::ReadRtf(WriteRtf(edited)), edited);
}

TEST(RichTextQtTest, TextWithoutSizeTakesTheDocumentFont) {
  QTextDocument document;
  QFont font = document.defaultFont();
  font.setPointSizeF(10.0);
  document.setDefaultFont(font);
  // Plain text carries no point size of its own, so FromDocument falls back to the document's
  // default font size of 10 pt.
  document.setPlainText("a");
  const RichText doc = FromDocument(document);
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  EXPECT_EQ(doc.paragraphs[0].runs.at(0).format.pointSize, 10.0);
  EXPECT_FALSE(doc.paragraphs[0].runs[0].format.bold);
}

}  // namespace
}  // namespace sb::browse

namespace sb::browse {
namespace {

// The RTF of a document holding what the model has no room for. A picture
// is checked by decoding the bytes written for it.
QImage PictureIn(const std::string& rtf, const std::string& kind) {
  // Pulls the first picture of the given blip kind out of the RTF: its hex data starts after the
  // first CRLF following the group opening and ends at the next closing brace. Characters that are
  // not hex digits, such as line breaks, are dropped before the bytes are decoded.
  const std::size_t start = rtf.find("{\\pict" + kind);
  if (start == std::string::npos) return {};
  const std::size_t data = rtf.find("\r\n", start) + 2;
  const std::size_t end = rtf.find('}', data);
  std::string hex;
  for (char c : rtf.substr(data, end - data))
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  QImage image;
  image.loadFromData(QByteArray::fromHex(QByteArray::fromStdString(hex)));
  return image;
}

TEST(DocumentRtfTest, ListsTablesPicturesAndLinksAreWritten) {
  QTextDocument document;
  // The test expects the opaque image as JPEG data and the transparent one as PNG data.
  QImage red(6, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage clear(5, 5, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  // Resources are registered before setHtml so that the img sources resolve to these images.
  document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("photo.jpg")), red);
  document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("drawing.png")), clear);
  document.setHtml(QStringLiteral(
      "<p>before <a href=\"https://example.org/a?b=1\">the link</a> after</p>"
      "<ul><li>first point</li><li>second point</li></ul>"
      "<ol><li>step one</li></ol>"
      "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>"
      "<p><img src=\"photo.jpg\"><img src=\"drawing.png\" width=\"10\" height=\"10\"></p>"));

  // leftOut names each part of the document that could not be written; here it must stay empty.
  const DocumentRtf written = WriteDocumentRtf(document);
  const std::string& rtf = written.rtf;
  EXPECT_TRUE(written.leftOut.isEmpty()) << written.leftOut.join(", ").toStdString();
  struct Piece {
    const char* what;
    const char* text;
  };
  // Literal RTF fragments each feature must produce: the hyperlink field, bullet and number texts,
  // the row definition, the last cell's right edge, the in-table paragraph, and the row end.
  for (const Piece& p : {Piece{"link", "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}{\\fldrslt{"},
                         Piece{"bullet", "{\\pntext\\'95\\tab}"}, Piece{"number", "{\\pntext 1.\\tab}"},
                         Piece{"table row", "\\trowd"}, Piece{"two columns", "\\cellx8640"},
                         Piece{"cell", "\\pard\\intbl{"}, Piece{"row end", "\\row"}}) {
    SCOPED_TRACE(p.what);
    EXPECT_NE(rtf.find(p.text), std::string::npos) << rtf.substr(0, 2000);
  }
  EXPECT_EQ(PictureIn(rtf, "\\jpegblip").size(), red.size());
  EXPECT_EQ(PictureIn(rtf, "\\pngblip").size(), clear.size());
  // The width and height attributes of 10 are written as the goal size of 150, not the 5×5 size of
  // the picture itself.
  EXPECT_NE(rtf.find("\\picwgoal150\\pichgoal150"), std::string::npos);  // the size asked for

  // A reader without tables and pictures still gets every word.
  const std::string plain = capture::ReadRtf(rtf).PlainText();
  for (const char* word : {"the link", "first point", "step one", "a1", "b2"}) EXPECT_NE(plain.find(word), std::string::npos) << word;
}

// Each document holds exactly one thing the writer cannot express, and leftOut must name just that
// thing, once.
TEST(DocumentRtfTest, WhatCannotBeWrittenIsNamed) {
  struct Case {
    const char* name;
    QString html;
    QString leftOut;
  };
  const Case cases[] = {
      {"picture without data", QStringLiteral("<p>x<img src=\"gone.png\"></p>"),
       QStringLiteral("a picture that cannot be read")},
      {"merged cells", QStringLiteral("<table><tr><td colspan=\"2\">wide</td></tr><tr><td>a</td><td>b</td></tr></table>"),
       QStringLiteral("merged table cells")},
      {"nested table",
       QStringLiteral("<table><tr><td><table><tr><td>inner</td></tr></table></td></tr></table>"),
       QStringLiteral("a table inside a table")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    document.setHtml(c.html);
    const DocumentRtf written = WriteDocumentRtf(document);
    EXPECT_EQ(written.leftOut, QStringList{c.leftOut});
  }
}

}  // namespace
}  // namespace sb::browse
