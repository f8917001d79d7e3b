/*
 * Reads the text of clips out of the clip buffer file. The first read maps the file when the Env
 * can. Block serves a span from that mapping when the span lies wholly inside it, and otherwise
 * reads it through a reused 1 MiB window, or through a separate buffer for larger blocks. Text
 * cuts a block at its first NUL, or turns rich text into plain text. Each returned view points
 * into the mapping, the window, the large buffer or the rich-text buffer, so a later call may
 * overwrite it.
 */
#include "organize/clip_text_reader.h"

#include "capture/rtf_reader.h"
#include "organize/search_rule.h"
#include "store/clip_record.h"

#include <algorithm>
#include <cstring>


namespace sb::organize {
namespace {

// A window read covers 1 MiB from the requested start, so clips that follow within that range are
// served without another read.
constexpr std::uint64_t kWindowBytes = 1u << 20;
// A clip's block is never larger than this in a sound buffer; a damaged
// record that claims more is read no further than this.
constexpr std::int64_t kMaxBlockBytes = std::int64_t{256} << 20;
// The loop below touches one address every 64 bytes, so this is at most four prefetches per clip.
constexpr std::uint64_t kPrefetchBytes = 256;

}  // namespace

ClipTextReader::ClipTextReader(store::Env& env, std::filesystem::path bufferFile)
    : env_(env), file_(std::move(bufferFile)) {}

void ClipTextReader::Map() {
    // A category's clips lie scattered over the whole buffer: reading it
    // through windows copied it once per category searched.
    mapTried_ = true;
    mapped_ = env_.MapAppendOnlyFile(file_);
}

void ClipTextReader::Prefetch(std::int64_t contentOffset, std::int64_t htmlOffset) {
    if (!mapTried_) Map();
    // A block whose end does not lie after its start has nothing to prefetch.
    if (!mapped_ || contentOffset < 0 || htmlOffset <= contentOffset) return;
    const std::string_view all = mapped_->bytes();
    const auto start = static_cast<std::uint64_t>(contentOffset);
    if (start >= all.size()) return;
    // The first lines of a text; the processor's own prefetching follows a
    // longer one once it is being read.
    const std::uint64_t end = std::min<std::uint64_t>(
        {all.size(), static_cast<std::uint64_t>(htmlOffset), start + kPrefetchBytes});
    for (std::uint64_t at = start; at < end; at += 64) __builtin_prefetch(all.data() + at);
}

std::string_view ClipTextReader::Block(std::int64_t offset, std::int64_t length) {
    if (offset < 0 || length <= 0) return {};
    // A claimed length beyond 256 MiB is cut down to 256 MiB before any reading.
    length = std::min(length, kMaxBlockBytes);
    const auto start = static_cast<std::uint64_t>(offset);
    const auto len = static_cast<std::uint64_t>(length);
    if (!mapTried_) Map();
    if (mapped_) {
        const std::string_view all = mapped_->bytes();
        // A block that runs past the mapped end, such as one appended after mapping, falls through
        // to a file read.
        if (start + len <= all.size()) return all.substr(start, len);
    }
    return ReadBlock(start, len);
}

std::string_view ClipTextReader::ReadBlock(std::uint64_t start, std::uint64_t len) {
    // A hit only when the whole block lies inside the current window.
    if (windowValid_ && start >= windowStart_ && start + len <= windowStart_ + window_.size())
        return std::string_view(window_).substr(start - windowStart_, len);
    // A block larger than the window goes into large_, leaving the window as it was so nearby
    // small blocks still hit it.
    if (len > kWindowBytes) {
        if (!env_.ReadAtInto(file_, start, len, large_)) return {};
        bytesRead_ += large_.size();
        return large_;
    }
    // A failed read leaves the window invalid, so the next call reads again rather than using
    // stale bytes.
    windowValid_ = env_.ReadAtInto(file_, start, kWindowBytes, window_);
    if (!windowValid_) return {};
    bytesRead_ += window_.size();
    windowStart_ = start;
    // Near the end of the file the read may bring back fewer bytes than asked, and the block is
    // cut to what came back.
    return std::string_view(window_).substr(0, std::min<std::size_t>(len, window_.size()));
}

std::string_view ClipTextReader::Text(std::int32_t kind, std::int64_t contentOffset, std::int64_t htmlOffset) {
    // An HTML offset at or before the content offset gives a zero or negative length, and Block
    // returns an empty view.
    const std::string_view block = Block(contentOffset, htmlOffset - contentOffset);
    if (kind == store::ckRtf || kind == store::ckRtfHtml) {
        // With no NUL, find gives npos and substr keeps the whole block.
        const std::size_t nul = block.find('\0');
        capture::ReadRtfPlainTextInto(block.substr(0, nul), rich_);
        return rich_;
    }
    return block.substr(0, block.find('\0'));
}

std::string_view ClipTextReader::Text(std::int32_t kind, std::int64_t contentOffset, std::int64_t htmlOffset,
                                      bool& ascii) {
    if (kind == store::ckRtf || kind == store::ckRtfHtml) {
        // Rich text is always reported as not ASCII and read the ordinary way.
        ascii = false;
        return Text(kind, contentOffset, htmlOffset);
    }
    const std::string_view block = Block(contentOffset, htmlOffset - contentOffset);
    // AsciiUpToNul finds the end and checks the bytes in a single pass.
    return block.substr(0, AsciiUpToNul(block, ascii));
}

}  // namespace sb::organize
