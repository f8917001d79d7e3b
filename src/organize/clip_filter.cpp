#include "organize/clip_filter.h"

#include "organize/clip_text_reader.h"
#include "organize/search_rule.h"
#include "store/clip_record.h"

#include <algorithm>
#include <numeric>

namespace sb::organize {

std::vector<std::string> FilterTexts(store::Env& env, const std::filesystem::path& bufferFile,
                                     const std::filesystem::path& indexFile, const std::vector<std::int64_t>& positions,
                                     std::size_t maxTextBytes) {
    std::vector<std::string> out(positions.size());
    const auto count = static_cast<std::int64_t>(env.FileSize(indexFile).value_or(0) / store::kClipRecordSize);
    // Read in record order, so the index and the buffer are read forwards
    // once, the index in chunks of records.
    std::vector<std::size_t> order(positions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    constexpr std::int64_t kChunkRecords = 1024;
    std::string chunk;
    std::int64_t chunkStart = -1;
    ClipTextReader texts(env, bufferFile);
    std::string joined;
    for (std::size_t row : order) {
        const std::int64_t p = positions[row];
        if (p < 0 || p >= count) continue;
        if (chunkStart < 0 || p >= chunkStart + kChunkRecords) {
            chunkStart = p;
            if (!env.ReadAtInto(indexFile, static_cast<std::uint64_t>(p) * store::kClipRecordSize,
                                kChunkRecords * store::kClipRecordSize, chunk))
                return out;
        }
        const auto at = static_cast<std::size_t>(p - chunkStart) * store::kClipRecordSize;
        if (at + store::kClipRecordSize > chunk.size()) continue;
        const char* r = chunk.data() + at;
        using namespace store::layout;
        std::string_view title(r + Title, TitleLen);
        title = title.substr(0, title.find('\0'));
        std::string_view text;
        if (store::GetInt32(r + Kind) != store::ckBitmap)
            text = texts.Text(store::GetInt32(r + Kind), store::GetInt32(r + ContentOffset),
                              store::GetInt32(r + HtmlOffset));
        joined.assign(title);
        joined += '\n';
        joined.append(text.substr(0, maxTextBytes));
        LowerInto(joined, out[row]);
    }
    return out;
}

void ClipFilter::Reset(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    shown_.assign(texts_.size(), 1);
    last_.clear();
}

const std::vector<char>& ClipFilter::Apply(std::string_view typed) {
    LowerInto(typed, needle_);
    if (needle_.empty()) {
        shown_.assign(texts_.size(), 1);
    } else {
        // A longer text can only match rows the shorter one matched.
        const bool narrowing = !last_.empty() && needle_.find(last_) != std::string::npos;
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            if (narrowing && !shown_[i]) continue;
            shown_[i] = Occurs(needle_, texts_[i]) ? 1 : 0;
        }
    }
    last_ = needle_;
    return shown_;
}

}  // namespace sb::organize
