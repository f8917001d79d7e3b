/*
 * Works on UTF-8 by byte pattern alone: a byte of the form 10xxxxxx continues a character and any
 * other byte starts one. Cutting, counting and taking characters therefore only ever stop at
 * character starts, without decoding.
 */
#include "text_fit.h"

namespace sb::store {
namespace {
// The mask 0xC0 keeps the top two bits, and 0x80 means they are 10.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is in range only because the early return ensures size > maxBytes. For example,
    // "aé" (61 C3 A9) with maxBytes 2 finds A9 at index 2, steps back to 1, and keeps "a".
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character;
    // that start is where the kept text ends.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    return std::string(text.substr(0, end));
}

std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string FirstChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            // Stops at the start of character maxChars+1, so that character's continuation bytes
            // are excluded as well.
            if (chars == maxChars) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

std::string TrimControl(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace sb::store
