/*
 * Turns the rich-text model into an RTF 1 string. RtfBuilder collects paragraph and run control
 * words in body_, and gives each font family and colour a number the first time a run uses it.
 * Finish then puts the header, font table and colour table in front of the body, so every \fN and
 * \cfN already written points at an entry that exists. WriteRtf drives the builder paragraph by
 * paragraph and run by run; other writers call the same methods in that order, with Finish last.
 */
#include "browse/rtf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "capture/text_encoding.h"

namespace sb::browse {
namespace {

using capture::Alignment;
using capture::Paragraph;
using capture::Rgb;
using capture::RichText;
using capture::TextRun;

void AppendHex(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // One byte of the ANSI code page as \'hh, high nibble first, so 0xE9 becomes \'e9.
  out += "\\'";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// One UTF-16 code unit as \uN followed by its one-character fallback.
void AppendUnit(std::string& out, char32_t unit, char32_t original) {
  const auto signedUnit = static_cast<std::int16_t>(static_cast<std::uint16_t>(unit));
  out += "\\u";
  out += std::to_string(signedUnit);
  if (const auto byte = capture::UnicodeToCp1252(original); byte && *byte >= 0x80) {
    AppendHex(out, *byte);
  } else {
    out += '?';
  }
}

// Text escaped for RTF. `inTable` (a font name) drops the ';' that would end
// the table entry, and tabs and line breaks.
void AppendEscaped(std::string& out, std::string_view text, bool inTable = false) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = capture::NextUtf8(text, pos);
    switch (cp) {
      case '\\':
      case '{':
      case '}':
        out += '\\';
        out += static_cast<char>(cp);
        continue;
      case '\t':
        if (!inTable) out += "\\tab ";
        continue;
      case '\n':
        if (!inTable) out += "\\line ";
        continue;
      case ';':
        if (!inTable) out += ';';
        continue;
      default:
        break;
    }
    // Other control characters and DEL are dropped, '\r' among them, so "\r\n" gives a single
    // \line.
    if (cp < 0x20 || cp == 0x7F) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      AppendUnit(out, cp, cp);
    } else {
      // Characters above U+FFFF become a surrogate pair, each unit with the same fallback: U+1F600
      // gives v = 0xF600, high unit 0xD83D, low unit 0xDE00.
      const char32_t v = cp - 0x10000;
      AppendUnit(out, 0xD800 + (v >> 10), cp);
      AppendUnit(out, 0xDC00 + (v & 0x3FF), cp);
    }
  }
}

// \fs counts half points, so 10.5 pt gives 21; the value is clamped to 2..3276, and a NaN or
// infinite size gives 24 (12 pt).
int HalfPoints(double pointSize) {
  if (!std::isfinite(pointSize)) return 24;
  return static_cast<int>(std::lround(std::clamp(pointSize * 2.0, 2.0, 3276.0)));
}

}  // namespace

// Font 0 is the default font, present even when no run names one; runs with an empty family write
// no \f and use \deff0.
RtfBuilder::RtfBuilder() : fontOrder_{kRtfDefaultFont} {}

int RtfBuilder::FontNumber(const std::string& family) {
  const auto it = std::find(fontOrder_.begin(), fontOrder_.end(), family);
  if (it != fontOrder_.end()) return static_cast<int>(it - fontOrder_.begin());
  fontOrder_.push_back(family);
  return static_cast<int>(fontOrder_.size()) - 1;
}

int RtfBuilder::ColorNumber(const Rgb& color) {
  const auto it = std::find(colorOrder_.begin(), colorOrder_.end(), color);
  // Colour numbers start at 1 because Finish writes an empty first entry ";" before these.
  if (it != colorOrder_.end()) return static_cast<int>(it - colorOrder_.begin()) + 1;
  colorOrder_.push_back(color);
  return static_cast<int>(colorOrder_.size());
}

void RtfBuilder::BeginParagraph(Alignment alignment, std::string_view controls) {
  body_ += "\\pard";
  switch (alignment) {
    case Alignment::kCenter:
      body_ += "\\qc";
      break;
    case Alignment::kRight:
      body_ += "\\qr";
      break;
    case Alignment::kJustify:
      body_ += "\\qj";
      break;
    case Alignment::kLeft:
      break;
  }
  body_ += controls;
}

void RtfBuilder::AppendRun(std::string_view text, const capture::CharFormat& f) {
  if (text.empty()) return;
  body_ += '{';
  if (!f.fontFamily.empty()) body_ += "\\f" + std::to_string(FontNumber(f.fontFamily));
  body_ += "\\fs" + std::to_string(HalfPoints(f.pointSize));
  if (f.bold) body_ += "\\b";
  if (f.italic) body_ += "\\i";
  if (f.underline) body_ += "\\ul";
  if (f.strike) body_ += "\\strike";
  if (f.color) body_ += "\\cf" + std::to_string(ColorNumber(*f.color));
  // The space ends the last control word, so text starting with a letter is not read as part of
  // it.
  body_ += ' ';
  AppendEscaped(body_, text);
  body_ += '}';
}

void RtfBuilder::AppendRaw(std::string_view rtf) { body_ += rtf; }

void RtfBuilder::AppendText(std::string_view text) { AppendEscaped(body_, text); }

void RtfBuilder::EndParagraph() { body_ += "\\par\r\n"; }

std::string RtfBuilder::Finish() const {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
  for (std::size_t i = 0; i < fontOrder_.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
    // inTable drops ';', which would end the font entry early.
    AppendEscaped(out, fontOrder_[i], /*inTable=*/true);
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (const Rgb& c : colorOrder_) {
    out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" +
           std::to_string(c.blue) + ";";
  }
  out += "}\r\n";
  out += body_;
  out += "}";
  return out;
}

std::string WriteRtf(const RichText& doc) {
  RtfBuilder rtf;
  for (const Paragraph& para : doc.paragraphs) {
    rtf.BeginParagraph(para.alignment);
    for (const TextRun& run : para.runs) rtf.AppendRun(run.text, run.format);
    rtf.EndParagraph();
  }
  return rtf.Finish();
}

}  // namespace sb::browse
