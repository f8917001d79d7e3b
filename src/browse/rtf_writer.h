#pragma once
// Writing the document model as rich text (RTF 1), for an edited rich-text
// clip and for the clipboard.
#include <string>
#include <string_view>
#include <vector>

#include "capture/rich_text.h"

namespace sb::browse {

// Name of font 0 of the font table, the font of runs that name none.
inline constexpr const char* kRtfDefaultFont = "Arial";

// `doc` as RTF: \ansi\ansicpg1252, a font table, a colour table, each run a
// group of its own (\fN, \fsN in half points, \b \i \ul \strike, \cfN), every
// paragraph ended by \par, line breaks as \line, tabs as \tab, characters
// outside ASCII as \uN with their Windows-1252 byte (or '?') as fallback.
// ReadRtf gives back the normalized form of `doc` (font sizes in half points).
std::string WriteRtf(const capture::RichText& doc);

// Builds an RTF document piece by piece, in the form WriteRtf writes: the
// font and colour tables are gathered from the runs and put in front when
// the document is finished. Writers of richer documents (lists, tables,
// pictures, links) add their own control words between the runs.
class RtfBuilder {
 public:
  RtfBuilder();
  // "\pard", the alignment, then `controls` (such as "\intbl").
  void BeginParagraph(capture::Alignment alignment, std::string_view controls = {});
  // A group with the run's format and its escaped text; empty text adds nothing.
  void AppendRun(std::string_view text, const capture::CharFormat& format);
  // Control words and groups, written as given.
  void AppendRaw(std::string_view rtf);
  // Text escaped as in a run, without a group of its own.
  void AppendText(std::string_view text);
  void EndParagraph();  // "\par"
  std::string Finish() const;

 private:
  int FontNumber(const std::string& family);
  int ColorNumber(const capture::Rgb& color);

  std::vector<std::string> fontOrder_;
  std::vector<capture::Rgb> colorOrder_;
  std::string body_;
};

}  // namespace sb::browse
