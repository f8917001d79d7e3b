#include "browse/rich_text_qt.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace sb::browse {
namespace {

using capture::Alignment;
using capture::CharFormat;
using capture::Paragraph;
using capture::RichText;
using capture::TextRun;

Qt::Alignment ToQt(Alignment a) {
  switch (a) {
    case Alignment::kCenter:
      return Qt::AlignHCenter;
    case Alignment::kRight:
      return Qt::AlignRight;
    case Alignment::kJustify:
      return Qt::AlignJustify;
    case Alignment::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

Alignment FromQt(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return Alignment::kCenter;
  if (a & Qt::AlignJustify) return Alignment::kJustify;
  if (a & Qt::AlignRight) return Alignment::kRight;
  return Alignment::kLeft;
}

QTextCharFormat ToQt(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  q.setFontStrikeOut(f.strike);
  if (f.pointSize > 0) q.setFontPointSize(f.pointSize);
  if (f.color) q.setForeground(QColor(f.color->red, f.color->green, f.color->blue));
  if (!f.fontFamily.empty()) {
    q.setFontFamilies(QStringList{QString::fromStdString(f.fontFamily)});
  }
  return q;
}

CharFormat FromQt(const QTextCharFormat& q, double defaultPointSize) {
  CharFormat f;
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  f.strike = q.fontStrikeOut();
  f.pointSize = q.fontPointSize() > 0 ? q.fontPointSize() : defaultPointSize;
  if (q.hasProperty(QTextFormat::ForegroundBrush) && q.foreground().style() != Qt::NoBrush) {
    const QColor c = q.foreground().color();
    f.color = capture::Rgb{static_cast<std::uint8_t>(c.red()),
                           static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())};
  }
  if (q.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = q.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty()) f.fontFamily = families.front().toStdString();
  } else if (q.hasProperty(QTextFormat::FontFamily)) {
    f.fontFamily = q.property(QTextFormat::FontFamily).toString().toStdString();
  }
  return f;
}

// Model text to Qt: "\n" inside a paragraph is a line break, not a new block.
QString ToQtText(const std::string& text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace(QChar('\n'), QChar(QChar::LineSeparator));
  q.remove(QChar('\r'));
  return q;
}

std::string FromQtText(QString q) {
  q.replace(QChar(QChar::LineSeparator), QChar('\n'));
  q.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  q.remove(QChar(QChar::ObjectReplacementCharacter));
  return q.toStdString();
}

}  // namespace

void LoadIntoDocument(const RichText& doc, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
    const Paragraph& para = doc.paragraphs[p];
    QTextBlockFormat block;
    block.setAlignment(ToQt(para.alignment));
    if (p == 0) {
      cursor.setBlockFormat(block);
    } else {
      cursor.insertBlock(block);
    }
    // An empty paragraph keeps the format of its first run, if it has one.
    if (!para.runs.empty()) cursor.setCharFormat(ToQt(para.runs.front().format));
    for (const TextRun& run : para.runs) {
      if (!run.text.empty()) cursor.insertText(ToQtText(run.text), ToQt(run.format));
    }
  }
  cursor.endEditBlock();
}

RichText FromDocument(const QTextDocument& document) {
  RichText doc;
  if (document.isEmpty()) return doc;
  double defaultSize = document.defaultFont().pointSizeF();
  if (defaultSize <= 0) defaultSize = capture::kDefaultPointSize;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    Paragraph para;
    para.alignment = FromQt(block.blockFormat().alignment());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      para.runs.push_back(TextRun{FromQtText(fragment.text()), FromQt(fragment.charFormat(), defaultSize)});
    }
    doc.paragraphs.push_back(std::move(para));
  }
  return doc.Normalized();
}

}  // namespace sb::browse
