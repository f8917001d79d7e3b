#pragma once
// Writing the document model as rich text (RTF 1), for an edited rich-text
// clip and for the clipboard.
#include <string>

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

}  // namespace sb::browse
