#include "remote/history_search.h"

#include "store/index_paths.h"

#include <algorithm>
#include <chrono>

namespace sb::remote {

std::optional<std::pair<HistorySearch::FileStamp, HistorySearch::FileStamp>> HistorySearch::Stamps(
    const store::DataFolder& data) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    auto stamp = [&](const fs::path& file) -> std::optional<FileStamp> {
        std::error_code ec;
        FileStamp s;
        s.size = fs::file_size(file, ec);
        if (ec) return std::nullopt;
        s.written = fs::last_write_time(file, ec);
        // A change in the same clock tick as the last look would not show.
        if (ec || now - s.written < std::chrono::seconds(1)) return std::nullopt;
        return s;
    };
    const auto index = stamp(data.History().path());
    const auto buffer = stamp(data.File(store::kBufferFile));
    if (!index || !buffer) return std::nullopt;
    return std::pair{*index, *buffer};
}

std::optional<std::vector<SearchHit>> HistorySearch::Find(const store::DataFolder& data, std::string_view typed) {
    const store::ClipIndex history = data.History();
    const auto stamps = Stamps(data);
    const bool unchanged = stamps && stamps_ && *stamps == *stamps_ && folder_ == data.root() &&
                           env_ == &data.env() && filter_.size() == rows_.size();
    stamps_ = stamps;
    if (!unchanged) {
        if (!Reread(data)) return std::nullopt;
    }

    const std::vector<char>& shown = filter_.Apply(typed);
    std::vector<SearchHit> hits;
    for (std::size_t i = 0; i < rows_.size() && i < shown.size(); ++i)
        if (shown[i]) hits.push_back({rows_[i].position, rows_[i].kind, rows_[i].date, rows_[i].title});
    return hits;
}

bool HistorySearch::Reread(const store::DataFolder& data) {
    const store::ClipIndex history = data.History();
    std::vector<Row> rows;
    if (data.env().FileExists(history.path())) {
        rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, history.Count())));
        const bool read = history.ForEach([&](std::int64_t i, const store::ClipRecord& r) {
            if (!r.IsDeleted()) rows.push_back({i, r.Kind, r.ContentOffset, r.HtmlOffset, r.Title, r.DateText});
        });
        if (!read) {
            rows_.clear();
            stamps_.reset();
            return false;
        }
        std::reverse(rows.begin(), rows.end());
    }

    const organize::ClipFilter::Source source{&data.env(), data.File(store::kBufferFile), history.path()};
    const auto positionsOf = [&](std::size_t from, std::size_t to) {
        std::vector<std::int64_t> positions;
        positions.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) positions.push_back(rows[i].position);
        return positions;
    };
    // New clips on top of the rows held, the rest in the same order: only
    // the new and the changed ones are read.
    const std::size_t added = rows.size() >= rows_.size() ? rows.size() - rows_.size() : 0;
    bool keep = folder_ == data.root() && env_ == &data.env() && filter_.size() == rows_.size() && rows.size() >= rows_.size() &&
                (added == 0 || rows_.empty() || rows[added - 1].position > rows_.front().position);
    for (std::size_t i = 0; keep && i < rows_.size(); ++i) keep = rows[added + i].position == rows_[i].position;
    if (keep) {
        if (added > 0) filter_.InsertRows(source, 0, positionsOf(0, added));
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!rows[added + i].SameText(rows_[i])) filter_.ReadRow(source, added + i);
    } else {
        filter_.Read(source, positionsOf(0, rows.size()));
    }
    folder_ = data.root();
    env_ = &data.env();
    rows_ = std::move(rows);
    return true;
}

}  // namespace sb::remote
