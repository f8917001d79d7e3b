#pragma once
// The append-only content file "clipsave.buf" and its append position.
#include "clip_record.h"
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb::store {

namespace fs = std::filesystem;

// How the "HTML Format" data splits into the page address and the HTML block.
struct HtmlCut {
    std::string sourceUrl;  // at most 299 bytes, cut at a character boundary
    std::string htmlBlock;
};

// D is cut at its first NUL. With "SourceURL" the address is the rest of
// that line (without the character before its line feed) and the block
// starts at the end of that line (normally its carriage return); without it
// the block starts at the first "<html" (in any case), or is the whole data. When
// "SourceURL" has no line feed after it, the address is the rest of the data
// and the block is empty.
HtmlCut CutHtmlFormat(std::string_view htmlFormatData);

// A content block: the text up to its first NUL, a NUL and one more byte.
std::string MakeContentBlock(std::string_view text);

// Text up to the first NUL.
std::string_view UpToNul(std::string_view bytes);

// Appends are buffered (see env.h): Sync() makes them durable. The rule for
// a capture: Sync() the buffer before the record that points into it is
// appended, so that a durable record never points at bytes a power cut lost.
class ClipBuffer {
public:
    // The file is found in any spelling ("ClipSave.buf"); a missing one is
    // created under the name given.
    ClipBuffer(Env& env, fs::path file);
    explicit ClipBuffer(fs::path file);  // through DefaultEnv()

    const fs::path& path() const { return file_; }

    // Sets BufferEnd from the file's size (0 when it is missing).
    void Open();
    std::int64_t BufferEnd() const { return bufferEnd_; }

    // Appends `text` as a content block. On success `length` is the block
    // length and `offset` where it landed; BufferEnd moves past it.
    Status AppendViewerText(std::string_view text, std::int64_t* offset, std::int64_t* length);

    // which = 0: `data` is the clipboard's rich text, appended as a content
    // block and remembered as LastRtf. which = 1: `data` is "HTML Format"
    // data; the HTML block is appended, `record.SourceUrl` filled and the data
    // remembered as LastHtml.
    Status AppendClipboardFormat(int which, std::string_view data, ClipRecord& record, std::int64_t* offset,
                                 std::int64_t* length);

    // Appends raw bytes (the copy of an HTML block when an edit is saved).
    Status AppendRaw(std::string_view bytes, std::int64_t* offset);

    // Makes every append so far durable (fdatasync, and the folder when the file
    // was empty or new). Does nothing when nothing was appended since
    // the last Sync().
    Status Sync();

    // The bytes from ContentOffset up to HtmlOffset, and the HtmlLength bytes
    // at HtmlOffset; nullopt when the file cannot be read or the record is
    // damaged (see Damage): a torn record is never shown as an empty clip
    // and never makes a huge read.
    std::optional<std::string> ReadContentBlock(const ClipRecord& record) const;
    std::optional<std::string> ReadHtmlBlock(const ClipRecord& record) const;

    // Why a text record's offsets cannot be right (a record torn by a power
    // cut in the middle of a rewrite, or a damaged index): they do not fit
    // each other, or the buffer's size, or the content block does not end
    // with its NUL and spare byte. Empty when they fit; always empty for a
    // picture.
    std::string Damage(const ClipRecord& record) const;

    const std::string& LastRtf() const { return lastRtf_; }
    const std::string& LastHtml() const { return lastHtml_; }

    // Where a capture starts: the file's real end and the remembered rich
    // text and HTML. A capture that fails before any record points at its
    // bytes takes them back with TakeBack: the buffer is cut to that end (a
    // full disk is not left fuller by every failed copy) and LastRtf/LastHtml
    // are as before, so copying the same content again is stored.
    struct Mark {
        std::int64_t end = 0;
        std::string lastRtf;
        std::string lastHtml;
    };
    Mark MarkCapture() const;
    // Restores LastRtf/LastHtml and cuts the file back to mark.end (never
    // longer); BufferEnd follows the file's real size whatever happened.
    Status TakeBack(const Mark& mark, bool keepBytes = false);

private:
    Status Append(std::string_view bytes, std::int64_t* offset);
    std::optional<std::string> ReadRange(std::int64_t offset, std::int64_t length) const;

    Env* env_;
    fs::path file_;
    bool unsynced_ = false;
    bool createdHere_ = false;
    std::int64_t bufferEnd_ = 0;
    std::string lastRtf_;
    std::string lastHtml_;
};

}  // namespace sb::store
