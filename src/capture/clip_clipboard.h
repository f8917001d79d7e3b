#pragma once
// What a stored clip puts back on the clipboard: the one decision behind the
// viewer's magic paste, the item hotkeys and the command line's --copy, so
// that a clip pastes the same whichever of them put it there.
#include "store/clip_buffer.h"
#include "store/clip_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QImage;

namespace sb::platform {
class Clipboard;
}

namespace sb::capture {

struct ClipClipboardContent {
    enum class Form {
        Nothing,   // the clip cannot be read: the clipboard is left alone
        Text,      // plain text
        RichText,  // the stored rich text with its plain text
        Html,      // the stored HTML with its plain text
        Picture,   // the picture file
    };
    Form form = Form::Nothing;
    std::string text;  // the plain text (every form but Picture and Nothing)
    std::string rtf;   // RichText: as it was copied, not rewritten
    std::string html;  // Html: the bare HTML, without the "HTML Format" header
    std::filesystem::path picture;
};

// Decides from the record and its blocks as read from the buffer: the
// content block (rich text for the rich kinds), and the HTML block when the
// clip has one. A rich clip goes back as rich text (its HTML is not offered
// beside it); an HTML clip as HTML and its text, so that it pastes as a page
// fragment where HTML is taken and as text elsewhere; a picture as its file
// in `imageFolder`.
ClipClipboardContent ClipboardContentOf(const store::ClipRecord& record, std::string_view contentBlock,
                                        std::optional<std::string_view> htmlBlock,
                                        const std::optional<std::filesystem::path>& picture);

// The same, reading the blocks from `buffer` and the picture's name in
// `imageFolder`; Nothing when a block cannot be read.
ClipClipboardContent ReadClipClipboardContent(const store::ClipRecord& record, const store::ClipBuffer& buffer,
                                              store::Env& env, const std::filesystem::path& imageFolder);

// Puts the content on the clipboard. A picture already decoded may be
// handed in; otherwise its file is read. Empty when done, else why not.
std::string PutOnClipboard(platform::Clipboard& clipboard, const ClipClipboardContent& content,
                           const QImage* decodedPicture = nullptr);

}  // namespace sb::capture
