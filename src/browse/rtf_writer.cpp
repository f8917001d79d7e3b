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
    if (cp < 0x20 || cp == 0x7F) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      AppendUnit(out, cp, cp);
    } else {
      const char32_t v = cp - 0x10000;
      AppendUnit(out, 0xD800 + (v >> 10), cp);
      AppendUnit(out, 0xDC00 + (v & 0x3FF), cp);
    }
  }
}

int HalfPoints(double pointSize) {
  if (!std::isfinite(pointSize)) return 24;
  return static_cast<int>(std::lround(std::clamp(pointSize * 2.0, 2.0, 3276.0)));
}

struct RgbLess {
  bool operator()(const Rgb& a, const Rgb& b) const {
    return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
  }
};

}  // namespace

std::string WriteRtf(const RichText& doc) {
  // Tables of the fonts and colours in use, numbered in order of first use.
  std::map<std::string, int> fonts{{kRtfDefaultFont, 0}};
  std::vector<std::string> fontOrder{kRtfDefaultFont};
  std::map<Rgb, int, RgbLess> colors;
  std::vector<Rgb> colorOrder;
  for (const Paragraph& para : doc.paragraphs) {
    for (const TextRun& run : para.runs) {
      if (!run.format.fontFamily.empty() && fonts.count(run.format.fontFamily) == 0) {
        fonts.emplace(run.format.fontFamily, static_cast<int>(fontOrder.size()));
        fontOrder.push_back(run.format.fontFamily);
      }
      if (run.format.color && colors.count(*run.format.color) == 0) {
        colors.emplace(*run.format.color, static_cast<int>(colorOrder.size()) + 1);
        colorOrder.push_back(*run.format.color);
      }
    }
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
  for (std::size_t i = 0; i < fontOrder.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
    AppendEscaped(out, fontOrder[i], /*inTable=*/true);
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (const Rgb& c : colorOrder) {
    out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" +
           std::to_string(c.blue) + ";";
  }
  out += "}\r\n";

  for (const Paragraph& para : doc.paragraphs) {
    out += "\\pard";
    switch (para.alignment) {
      case Alignment::kCenter:
        out += "\\qc";
        break;
      case Alignment::kRight:
        out += "\\qr";
        break;
      case Alignment::kJustify:
        out += "\\qj";
        break;
      case Alignment::kLeft:
        break;
    }
    for (const TextRun& run : para.runs) {
      if (run.text.empty()) continue;
      const auto& f = run.format;
      out += '{';
      if (!f.fontFamily.empty()) out += "\\f" + std::to_string(fonts.at(f.fontFamily));
      out += "\\fs" + std::to_string(HalfPoints(f.pointSize));
      if (f.bold) out += "\\b";
      if (f.italic) out += "\\i";
      if (f.underline) out += "\\ul";
      if (f.strike) out += "\\strike";
      if (f.color) out += "\\cf" + std::to_string(colors.at(*f.color));
      out += ' ';
      AppendEscaped(out, run.text);
      out += '}';
    }
    out += "\\par\r\n";
  }
  out += "}";
  return out;
}

}  // namespace sb::browse
