#pragma once
// Reading rich text (RTF) into the document model. The reader never fails:
// damaged or hostile input gives whatever text could be recovered, within
// fixed bounds of nesting, output size and memory.
#include <cstddef>
#include <string>
#include <string_view>

#include "capture/rich_text.h"

namespace sb::capture {

// Groups nested deeper than this are read as if they were not groups (their
// formatting stays that of the deepest group kept).
inline constexpr int kMaxRtfGroupDepth = 256;
// The text read from N input bytes is cut at 4 * N + 1024 bytes and never
// exceeds this; the number of runs and paragraphs is bounded as well.
inline constexpr std::size_t kMaxRtfTextBytes = 64u << 20;
inline constexpr std::size_t kMaxRtfPieces = 1u << 18;

// Reads `rtf`. Input that does not start with "{\rtf" (after blanks and a
// UTF-8 byte-order mark) is taken as plain text, one paragraph per line.
// A \par ends its paragraph: a document ending in "\par" has no empty last
// paragraph. Bytes are decoded through the \ansicpg code page (1252, any
// other as Latin-1); \uN gives Unicode, surrogate pairs included.
RichText ReadRtf(std::string_view rtf);

// Exactly ReadRtf(rtf).PlainText(), without building the document: for
// searching and filtering, where formats are not needed. The Into form
// reuses `out`'s memory.
std::string ReadRtfPlainText(std::string_view rtf);
void ReadRtfPlainTextInto(std::string_view rtf, std::string& out);

}  // namespace sb::capture
