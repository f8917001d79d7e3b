/*
 * Scans clip index files record by record against one search rule and copies each matching raw
 * record into a results buffer. AllCategorySources builds the list of files, and the constructor
 * counts their whole records. Step walks the files in chunks and keeps its place (source_, next_,
 * sourceCount_) between calls, so a caller can run it a slice at a time. In each chunk TakesPart
 * filters records, clip texts are prefetched a few records ahead of Test, and Test reads a text
 * only when the rule needs it.
 */
#include "organize/search_scan.h"

#include "store/index_paths.h"

#include <algorithm>

namespace sb::organize {
namespace {

// One read covers at most this many records; Step asks for fewer when its budget or the rest of
// the file is smaller.
constexpr std::int64_t kChunkRecords = 1024;
// How many records ahead a text is prefetched: far enough for its memory to
// arrive, near enough to stay in the cache.
constexpr std::int64_t kPrefetchAhead = 8;

// A little-endian field of a raw record, read in place.
std::int32_t Int32At(const char* record, std::size_t at) {
    // Bytes are folded from the highest offset down, so the bytes 01 00 00 00 give 1.
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(record[at + static_cast<std::size_t>(b)]);
    return static_cast<std::int32_t>(v);
}

// The field is cut at its first NUL; when there is none, find gives npos and the whole length
// stays.
std::string_view Field(const char* record, std::size_t at, std::size_t length) {
    const std::string_view f(record + at, length);
    return f.substr(0, f.find('\0'));
}

}  // namespace

// The history comes first and is the only source limited to unfiled text; a category for which
// Category gives nothing is left out.
std::vector<SearchSource> AllCategorySources(const store::DataFolder& data, const std::vector<std::string>& categories,
                                             const store::CategoryNameList& names) {
    std::vector<SearchSource> out;
    out.push_back({data.History().path(), true, FiledLines(names, categories)});
    for (const std::string& name : categories)
        if (auto index = data.Category(name)) out.push_back({index->path(), false});
    return out;
}

SearchScan::SearchScan(store::Env& env, std::filesystem::path bufferFile, std::vector<SearchSource> sources,
                       SearchRule rule)
    : env_(env), sources_(std::move(sources)), rule_(std::move(rule)), texts_(env, std::move(bufferFile)) {
    // These sizes serve progress only; a missing size counts as zero, and a partial trailing
    // record is not counted.
    for (const SearchSource& s : sources_)
        total_ += static_cast<std::int64_t>(env_.FileSize(s.index).value_or(0) / store::kClipRecordSize);
    if (!rule_.canMatch()) {
        // Nothing can match: no file needs reading.
        scanned_ = total_;
        // With the cursor past the last source, done() is true at once and Step returns without
        // reading.
        source_ = sources_.size();
    }
}

bool SearchScan::TakesPart(const char* record, const SearchSource& source) {
    using namespace store::layout;
    const std::int32_t category = Int32At(record, CategoryIndex);
    if (category == store::ciDeleted) return false;
    // Category files take every live record; only the history is narrowed.
    if (!source.unfiledTextOnly) return true;
    // In the history a text clip takes part when it is unfiled, or when its category line is one
    // that `filed` does not count.
    return category == store::ciUnfiledText ||
           (category >= 0 && Int32At(record, Kind) != store::ckBitmap && !source.filed.Files(category));
}

void SearchScan::Prefetch(const char* record, const SearchSource& source) {
    using namespace store::layout;
    // Records that will not be tested are not prefetched, so no read is spent on their text.
    if (!TakesPart(record, source)) return;
    texts_.Prefetch(Int32At(record, ContentOffset), Int32At(record, HtmlOffset));
}

void SearchScan::Test(const char* record, const SearchSource& source) {
    using namespace store::layout;
    if (!TakesPart(record, source)) return;
    std::string_view text;
    // Without the clip text, a Text field is compared against an empty view.
    if (rule_.needsClipText())
        text = texts_.Text(Int32At(record, Kind), Int32At(record, ContentOffset), Int32At(record, HtmlOffset));
    auto pick = [&](RuleField f) {
        switch (f) {
        case RuleField::SourceWindow: return Field(record, SourceWindow, SourceWindowLen);
        case RuleField::SourceUrl: return Field(record, SourceUrl, SourceUrlLen);
        default: return text;
        }
    };
    // A match is kept as the raw record, so the results hold records exactly as they are stored.
    if (rule_.Matches(pick(rule_.field1()), pick(rule_.field2()))) results_.append(record, store::kClipRecordSize);
}

bool SearchScan::Step(std::int64_t maxRecords) {
    while (maxRecords > 0 && !done()) {
        const SearchSource& source = sources_[source_];
        // A file is sized when the scan reaches it, not taken from total_, so a file that changed
        // since construction is walked by its current size.
        if (sourceCount_ < 0) {
            sourceCount_ = static_cast<std::int64_t>(env_.FileSize(source.index).value_or(0) / store::kClipRecordSize);
            next_ = 0;
        }
        if (next_ >= sourceCount_) {
            ++source_;
            sourceCount_ = -1;
            continue;
        }
        const std::int64_t n = std::min({kChunkRecords, maxRecords, sourceCount_ - next_});
        const auto offset = static_cast<std::uint64_t>(next_) * store::kClipRecordSize;
        // On a failed read the rest of this file counts as scanned and the scan moves on, so one
        // unreadable file does not stop the others.
        if (!env_.ReadAtInto(source.index, offset, static_cast<std::uint64_t>(n) * store::kClipRecordSize, chunk_)) {
            unreadable_.push_back(source.index.string());
            scanned_ += sourceCount_ - next_;
            ++source_;
            sourceCount_ = -1;
            continue;
        }
        const auto got = static_cast<std::int64_t>(chunk_.size() / store::kClipRecordSize);
        auto record = [&](std::int64_t i) { return chunk_.data() + static_cast<std::size_t>(i) * store::kClipRecordSize; };
        const bool texts = rule_.needsClipText();
        // The first few texts are prefetched before testing starts; the loop below then keeps the
        // prefetch a fixed distance ahead.
        for (std::int64_t i = 0; i < std::min(got, kPrefetchAhead) && texts; ++i) Prefetch(record(i), source);
        for (std::int64_t i = 0; i < got; ++i) {
            if (texts && i + kPrefetchAhead < got) Prefetch(record(i + kPrefetchAhead), source);
            Test(record(i), source);
        }
        // A file that shrank meanwhile ends where its records end.
        const std::int64_t advanced = got < n ? sourceCount_ - next_ : n;
        next_ += advanced;
        scanned_ += advanced;
        // The budget drops by the chunk that was asked for: with maxRecords 3000 and a 2500-record
        // file, the chunks are 1024, 1024 and 452, which leaves 500 for the next file.
        maxRecords -= n;
    }
    return done();
}

store::Status SaveSearchResults(const store::DataFolder& data, const std::string& results) {
    return data.env().ReplaceFileAtomically(data.SearchResults().path(), results);
}

}  // namespace sb::organize
