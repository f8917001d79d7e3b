/*
 * Keeps the history's rows and their texts between searches, and uses stat stamps of the index and
 * the buffer to decide whether they can be reused. Find compares the stamps now with those the
 * rows were read under and calls Reread on any difference. Reread either inserts new clips on top
 * or has the filter read everything. BeforeOwnAppend and AfterOwnAppend bracket the program's own
 * append, in that order. Filter row i stands for Newest(i), so rows_ and filter_ must change
 * together.
 */
#include "remote/history_search.h"

#include "store/index_paths.h"

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

namespace sb::remote {

namespace {

// Compares identity only: a file that grew in place is still the same file.
bool SameFile(const auto& a, const auto& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

std::optional<HistorySearch::Stamps> HistorySearch::StampsNow(const store::DataFolder& data) {
    auto stamp = [](const std::filesystem::path& file) -> std::optional<FileStamp> {
        struct stat st;
        // A failed stat or a file that is not regular gives no stamps, and Find then reads again
        // on every call.
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                         static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    };
    const auto index = stamp(data.History().path());
    const auto buffer = stamp(data.File(store::kBufferFile));
    if (!index || !buffer) return std::nullopt;
    return Stamps{*index, *buffer};
}

bool HistorySearch::Trusted(const Stamps& stamps) const {
    // Right after the program's own append the files show that append, and
    // a later write gives them another size or time.
    if (ownStamps_ && stamps == *ownStamps_) return true;
    // File times are the wall clock's (the system clock's) time.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    auto aged = [&](const FileStamp& s) {
        // For example, a time of 100.4 s seen at 101.0 s is 0.6 s old and fails, so those stamps
        // are not kept. A time ahead of the clock gives a negative age and fails too.
        const std::int64_t age = now - (s.seconds * 1'000'000'000 + s.nanoseconds);
        return age >= 1'000'000'000;
    };
    return aged(stamps.first) && aged(stamps.second);
}

std::optional<std::vector<SearchHit>> HistorySearch::Find(const store::DataFolder& data, std::string_view typed) {
    const auto stamps = StampsNow(data);
    // A failed Reread empties rows_ but not the filter, so after one this size test fails unless
    // both are empty.
    const bool unchanged = stamps && stamps_ && *stamps == *stamps_ && folder_ == data.root() && env_ == &data.env() &&
                           filter_.size() == rows_.size();
    if (!unchanged) {
        stamps_.reset();
        if (!Reread(data)) return std::nullopt;
        // Taken before the reading: a change while reading shows next time.
        if (stamps && Trusted(*stamps)) stamps_ = stamps;
    }

    const std::vector<char>& shown = filter_.Apply(typed);
    std::vector<SearchHit> hits;
    // Filter rows are newest first, hence Newest(i).
    for (std::size_t i = 0; i < rows_.size() && i < shown.size(); ++i)
        if (shown[i]) {
            const Row& r = Newest(i);
            hits.push_back({r.position, r.kind, r.date, r.title});
        }
    return hits;
}

HistorySearch::BeforeAppend HistorySearch::BeforeOwnAppend(const store::DataFolder& data) const {
    BeforeAppend before;
    before.stamps = StampsNow(data);
    before.upToDate = before.stamps && stamps_ && *before.stamps == *stamps_ && folder_ == data.root() &&
                      env_ == &data.env() && filter_.size() == rows_.size();
    return before;
}

void HistorySearch::AfterOwnAppend(const store::DataFolder& data, const BeforeAppend& before) {
    const auto after = StampsNow(data);
    constexpr std::uint64_t kRecord = store::kClipRecordSize;
    // Exactly one record more in the same index; the buffer only grew.
    const bool oneRecord = before.stamps && after && SameFile(before.stamps->first, after->first) &&
                           SameFile(before.stamps->second, after->second) && before.stamps->first.size % kRecord == 0 &&
                           after->first.size == before.stamps->first.size + kRecord &&
                           after->second.size >= before.stamps->second.size;
    // Kept even when the rows were stale, so the next Find can trust exactly these stamps without
    // waiting a second.
    ownStamps_ = oneRecord ? after : std::nullopt;
    if (!oneRecord || !before.upToDate) {
        stamps_.reset();
        return;
    }
    const store::ClipIndex history = data.History();
    // The record count before the append is the new record's position: 10 records before gives
    // position 10, with 11 required after.
    const auto position = static_cast<std::int64_t>(before.stamps->first.size / kRecord);
    const auto record = history.Read(position);
    if (!record) {
        stamps_.reset();
        return;
    }
    // A deleted record adds no row, yet the rows still match the files, so stamps_ still advances.
    if (!record->IsDeleted()) {
        const organize::ClipFilter::Source source{&data.env(), data.File(store::kBufferFile), history.path()};
        rows_.push_back(
            Row{position, record->Kind, record->ContentOffset, record->HtmlOffset, record->Title, record->DateText});
        filter_.InsertRows(source, 0, {position});
    }
    stamps_ = after;
}

bool HistorySearch::Reread(const store::DataFolder& data) {
    const store::ClipIndex history = data.History();
    std::vector<Row> rows;
    if (data.env().FileExists(history.path())) {
        rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, history.Count())));
        const bool read = history.ForEach([&](std::int64_t i, const store::ClipRecord& r) {
            if (!r.IsDeleted()) rows.push_back({i, r.Kind, r.ContentOffset, r.HtmlOffset, r.Title, r.DateText});
        });
        // The kept rows are dropped, so a half-read index is never used.
        if (!read) {
            rows_.clear();
            stamps_.reset();
            return false;
        }
    }
    // Row i of the filter (newest first).
    const auto row = [&rows](std::size_t i) -> const Row& { return rows[rows.size() - 1 - i]; };

    const organize::ClipFilter::Source source{&data.env(), data.File(store::kBufferFile), history.path()};
    const auto positionsOf = [&](std::size_t from, std::size_t to) {
        std::vector<std::int64_t> positions;
        positions.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) positions.push_back(row(i).position);
        return positions;
    };
    // New clips on top of the rows held, the rest in the same order: only
    // the new and the changed ones are read.
    const std::size_t added = rows.size() >= rows_.size() ? rows.size() - rows_.size() : 0;
    bool keep = folder_ == data.root() && env_ == &data.env() && filter_.size() == rows_.size() &&
                rows.size() >= rows_.size() &&
                (added == 0 || rows_.empty() || row(added - 1).position > Newest(0).position);
    // For example, kept positions 3, 5, 8 and read positions 3, 5, 8, 9, 12 give added 2. The
    // check 9 > 8 holds, and 8, 5, 3 sit at filter rows 2 to 4, so only 12 and 9 are read.
    // Deleting 5 instead leaves two rows against three and reads all.
    for (std::size_t i = 0; keep && i < rows_.size(); ++i) keep = row(added + i).position == Newest(i).position;
    if (keep) {
        if (added > 0) filter_.InsertRows(source, 0, positionsOf(0, added));
        // SameText ignores the date: only a changed kind, offset or title rereads a row.
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!row(added + i).SameText(Newest(i))) filter_.ReadRow(source, added + i);
    } else {
        filter_.Read(source, positionsOf(0, rows.size()));
    }
    folder_ = data.root();
    env_ = &data.env();
    rows_ = std::move(rows);
    return true;
}

}  // namespace sb::remote
