/*
 * Converts between the RichText paragraph-and-run model and plain text. PlainText and Lines
 * flatten a document, Normalized merges its runs, and RichTextFromPlain builds one default-format
 * paragraph per input line.
 */
#include "capture/rich_text.h"

namespace sb::capture {

std::string RichText::PlainText() const {
  std::string out;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    // The separator goes before every paragraph but the first, so empty paragraphs still count:
    // two empty paragraphs give "\n".
    if (p > 0) out += '\n';
    for (const TextRun& run : paragraphs[p].runs) out += run.text;
  }
  return out;
}

std::vector<std::string> RichText::Lines() const {
  std::vector<std::string> lines;
  // Without this, splitting the empty text would give one empty line for a document that has none.
  if (paragraphs.empty()) return lines;
  const std::string text = PlainText();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

RichText RichText::Normalized() const {
  RichText out;
  out.paragraphs.reserve(paragraphs.size());
  for (const Paragraph& para : paragraphs) {
    Paragraph copy;
    copy.alignment = para.alignment;
    for (const TextRun& run : para.runs) {
      // Empty runs are dropped. A paragraph left without runs is still kept, so the line count
      // does not change.
      if (run.text.empty()) continue;
      if (!copy.runs.empty() && copy.runs.back().format == run.format) {
        copy.runs.back().text += run.text;
      } else {
        copy.runs.push_back(run);
      }
    }
    out.paragraphs.push_back(std::move(copy));
  }
  return out;
}

RichText RichTextFromPlain(const std::string& text) {
  RichText doc;
  std::size_t start = 0;
  auto add = [&](std::size_t end) {
    Paragraph para;
    std::string line;
    line.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // Keeps tab and every byte from 0x20 up except 0x7F; bytes of multi-byte UTF-8 are all 0x80
      // or above and pass.
      if (byte >= 0x20 ? byte != 0x7F : byte == '\t') line += text[i];
    }
    if (!line.empty()) para.runs.push_back(TextRun{std::move(line), {}});
    doc.paragraphs.push_back(std::move(para));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      add(i);
      // "\r\n" counts as one line end, while "\r\r" counts as two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Only text after the last line end makes a final paragraph: for "a\n" start equals the size and
  // nothing is added.
  if (start < text.size()) add(text.size());
  return doc;
}

}  // namespace sb::capture
