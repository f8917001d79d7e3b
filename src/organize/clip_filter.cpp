#include "organize/clip_filter.h"

#include "organize/clip_text_reader.h"
#include "organize/search_rule.h"
#include "store/clip_index_file.h"
#include "store/clip_record.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include <sys/mman.h>

namespace sb::organize {

namespace {

// Calls `take(i, title, text, asciiMapped)` with the title and the text (up
// to `maxTextBytes`) of the record at positions[i], for every position
// inside the index file, in record order; `asciiMapped` says that the text
// is plain ASCII and lies in the buffer's mapping, which is returned
// (nullptr when there is none) and keeps such texts valid.
template <class Take>
std::shared_ptr<const store::Env::FileView> ScanFilterRecords(store::Env& env, const std::filesystem::path& bufferFile,
                                                              const std::filesystem::path& indexFile,
                                                              const std::vector<std::int64_t>& positions,
                                                              std::size_t maxTextBytes, const Take& take) {
    const auto count = static_cast<std::int64_t>(env.FileSize(indexFile).value_or(0) / store::kClipRecordSize);
    // Read in record order, so the index and the buffer are read forwards
    // once, the index in chunks of records.
    std::vector<std::size_t> order(positions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto before = [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; };
    // A list shows the newest record first: its order reversed is already sorted.
    if (std::is_sorted(order.rbegin(), order.rend(), before))
        std::reverse(order.begin(), order.end());
    else if (!std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before);
    ClipTextReader texts(env, bufferFile);
    const auto takeRecord = [&](std::size_t row, const char* r) {
        using namespace store::layout;
        std::string_view title(r + Title, TitleLen);
        title = title.substr(0, title.find('\0'));
        std::string_view text;
        bool ascii = true;
        if (store::GetInt32(r + Kind) != store::ckBitmap)
            text = texts.Text(store::GetInt32(r + Kind), store::GetInt32(r + ContentOffset),
                              store::GetInt32(r + HtmlOffset), ascii);
        text = text.substr(0, maxTextBytes);
        take(row, title, text, ascii && texts.Mapped(text));
    };
    if (positions.size() * 4 >= static_cast<std::size_t>(count)) {
        // Most of the file: one pass over all of it, mapped where it can be
        // (no copy of the records). Nothing on the visitor's stack needs
        // destroying (see ForEachRecordBytes).
        std::size_t k = 0;
        (void)store::ForEachRecordBytes(env, indexFile, [&](std::int64_t p, std::string_view record) {
            while (k < order.size() && positions[order[k]] < p) ++k;
            for (; k < order.size() && positions[order[k]] == p; ++k) takeRecord(order[k], record.data());
        });
        return texts.mapping();
    }
    // A few rows: the index is read in chunks from the first of them.
    constexpr std::int64_t kChunkRecords = 1024;
    std::string chunk;
    std::int64_t chunkStart = -1;
    for (std::size_t row : order) {
        const std::int64_t p = positions[row];
        if (p < 0 || p >= count) continue;
        if (chunkStart < 0 || p >= chunkStart + kChunkRecords) {
            chunkStart = p;
            if (!env.ReadAtInto(indexFile, static_cast<std::uint64_t>(p) * store::kClipRecordSize,
                                kChunkRecords * store::kClipRecordSize, chunk))
                return texts.mapping();
        }
        const auto at = static_cast<std::size_t>(p - chunkStart) * store::kClipRecordSize;
        if (at + store::kClipRecordSize > chunk.size()) continue;
        takeRecord(row, chunk.data() + at);
    }
    return texts.mapping();
}

// The texts of a large list fill megabytes of fresh memory at once; touched
// page by page, the faults cost more than reading the texts. Large pages,
// where the kernel offers them on request, cut that to a few faults. Only a
// hint: nothing depends on it being taken.
void PreferLargePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kLarge) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void ReadFilterTexts(store::Env& env, const std::filesystem::path& bufferFile, const std::filesystem::path& indexFile,
                     const std::vector<std::int64_t>& positions, std::size_t maxTextBytes,
                     const std::function<void(std::size_t, std::string_view)>& take) {
    std::string lowered;
    ScanFilterRecords(env, bufferFile, indexFile, positions, maxTextBytes,
                      [&](std::size_t row, std::string_view title, std::string_view text, bool) {
                          lowered.clear();
                          AppendLowered(title, lowered);
                          lowered += '\n';
                          AppendLowered(text, lowered);
                          take(row, lowered);
                      });
}

std::vector<std::string> FilterTexts(store::Env& env, const std::filesystem::path& bufferFile,
                                     const std::filesystem::path& indexFile, const std::vector<std::int64_t>& positions,
                                     std::size_t maxTextBytes) {
    std::vector<std::string> out(positions.size());
    ReadFilterTexts(env, bufferFile, indexFile, positions, maxTextBytes,
                    [&](std::size_t i, std::string_view text) { out[i].assign(text); });
    return out;
}

void ClipFilter::Reset(std::vector<std::string> texts) {
    texts_.clear();
    mapping_.reset();
    rows_.assign(texts.size(), Row{});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rows_[i].at = texts_.size();
        rows_[i].size = static_cast<std::uint32_t>(texts[i].size());
        texts_ += texts[i];
    }
    shown_.assign(rows_.size(), 1);
    last_.clear();
}

std::vector<ClipFilter::Row> ClipFilter::ReadRows(const Source& source, const std::vector<std::int64_t>& positions,
                                                  bool inPlace) {
    std::vector<Row> rows(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        rows[i].at = texts_.size();  // empty unless read
        rows[i].position = positions[i];
    }
    // Lower-cased straight into the texts' memory, without a copy between.
    const auto mapping = ScanFilterRecords(
        *source.env, source.bufferFile, source.indexFile, positions, source.maxTextBytes,
        [&](std::size_t i, std::string_view title, std::string_view text, bool asciiMapped) {
            Row& row = rows[i];
            row.at = texts_.size();
            AppendLowered(title, texts_);
            if (inPlace && asciiMapped) {
                // Matched apart from the title (see Matches).
                row.ascii = text.data();
                row.asciiSize = static_cast<std::uint32_t>(text.size());
            } else {
                texts_ += '\n';
                AppendLowered(text, texts_);
            }
            row.size = static_cast<std::uint32_t>(texts_.size() - row.at);
        });
    if (inPlace) mapping_ = mapping;
    return rows;
}

bool ClipFilter::Matches(const Row& r, bool needleAscii, bool needleLineEnd) const {
    const std::string_view title = Text(r);
    if (Occurs(needle_, title)) return true;
    if (r.asciiSize == 0) return false;
    const std::string_view text(r.ascii, r.asciiSize);
    // An ASCII text lower-cases to ASCII: a typed text with other bytes is not in it.
    if (needleAscii && OccursAsciiFolded(needle_, text)) return true;
    if (!needleLineEnd) return false;
    // Matched as "title \n text": a pasted line end in the typed text may
    // join the title's end to the text's start.
    for (std::size_t k = needle_.find('\n'); k != std::string::npos; k = needle_.find('\n', k + 1)) {
        const std::string_view head = std::string_view(needle_).substr(0, k);
        const std::string_view tail = std::string_view(needle_).substr(k + 1);
        if (title.size() >= head.size() && title.substr(title.size() - head.size()) == head &&
            StartsAsciiFolded(text, tail))
            return true;
    }
    return false;
}

void ClipFilter::Read(const Source& source, const std::vector<std::int64_t>& positions) {
    texts_.clear();
    // All texts go into one piece of memory, reserved from the buffer's size
    // so that it is not copied again as it grows (reserved pages that stay
    // unused are never touched).
    const std::uint64_t buffer = source.env ? source.env->FileSize(source.bufferFile).value_or(0) : 0;
    const std::uint64_t perRow = 64;
    texts_.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer + positions.size() * perRow, positions.size() * (source.maxTextBytes + perRow))));
    PreferLargePages(texts_.data(), texts_.capacity());
    mapping_.reset();
    rows_ = ReadRows(source, positions, true);
    shown_.assign(rows_.size(), 1);
    last_.clear();
}

void ClipFilter::Release() {
    rows_.clear();
    shown_.clear();
    last_.clear();
    texts_.clear();
    mapping_.reset();
}

void ClipFilter::InsertRows(const Source& source, std::size_t row, const std::vector<std::int64_t>& positions) {
    row = std::min(row, rows_.size());
    const std::vector<Row> added = ReadRows(source, positions, false);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), added.begin(), added.end());
    shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(row), added.size(), 1);
}

void ClipFilter::ReadRow(const Source& source, std::size_t row) {
    if (row >= rows_.size()) return;
    // The old text stays behind unused until the next Read.
    rows_[row] = ReadRows(source, {rows_[row].position}, false).front();
    shown_[row] = 1;
}

bool ClipFilter::Reorder(const std::vector<std::int64_t>& positions) {
    if (positions.size() != rows_.size()) return false;
    std::vector<std::size_t> byPosition(rows_.size());
    std::iota(byPosition.begin(), byPosition.end(), std::size_t{0});
    std::sort(byPosition.begin(), byPosition.end(),
              [&](std::size_t a, std::size_t b) { return rows_[a].position < rows_[b].position; });
    std::vector<Row> rows(rows_.size());
    std::vector<char> shown(rows_.size());
    std::vector<char> used(rows_.size(), 0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto it = std::lower_bound(byPosition.begin(), byPosition.end(), positions[i],
                                         [&](std::size_t r, std::int64_t p) { return rows_[r].position < p; });
        if (positions[i] < 0 || it == byPosition.end() || rows_[*it].position != positions[i] || used[*it]) return false;
        used[*it] = 1;
        rows[i] = rows_[*it];
        shown[i] = shown_[*it];
    }
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    return true;
}

const std::vector<char>& ClipFilter::Apply(std::string_view typed) {
    LowerInto(typed, needle_);
    if (needle_.empty()) {
        shown_.assign(rows_.size(), 1);
    } else {
        // A longer text can only match rows the shorter one matched.
        const bool narrowing = !last_.empty() && needle_.find(last_) != std::string::npos;
        const bool needleAscii = IsAscii(needle_);
        const bool needleLineEnd = needle_.find('\n') != std::string::npos;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (narrowing && !shown_[i]) continue;
            shown_[i] = Matches(rows_[i], needleAscii, needleLineEnd) ? 1 : 0;
        }
    }
    last_ = needle_;
    return shown_;
}

}  // namespace sb::organize
