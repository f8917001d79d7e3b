/*
 * Appends clip contents to one file and reads them back through a record's offsets. Every append
 * goes through the private Append, which learns where the bytes landed, keeps BufferEnd at the
 * file's real end and leaves work for the next Sync. A capture brackets its appends with
 * MarkCapture and TakeBack, so a failed capture restores the file's end and LastRtf/LastHtml.
 * Reads first test the record's offsets against each other and the file's size, so a damaged
 * record gives nullopt or a reason instead of a wild read.
 */
#include "clip_buffer.h"

#include "ascii_case.h"
#include "text_fit.h"

namespace sb::store {

std::string_view UpToNul(std::string_view bytes) {
    const auto nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

namespace {
// The needle must already be lower case; only the text's bytes are folded.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
    if (lowerNeedle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + lowerNeedle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < lowerNeedle.size() && AsciiLower(text[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return i;
    }
    return std::string_view::npos;
}
}  // namespace

HtmlCut CutHtmlFormat(std::string_view data) {
    const std::string_view d = UpToNul(data);
    HtmlCut cut;
    const auto p = d.find("SourceURL");
    if (p != std::string_view::npos) {
        // b: just after "SourceURL" and the one character (the colon) after it.
        const std::size_t b = std::min(d.size(), p + 10);
        const auto lf = d.find('\n', b);
        if (lf == std::string_view::npos) {
            cut.sourceUrl = CutUtf8(d.substr(b), layout::SourceUrlLen - 1);
            return cut;
        }
        const std::size_t n = lf - b + 1;  // characters read, the line feed included
        // Continuing the example, the line feed is at 14, so n is 5 and urlLen 3, which drops the
        // carriage return; the block starts at 13 with "\r\n<html>".
        const std::size_t urlLen = n >= 2 ? n - 2 : 0;
        cut.sourceUrl = CutUtf8(d.substr(b, urlLen), layout::SourceUrlLen - 1);
        cut.htmlBlock = std::string(d.substr(b + urlLen));
        return cut;
    }
    // "<HTML" too: many pages spell their tags in capitals.
    const auto h = FindIgnoringCase(d, "<html");
    cut.htmlBlock = std::string(h == std::string_view::npos ? d : d.substr(h));
    return cut;
}

std::string MakeContentBlock(std::string_view text) {
    std::string block(UpToNul(text));
    block.push_back('\0');
    block.push_back('\0');
    return block;
}

ClipBuffer::ClipBuffer(Env& env, fs::path file)
    : env_(&env), file_(env.ResolveCaseInsensitive(file.parent_path(), file.filename().string())) {}
ClipBuffer::ClipBuffer(fs::path file) : ClipBuffer(DefaultEnv(), std::move(file)) {}

void ClipBuffer::Open() {
    const auto size = env_->FileSize(file_);
    bufferEnd_ = size ? static_cast<std::int64_t>(*size) : 0;
}

Status ClipBuffer::Append(std::string_view bytes, std::int64_t* offset) {
    // While this stays UINT64_MAX, no landing place is known and nothing is cut back.
    std::uint64_t at = UINT64_MAX;
    Status s = env_->AppendBytes(file_, bytes, &at);
    // Set even on failure, as part of the block may have reached the file.
    unsynced_ = true;
    // Landing at 0 means the file was empty, perhaps created just now: its
    // name is then synced with the data.
    if (at == 0) createdHere_ = true;
    if (!s) {
        // A failed append may still have written part of the block: take it
        // back, and let the next block start at the real end of the file
        // whether or not that worked.
        if (at != UINT64_MAX) (void)env_->TruncateFile(file_, at);
        Open();
        return s;
    }
    if (offset) *offset = static_cast<std::int64_t>(at);
    // Taken from where the bytes landed, not from the old BufferEnd, so it follows the file's real
    // end.
    bufferEnd_ = static_cast<std::int64_t>(at + bytes.size());
    return s;
}

ClipBuffer::Mark ClipBuffer::MarkCapture() const {
    const auto size = env_->FileSize(file_);
    return {size ? static_cast<std::int64_t>(*size) : 0, lastRtf_, lastHtml_};
}

Status ClipBuffer::TakeBack(const Mark& mark, bool keepBytes) {
    lastRtf_ = mark.lastRtf;
    lastHtml_ = mark.lastHtml;
    Status s;
    const auto size = env_->FileSize(file_);
    // Only a file that grew past the mark is cut; a shorter one is left alone.
    if (!keepBytes && size && static_cast<std::int64_t>(*size) > mark.end)
        s = env_->TruncateFile(file_, static_cast<std::uint64_t>(mark.end));
    Open();
    return s;
}

Status ClipBuffer::Sync() {
    if (!unsynced_) return Status::Ok();
    if (Status s = env_->SyncFile(file_); !s) return s;
    // Each flag is cleared only after its sync succeeds, so a failed Sync is done again in full
    // next time.
    if (createdHere_) {
        const fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
        if (Status s = env_->SyncDir(dir); !s) return s;
        createdHere_ = false;
    }
    unsynced_ = false;
    return Status::Ok();
}

Status ClipBuffer::AppendRaw(std::string_view bytes, std::int64_t* offset) { return Append(bytes, offset); }

Status ClipBuffer::AppendViewerText(std::string_view text, std::int64_t* offset, std::int64_t* length) {
    const std::string block = MakeContentBlock(text);
    Status s = Append(block, offset);
    // The length includes the two bytes MakeContentBlock adds: text "ab" gives 4.
    if (s && length) *length = static_cast<std::int64_t>(block.size());
    return s;
}

Status ClipBuffer::AppendClipboardFormat(int which, std::string_view data, ClipRecord& record, std::int64_t* offset,
                                         std::int64_t* length) {
    // Any value of which other than 0 is taken as HTML.
    if (which == 0) {
        // LastRtf and LastHtml change before the append, so a failed append still changes them
        // until TakeBack restores them.
        lastRtf_ = std::string(UpToNul(data));
        const std::string block = MakeContentBlock(lastRtf_);
        Status s = Append(block, offset);
        if (s && length) *length = static_cast<std::int64_t>(block.size());
        return s;
    }
    lastHtml_ = std::string(UpToNul(data));
    HtmlCut cut = CutHtmlFormat(lastHtml_);
    // SourceUrl is filled even when the append below fails.
    record.SourceUrl = cut.sourceUrl;
    // No NUL is added to the HTML block; its length is its size alone.
    Status s = Append(cut.htmlBlock, offset);
    if (s && length) *length = static_cast<std::int64_t>(cut.htmlBlock.size());
    return s;
}

std::optional<std::string> ClipBuffer::ReadRange(std::int64_t offset, std::int64_t length) const {
    if (offset < 0 || length < 0) return std::nullopt;
    // A zero length reads nothing, so an empty HTML part needs no file access.
    if (length == 0) return std::string();
    return env_->ReadAt(file_, static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(length));
}

namespace {
// The offsets alone: they must fit each other and the buffer's size.
std::string OffsetDamage(const ClipRecord& r, std::uint64_t bufferSize, bool content) {
    const auto size = static_cast<std::int64_t>(bufferSize);
    if (r.HtmlLength < 0 || r.HtmlOffset < 0) return "its HTML part has a negative place or length";
    if (std::int64_t(r.HtmlOffset) + r.HtmlLength > size)
        return "it points past the end of the clip buffer (" + std::to_string(size) + " bytes)";
    if (!content) return {};
    if (r.ContentOffset < 0 || r.HtmlOffset < r.ContentOffset) return "its text's start and end do not fit each other";
    return {};
}
}  // namespace

std::string ClipBuffer::Damage(const ClipRecord& record) const {
    if (record.Kind == ckBitmap) return {};
    const std::uint64_t size = env_->FileSize(file_).value_or(0);
    std::string why = OffsetDamage(record, size, true);
    if (!why.empty()) return why;
    std::string tail;
    // Under 2 bytes cannot hold the NUL and spare byte; otherwise the two bytes just before
    // HtmlOffset are read and the first must be NUL. Example: "ab" stored at 100 fills 100 to 103,
    // so HtmlOffset 104 reads "\0\0" at 102. A failed read counts as damage too.
    if (record.ContentLength() < 2 ||
        !env_->ReadAtInto(file_, static_cast<std::uint64_t>(record.HtmlOffset) - 2, 2, tail) || tail.size() != 2 ||
        tail[0] != '\0')
        return "its text does not end where the record says";
    return {};
}

std::optional<std::string> ClipBuffer::ReadContentBlock(const ClipRecord& record) const {
    // A picture has no content block: it gives an empty string, not nullopt.
    if (record.Kind == ckBitmap) return std::string();
    if (!OffsetDamage(record, env_->FileSize(file_).value_or(0), true).empty()) return std::nullopt;
    auto block = ReadRange(record.ContentOffset, record.ContentLength());
    // The same test as Damage, on the bytes just read.
    if (block && (block->size() < 2 || (*block)[block->size() - 2] != '\0')) return std::nullopt;
    return block;
}

std::optional<std::string> ClipBuffer::ReadHtmlBlock(const ClipRecord& record) const {
    // Only the HTML fields are tested (content false), so this also serves pictures.
    if (!OffsetDamage(record, env_->FileSize(file_).value_or(0), false).empty()) return std::nullopt;
    return ReadRange(record.HtmlOffset, record.HtmlLength);
}

}  // namespace sb::store
