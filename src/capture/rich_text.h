#pragma once
// A small rich-text document model: what the viewer shows of a rich-text clip
// and what an edit writes back. Text is UTF-8; inside a run "\n" is a line
// break within the paragraph and "\t" a tab.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb::capture {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Font size a run has when the rich text names none (RTF's own default).
inline constexpr double kDefaultPointSize = 12.0;

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  double pointSize = kDefaultPointSize;  // in whole or half points
  std::optional<Rgb> color;               // none: the viewer's text colour
  std::string fontFamily;                 // empty: the viewer's font
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct TextRun {
  std::string text;
  CharFormat format;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

enum class Alignment { kLeft, kCenter, kRight, kJustify };

struct Paragraph {
  std::vector<TextRun> runs;
  Alignment alignment = Alignment::kLeft;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct RichText {
  std::vector<Paragraph> paragraphs;

  // The text with paragraphs joined by "\n" (line breaks inside a paragraph
  // are "\n" too).
  std::string PlainText() const;
  // The text's own lines (not display lines): PlainText() split at "\n".
  // A document without paragraphs has no lines.
  std::vector<std::string> Lines() const;
  // The same document with empty runs dropped and neighbouring runs of equal
  // format joined; the reader always produces this form.
  RichText Normalized() const;

  friend bool operator==(const RichText&, const RichText&) = default;
};

// One paragraph per line of `text` (lines end at "\r\n", "\n" or "\r"), all
// in the default format. As with RTF's \par, a line end closes its paragraph:
// "a\n" is one paragraph, "a\n\n" two, "" none. Control characters other
// than tab are dropped, as the RTF reader drops them.
RichText RichTextFromPlain(const std::string& text);

}  // namespace sb::capture
