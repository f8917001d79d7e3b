/*
 * Builds what the export and mail commands need without touching any window: support mail
 * locations, the mail jobs written to the tool's command file, the path of a program in the data
 * folder, and an export file's format and extension. The mail builders use the Env for
 * case-insensitive look-ups, so a file is found however its name is spelled on disk. Each function
 * returns a fresh value, and none keeps state between calls.
 */
#include "export/handoff.h"

#include "web/page_folder.h"

namespace sb::exporting {

std::string SupportMailLocation(const std::string& supportAddress) {
    return "mailto:" + supportAddress + "?subject=Scrapbinder Support";
}

namespace {

// One line of the command file: control characters would end it early.
std::string OneLine(const std::string& text) {
    // Each byte below 0x20 becomes a blank, so "a\tb" gives "a b". The cast keeps bytes from 0x80
    // up, such as UTF-8 letters, as they are.
    std::string out;
    for (const char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    return out;
}

}  // namespace

tool::ToolCommand MailClipCommand(const fs::path& dataFolder, const store::ClipRecord& clip) {
    tool::ToolCommand c;
    c.subject = OneLine(clip.Title);
    c.textFile = (dataFolder / kMailTextFile).string();
    c.action = tool::kActionMail;
    c.zipFile = (dataFolder / kMailTextFile).string();
    c.attachmentName = clip.SourceWindow + ".txt";
    c.sourceUrl = std::string(1, ' ');  // one blank: "From: " with nothing after it
    return c;
}

tool::ToolCommand MailPageCommand(store::Env& env, const fs::path& dataFolder, const store::ClipRecord& clip) {
    tool::ToolCommand c;
    c.subject = OneLine(clip.Title);
    c.textFile = (dataFolder / kMailTextFile).string();
    const std::string folderName = web::PageFolderName(clip);
    const auto folder = web::PageFolderPath(dataFolder, folderName);
    // The page counts as grabbed only when its folder exists and the page file is inside it.
    const bool grabbed = folder && env.FileExists(env.ResolveCaseInsensitive(*folder, web::kPageFileName));
    if (grabbed) {
        c.action = tool::kActionZipAndMail;
        // The folder's files are given as a "*.*" pattern and zipped into the attachment.
        c.zipFile = (*folder / "*.*").string();
        c.attachmentName = folderName + ".zip";
    } else {
        c.action = tool::kActionMail;
        // The view's scratch page in the data folder is mailed as the clip's page instead.
        c.zipFile = env.ResolveCaseInsensitive(dataFolder, web::kPageFileName).string();
        c.attachmentName = folderName + ".htm";
    }
    c.sourceUrl = clip.SourceUrl;
    return c;
}

fs::path DataFolderProgram(store::Env& env, const fs::path& dataFolder, const char* name) {
    return env.ResolveCaseInsensitive(dataFolder, name);
}

// Both rich kinds export as .rtf and bitmaps as .bmp, while any other kind, unknown values
// included, falls back to plain text.
ExportFormat ExportFormatFor(std::int32_t kind) {
    switch (kind) {
    case store::ckRtf:
    case store::ckRtfHtml: return {ExportContent::RichText, "Rich Text files (*.rtf);;All files (*)", ".rtf"};
    case store::ckBitmap: return {ExportContent::Bitmap, "BMP files (*.bmp);;All files (*)", ".bmp"};
    default: return {ExportContent::PlainText, "Text files (*.txt);;All files (*)", ".txt"};
    }
}

fs::path WithDefaultExtension(const fs::path& chosen, const ExportFormat& format) {
    // "notes" becomes "notes.txt" for plain text, while "notes.rtf" and a path with no file name
    // are returned unchanged.
    if (chosen.has_extension() || chosen.filename().empty()) return chosen;
    fs::path out = chosen;
    out += format.extension;
    return out;
}

}  // namespace sb::exporting
