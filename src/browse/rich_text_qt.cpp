/*
 * Converts between the capture model's rich text (paragraphs of formatted runs) and a
 * QTextDocument, and writes a document out as RTF. LoadIntoDocument fills a document from the
 * model, showing a too-long paragraph only in part with a note in its place. FromDocument reads
 * blocks and fragments back into runs and returns the model's Normalized() form. StepFontSizes
 * shifts every explicit point size in a document. DocumentWriter walks the document's frames,
 * tables, lists, pictures and links through RtfBuilder, and collects the names of whatever it
 * could not write.
 */
#include "browse/rich_text_qt.h"

#include "browse/rtf_writer.h"
#include "browse/shown_text.h"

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
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Flags are tested center, justify, right, in that order, so a mixed set takes the first match;
// anything else, AlignLeft included, becomes kLeft.
Alignment FromQt(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return Alignment::kCenter;
  if (a & Qt::AlignJustify) return Alignment::kJustify;
  if (a & Qt::AlignRight) return Alignment::kRight;
  return Alignment::kLeft;
}

// The style flags are always set; point size, colour and family only when the model has them, so a
// run without them follows the document's defaults.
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

// A weight of DemiBold or heavier counts as bold. A missing or zero point size becomes
// defaultPointSize, so every run read back carries a size.
CharFormat FromQt(const QTextCharFormat& q, double defaultPointSize) {
  CharFormat f;
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  f.strike = q.fontStrikeOut();
  f.pointSize = q.fontPointSize() > 0 ? q.fontPointSize() : defaultPointSize;
  // The property is checked first: without it foreground() still returns a brush, and its colour
  // would be stored as if chosen.
  if (q.hasProperty(QTextFormat::ForegroundBrush) && q.foreground().style() != Qt::NoBrush) {
    const QColor c = q.foreground().color();
    f.color = capture::Rgb{static_cast<std::uint8_t>(c.red()),
                           static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())};
  }
  // The FontFamilies list, first entry, wins over the single FontFamily property when both are
  // set.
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
  // The explicit length reads the whole string, embedded zero bytes included; '\r' is removed so
  // that "\r\n" gives one line break, not two.
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace(QChar('\n'), QChar(QChar::LineSeparator));
  q.remove(QChar('\r'));
  return q;
}

// Both separators become "\n"; object replacement characters stand for pictures or objects, which
// a run's text has no place for.
std::string FromQtText(QString q) {
  q.replace(QChar(QChar::LineSeparator), QChar('\n'));
  q.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  q.remove(QChar(QChar::ObjectReplacementCharacter));
  return q.toStdString();
}

}  // namespace

// Everything goes in as one edit block, so it undoes as one step. The return value counts the
// paragraphs that are shown only in part.
std::size_t LoadIntoDocument(const RichText& doc, QTextDocument& document, std::size_t maxParagraphBytes) {
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  std::size_t cut = 0;
  for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
    const Paragraph& para = doc.paragraphs[p];
    QTextBlockFormat block;
    block.setAlignment(ToQt(para.alignment));
    // The cleared document already has one block, so the first paragraph reuses it; each later one
    // opens a new block.
    if (p == 0) {
      cursor.setBlockFormat(block);
    } else {
      cursor.insertBlock(block);
    }
    // An empty paragraph keeps the format of its first run, if it has one.
    if (!para.runs.empty()) cursor.setCharFormat(ToQt(para.runs.front().format));
    // A paragraph is laid out as one: a long one is shown in part.
    std::size_t room = maxParagraphBytes, hidden = 0;
    const TextRun* last = nullptr;
    for (const TextRun& run : para.runs) {
      if (run.text.empty()) continue;
      const std::size_t shown = run.text.size() <= room ? run.text.size() : Utf8Boundary(run.text, room);
      if (shown > 0) {
        cursor.insertText(ToQtText(run.text.substr(0, shown)), ToQt(run.format));
        last = &run;
      }
      room -= std::min(room, shown);
      hidden += run.text.size() - shown;
      // After any cut the room stays zero even if Utf8Boundary stopped short of it, so each later
      // run of the paragraph is hidden whole and the shown text ends at one point.
      if (shown < run.text.size()) room = 0;
    }
    if (hidden > 0) {
      // One note per cut paragraph, in the format of the last run shown, or the default format
      // when no run was shown.
      cursor.insertText(QString::fromStdString(LongLineNote(hidden)), last ? ToQt(last->format) : QTextCharFormat());
      ++cut;
    }
  }
  cursor.endEditBlock();
  return cut;
}

// An empty document gives a RichText with no paragraphs. pointSizeF is not positive when a font is
// sized in pixels, hence the fallback to kDefaultPointSize.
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

// Adds `step` to every fragment that has its own point size, never going below 1 point: 11 with
// step -12 gives 1. Fragments without a size keep following the default font; the change undoes as
// one step.
void StepFontSizes(QTextDocument& document, int step) {
    // Collected first: changing a format splits and merges fragments.
    struct Sized {
        int start, length;
        qreal size;
    };
    std::vector<Sized> sized;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (fragment.isValid() && format.hasProperty(QTextFormat::FontPointSize))
                sized.push_back({fragment.position(), fragment.length(), format.fontPointSize()});
        }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Sized& s : sized) {
        cursor.setPosition(s.start);
        cursor.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(std::max<qreal>(1, s.size + step));
        // A merge changes only the size, so bold, colour, links and images on the span stay as
        // they were.
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

namespace {

// Walks a document and writes it through the RTF builder.
class DocumentWriter {
 public:
  explicit DocumentWriter(const QTextDocument& document) : document_(document) {
    defaultSize_ = document.defaultFont().pointSizeF();
    if (defaultSize_ <= 0) defaultSize_ = capture::kDefaultPointSize;
  }

  // An empty document writes no paragraphs, only what the builder's Finish gives; the list of
  // things left out comes back with the RTF.
  DocumentRtf Write() {
    if (!document_.isEmpty()) WriteFrame(*document_.rootFrame());
    return {rtf_.Finish(), leftOut_};
  }

 private:
  // Each kind of omission is named once, however often it occurs.
  void LeaveOut(const QString& what) {
    if (!leftOut_.contains(what)) leftOut_ << what;
  }

  // Children come in document order: tables through WriteTable, other frames by recursion, and
  // each top-level block closed as its own paragraph.
  void WriteFrame(const QTextFrame& frame) {
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
      if (const QTextFrame* child = it.currentFrame()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child)) {
          WriteTable(*table);
        } else {
          WriteFrame(*child);  // a plain frame: its paragraphs
        }
      } else if (it.currentBlock().isValid()) {
        WriteBlock(it.currentBlock(), {});
        rtf_.EndParagraph();
      }
    }
  }

  // RTF 1.x list paragraphs: the bullet or number as \pntext (what readers
  // without list support show) and the list's own description.
  std::string ListControls(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list) return {};
    // Indents are in twips with a hanging first line: level 1 gives \fi-360\li720, level 2 gives
    // \li1080. An indent below 1 counts as level 1.
    const int level = std::max(1, list->format().indent());
    const std::string indent = "\\fi-360\\li" + std::to_string(360 * level + 360);
    const QTextListFormat::Style style = list->format().style();
    const bool numbered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                          style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                          style == QTextListFormat::ListUpperRoman;
    if (numbered) {
      // The item's label is taken as Qt shows it for this block.
      const std::string number = list->itemText(block).toStdString();
      const char* kind = "\\pndec";
      if (style == QTextListFormat::ListLowerAlpha) kind = "\\pnlcltr";
      if (style == QTextListFormat::ListUpperAlpha) kind = "\\pnucltr";
      if (style == QTextListFormat::ListLowerRoman) kind = "\\pnlcrm";
      if (style == QTextListFormat::ListUpperRoman) kind = "\\pnucrm";
      return indent + "{\\pntext " + number + "\\tab}{\\*\\pn\\pnlvlbody" + kind + "\\pnstart1\\pnindent360{\\pntxta.}}";
    }
    // Every style not listed as numbered, including Qt's own bullet styles, is written with this
    // one bullet description.
    return indent + "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'95}}";
  }

  // One paragraph's runs, without its ending.
  void WriteBlock(const QTextBlock& block, std::string_view controls) {
    // The list controls are worked out first but appended only after BeginParagraph has written
    // the paragraph's own controls.
    const std::string list = ListControls(block);
    // \pntext belongs after the paragraph's own controls.
    rtf_.BeginParagraph(FromQt(block.blockFormat().alignment()), std::string(controls));
    rtf_.AppendRaw(list);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        // One object replacement character per picture.
        for (int i = 0; i < fragment.length(); ++i) WritePicture(format.toImageFormat());
        continue;
      }
      QString text = fragment.text();
      // Objects other than pictures are named as left out; FromQtText drops their characters.
      if (text.contains(QChar(QChar::ObjectReplacementCharacter))) LeaveOut(QStringLiteral("an embedded object"));
      const std::string plain = FromQtText(text);
      const CharFormat runFormat = FromQt(format, defaultSize_);
      const QString href = format.anchorHref();
      if (format.isAnchor() && !href.isEmpty()) {
        std::string address = href.toStdString();
        // Quotes are stripped because the field instruction puts the address in quotes; the run
        // written with its format is the field's shown result.
        std::erase(address, '"');
        rtf_.AppendRaw("{\\field{\\*\\fldinst{HYPERLINK \"");
        rtf_.AppendText(address);
        rtf_.AppendRaw("\"}}{\\fldrslt");
        rtf_.AppendRun(plain, runFormat);
        rtf_.AppendRaw("}}");
      } else {
        rtf_.AppendRun(plain, runFormat);
      }
    }
  }

  void WritePicture(const QTextImageFormat& format) {
    const QString name = format.name();
    // The resource is tried as a QImage, then as a QPixmap, then as encoded bytes to decode; only
    // when all fail is the picture left out.
    const QVariant resource = document_.resource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    if (resource.canConvert<QImage>()) image = resource.value<QImage>();
    if (image.isNull() && resource.canConvert<QPixmap>()) image = resource.value<QPixmap>().toImage();
    if (image.isNull() && resource.typeId() == QMetaType::QByteArray) image.loadFromData(resource.toByteArray());
    if (image.isNull()) {
      LeaveOut(QStringLiteral("a picture that cannot be read"));
      return;
    }
    const QString lower = name.toLower();
    // JPEG is kept only for a name ending in .jpg or .jpeg whose image has no alpha; everything
    // else goes out as PNG, which keeps transparency.
    const bool jpeg = (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))) &&
                      !image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, jpeg ? "JPEG" : "PNG")) {
      LeaveOut(QStringLiteral("a picture that cannot be read"));
      return;
    }
    // The size shown: the one the document asks for, else the picture's own
    // (pixels as twips at 96 dots per inch).
    const double shownWidth = format.width() > 0 ? format.width() : image.width();
    const double shownHeight = format.height() > 0 ? format.height() : image.height();
    std::string out = std::string("{\\pict") + (jpeg ? "\\jpegblip" : "\\pngblip") +
                      "\\picw" + std::to_string(image.width()) + "\\pich" + std::to_string(image.height()) +
                      "\\picwgoal" + std::to_string(std::lround(shownWidth * 15)) +
                      "\\pichgoal" + std::to_string(std::lround(shownHeight * 15)) + "\r\n";
    const QByteArray hex = bytes.toHex();
    // The hex is written in lines of 128 characters (64 bytes each), every line ended by "\r\n".
    for (qsizetype i = 0; i < hex.size(); i += 128) {
      out.append(hex.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(128, hex.size() - i)));
      out += "\r\n";
    }
    out += "}";
    rtf_.AppendRaw(out);
  }

  void WriteTable(const QTextTable& table) {
    const int columns = table.columns();
    // An even share of a 6-inch line per column, in twips.
    const int width = columns > 0 ? 8640 / columns : 8640;
    for (int row = 0; row < table.rows(); ++row) {
      // Each row repeats its definition; \trgaph108 sets a half gap of 108 twips between cells.
      std::string rowControls = "\\trowd\\trgaph108";
      for (int column = 0; column < columns; ++column) rowControls += "\\cellx" + std::to_string(width * (column + 1));
      rtf_.AppendRaw(rowControls + "\r\n");
      for (int column = 0; column < columns; ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        // A merged cell is written once, where it starts; the cells it
        // covers stay empty.
        const bool covered = cell.row() != row || cell.column() != column;
        // A spanning cell is written as one ordinary cell, so its merge is named as left out.
        if (!covered && (cell.rowSpan() > 1 || cell.columnSpan() > 1)) LeaveOut(QStringLiteral("merged table cells"));
        bool first = true;
        if (!covered) {
          for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (it.currentFrame()) {
              LeaveOut(QStringLiteral("a table inside a table"));
              continue;
            }
            if (!it.currentBlock().isValid()) continue;
            // Paragraphs inside a cell are separated here; the cell's last paragraph is ended by
            // \cell.
            if (!first) rtf_.EndParagraph();
            WriteBlock(it.currentBlock(), "\\intbl");
            first = false;
          }
        }
        // A covered or empty cell still gets an empty \intbl paragraph, so each row has as many
        // \cell marks as \cellx positions.
        if (first) rtf_.BeginParagraph(capture::Alignment::kLeft, "\\intbl");
        rtf_.AppendRaw("\\cell ");
      }
      rtf_.AppendRaw("\\row\r\n");
    }
  }

  const QTextDocument& document_;
  double defaultSize_ = capture::kDefaultPointSize;
  RtfBuilder rtf_;
  QStringList leftOut_;
};

}  // namespace

// A writer is made for each call, so the RTF builder and the left-out list start empty each time.
DocumentRtf WriteDocumentRtf(const QTextDocument& document) { return DocumentWriter(document).Write(); }

}  // namespace sb::browse
