/*
 * Builds what a stored clip puts back on the clipboard and puts it there. ReadClipClipboardContent
 * reads the record's content and HTML blocks from the buffer, or looks up the picture file for a
 * bitmap. ClipboardContentOf then picks one Form from the record's kind and fills only the fields
 * that form uses. PutOnClipboard writes that form, or returns a message and leaves the clipboard
 * alone. A Nothing result from any step reaches PutOnClipboard as the "cannot be read" message.
 */
#include "capture/clip_clipboard.h"

#include "capture/rtf_reader.h"
#include "platform/clipboard.h"
#include "platform/html_format.h"
#include "store/image_files.h"

#include <QImage>
#include <QString>

namespace sb::capture {

ClipClipboardContent ClipboardContentOf(const store::ClipRecord& record, std::string_view contentBlock,
                                        std::optional<std::string_view> htmlBlock,
                                        const std::optional<std::filesystem::path>& picture) {
    ClipClipboardContent c;
    switch (record.Kind) {
    case store::ckText:
    case store::ckHtml: {
        // The stored block is cut at its first NUL, so any padding after the text never reaches
        // the clipboard.
        c.text = std::string(store::UpToNul(contentBlock));
        c.form = ClipClipboardContent::Form::Text;
        // An HTML clip with no HTML block, or whose "HTML Format" data gives an empty body, stays
        // a plain Text form; its text is already set above.
        if (record.Kind == store::ckHtml && htmlBlock) {
            std::string html = platform::HtmlOfHtmlFormat(store::UpToNul(*htmlBlock));
            if (!html.empty()) {
                c.html = std::move(html);
                c.form = ClipClipboardContent::Form::Html;
            }
        }
        break;
    }
    case store::ckRtf:
    case store::ckRtfHtml:
        c.rtf = std::string(store::UpToNul(contentBlock));
        // The plain text is read out of the same RTF, so the clipboard gets the rich text and a
        // matching plain text together.
        c.text = ReadRtfPlainText(c.rtf);
        c.form = ClipClipboardContent::Form::RichText;
        break;
    case store::ckBitmap:
        // A bitmap whose file was not found keeps the default Nothing form.
        if (picture) {
            c.picture = *picture;
            c.form = ClipClipboardContent::Form::Picture;
        }
        break;
    // Any other kind stays Nothing, and PutOnClipboard then refuses it.
    default: break;
    }
    return c;
}

ClipClipboardContent ReadClipClipboardContent(const store::ClipRecord& record, const store::ClipBuffer& buffer,
                                              store::Env& env, const std::filesystem::path& imageFolder) {
    if (record.Kind == store::ckBitmap) {
        std::optional<std::filesystem::path> picture = store::ImagePathForTitle(env, imageFolder, record.Title);
        // A found name counts only when the file has a size, so a bitmap record without a usable
        // file ends as Nothing.
        if (picture && !env.FileSize(*picture)) picture.reset();  // missing, or not a regular file
        return ClipboardContentOf(record, {}, std::nullopt, picture);
    }
    const std::optional<std::string> block = buffer.ReadContentBlock(record);
    // An unreadable content block gives the default, Nothing, rather than a partial clip.
    if (!block) return {};
    std::optional<std::string> html;
    // The HTML block is read only for an HTML clip that records a non-zero HTML length; otherwise
    // `html` stays empty and the clip goes back as text.
    if (record.Kind == store::ckHtml && record.HtmlLength > 0) {
        html = buffer.ReadHtmlBlock(record);
        if (!html) return {};
    }
    return ClipboardContentOf(record, *block, html ? std::optional<std::string_view>(*html) : std::nullopt,
                              std::nullopt);
}

std::string PutOnClipboard(platform::Clipboard& clipboard, const ClipClipboardContent& content,
                           const QImage* decodedPicture) {
    using Form = ClipClipboardContent::Form;
    switch (content.form) {
    case Form::Nothing: return "The clip cannot be read.";
    case Form::Text: clipboard.setText(content.text); return {};
    case Form::RichText: clipboard.setRichText(content.rtf, content.text); return {};
    case Form::Html: clipboard.setHtml(content.html, content.text); return {};
    case Form::Picture: {
        // A picture the caller has already decoded is used as it is; otherwise the file is decoded
        // here, named explicitly as BMP.
        const QImage image =
            decodedPicture ? *decodedPicture : QImage(QString::fromStdString(content.picture.string()), "BMP");
        if (image.isNull()) return "The picture of this clip cannot be read.";
        clipboard.setImage(image);
        return {};
    }
    }
    return {};
}

}  // namespace sb::capture
