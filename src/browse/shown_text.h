#pragma once
// What the viewer lays out of a text. Laying out one line costs time that
// grows faster than its length, and a copied line may be megabytes long
// (minified scripts, data addresses, logs): the viewer shows the first
// kMaxShownLineBytes of such a line and a note in place of the rest. The
// clip itself, and what is pasted or copied of it whole, stays as stored.
#include <cstddef>
#include <string>
#include <string_view>

namespace sb::browse {

inline constexpr std::size_t kMaxShownLineBytes = 16 * 1024;

// The largest n <= at that does not fall inside a UTF-8 sequence of `text`.
std::size_t Utf8Boundary(std::string_view text, std::size_t at);

// The note shown after the part of a line that is shown.
std::string LongLineNote(std::size_t hiddenBytes);

// The text as the viewer shows it, handed out in pieces. Each piece ends
// after a line end ("\n", "\r\n" or "\r", never between "\r" and "\n") or
// at the end of the text, so pieces put into a document one after another
// give the document the whole shown text would. The text must outlive this.
class ShownTextPieces {
public:
    explicit ShownTextPieces(std::string_view text, std::size_t maxLineBytes = kMaxShownLineBytes)
        : text_(text), maxLine_(maxLineBytes) {}

    bool done() const { return next_ >= text_.size(); }
    // The next `size` bytes or so of the shown text: whole shown lines,
    // at least one, so at most size + one shown line (with its note).
    std::string Next(std::size_t size);
    // Lines shown only in part so far.
    std::size_t linesCut() const { return linesCut_; }

private:
    std::string_view text_;
    std::size_t maxLine_;
    std::size_t next_ = 0;  // first byte of the text not yet handed out
    std::size_t linesCut_ = 0;
};

// The whole shown text at once (for small texts and tests).
std::string ShownText(std::string_view text, std::size_t maxLineBytes = kMaxShownLineBytes,
                      std::size_t* linesCut = nullptr);

}  // namespace sb::browse
