#include "browse/rich_text_qt.h"

#include <gtest/gtest.h>

#include <QTextCursor>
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
  LoadIntoDocument(RichText{}, document);
  EXPECT_TRUE(document.isEmpty());
  EXPECT_TRUE(FromDocument(document).paragraphs.empty());
}

TEST(RichTextQtTest, AnEditIsStoredAsRtfAndReadBack) {
  QTextDocument document;
  LoadIntoDocument(Sample(), document);
  // The user types bold green text at the end, as the viewer's editor would.
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertBlock();
  QTextCharFormat typed;
  typed.setFontWeight(QFont::Bold);
  typed.setFontPointSize(14);
  typed.setForeground(QColor(0, 128, 0));
  cursor.insertText("typed {text}", typed);

  const RichText edited = FromDocument(document);
  ASSERT_EQ(edited.paragraphs.size(), Sample().paragraphs.size() + 1);
  const TextRun& last = edited.paragraphs.back().runs.at(0);
  EXPECT_EQ(last.text, "typed {text}");
  EXPECT_TRUE(last.format.bold);
  EXPECT_EQ(last.format.pointSize, 14.0);
  EXPECT_EQ(last.format.color, (Rgb{0, 128, 0}));
  EXPECT_EQ(capture::ReadRtf(WriteRtf(edited)), edited);
}

TEST(RichTextQtTest, TextWithoutSizeTakesTheDocumentFont) {
  QTextDocument document;
  QFont font = document.defaultFont();
  font.setPointSizeF(10.0);
  document.setDefaultFont(font);
  document.setPlainText("a");
  const RichText doc = FromDocument(document);
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  EXPECT_EQ(doc.paragraphs[0].runs.at(0).format.pointSize, 10.0);
  EXPECT_FALSE(doc.paragraphs[0].runs[0].format.bold);
}

}  // namespace
}  // namespace sb::browse
