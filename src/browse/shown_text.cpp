/*
 * Prepares text for the viewer by cutting very long lines. Next walks the text line by line from
 * next_. It copies short lines with their line end, replaces the tail of a long line with
 * LongLineNote, and counts the lines it cut. ShownText takes a single piece of unlimited size.
 * Utf8Boundary keeps a cut from splitting a UTF-8 character.
 */
#include "browse/shown_text.h"

#include <algorithm>
#include <cstdio>

namespace sb::browse {

std::size_t Utf8Boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    // Back over continuation bytes (10xxxxxx) to the start of the sequence;
    // a sequence is at most four bytes, so a longer run is not UTF-8 and is
    // cut where asked.
    std::size_t n = at;
    // With "aé" (61 C3 A9) and at = 2, the loop steps back from A9 to C3 and returns 1.
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
    return (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80 ? at : n;
}

std::string LongLineNote(std::size_t hiddenBytes) {
    char size[32];
    // 1536 hidden bytes gives "1.5 KB"; 1 MB is 1 << 20 bytes.
    if (hiddenBytes >= (1u << 20)) {
        std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(hiddenBytes) / (1 << 20));
    } else if (hiddenBytes >= 1024) {
        std::snprintf(size, sizeof size, "%.1f KB", static_cast<double>(hiddenBytes) / 1024);
    } else {
        std::snprintf(size, sizeof size, "%zu bytes", hiddenBytes);
    }
    return std::string(" [\xE2\x80\xA6 ") + size +
           " more of this line are not shown here; the clip keeps them, and Copy and paste give all of it]";
}

std::string ShownTextPieces::Next(std::size_t size) {
    std::string out;
    // The loop always takes at least one line, so every call advances even when size is 0, and a
    // piece can exceed size by one line.
    while (!done() && (out.empty() || out.size() < size)) {
        const std::size_t lineEnd = std::min(text_.find_first_of("\r\n", next_), text_.size());
        std::size_t breakEnd = lineEnd;  // after the line end itself
        if (lineEnd < text_.size()) {
            breakEnd = lineEnd + 1;
            // "\r\n" counts as one line end, so a piece never splits it; a lone "\r" also ends a
            // line.
            if (text_[lineEnd] == '\r' && breakEnd < text_.size() && text_[breakEnd] == '\n') ++breakEnd;
        }
        const std::size_t length = lineEnd - next_;
        if (length <= maxLine_) {
            out.append(text_.substr(next_, breakEnd - next_));
        } else {
            // With a limit of 4 and a 10-byte line, 4 bytes are shown and the note reports 6; any
            // bytes Utf8Boundary stepped back over are counted as hidden.
            const std::size_t shown = Utf8Boundary(text_, next_ + maxLine_) - next_;
            out.append(text_.substr(next_, shown));
            out += LongLineNote(length - shown);
            out.append(text_.substr(lineEnd, breakEnd - lineEnd));
            ++linesCut_;
        }
        next_ = breakEnd;
    }
    return out;
}

std::string ShownText(std::string_view text, std::size_t maxLineBytes, std::size_t* linesCut) {
    ShownTextPieces pieces(text, maxLineBytes);
    std::string out = pieces.Next(std::string_view::npos);
    if (linesCut) *linesCut = pieces.linesCut();
    return out;
}

}  // namespace sb::browse
