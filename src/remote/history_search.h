#pragma once
// `--search` in the running program: the history's titles and texts are read
// and lower-cased once and kept. A later search uses them as they are while
// the index and the buffer are unchanged (same file, size and modification
// time, and that time at least a second old, as file times are coarse);
// otherwise it reads the index again but the buffer only for clips that are
// new or changed since. Clips captured on top are read alone; anything else
// (a delete, a purge, a moved clip) reads all texts again.
// A clip the program adds itself (--add) is taken into the kept texts at
// once, so that a search right after it need not wait for the file times to
// age: only when nothing else wrote either file between the last look and
// that append, else the next search reads again as above.
#include "organize/clip_filter.h"
#include "store/data_folder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::remote {

struct SearchHit {
    std::int64_t position = 0;
    std::int32_t kind = 0;
    std::string date;
    std::string title;
};

class HistorySearch {
public:
    // The history's clips whose title or text holds `typed` (any case),
    // newest first; none when the history cannot be read.
    std::optional<std::vector<SearchHit>> Find(const store::DataFolder& data, std::string_view typed);

    // The files as they were before the program appends one clip to the
    // history itself; handed back to AfterOwnAppend.
    struct BeforeAppend;
    BeforeAppend BeforeOwnAppend(const store::DataFolder& data) const;
    // After that append succeeded: the new last record joins the kept texts
    // when the kept texts were up to date before it and the files show that
    // one record and nothing else was written since.
    void AfterOwnAppend(const store::DataFolder& data, const BeforeAppend& before);

private:
    struct Row {
        std::int64_t position = 0;
        std::int32_t kind = 0;
        std::int32_t content = 0;
        std::int32_t html = 0;
        std::string title;
        std::string date;
        bool SameText(const Row& o) const {
            return position == o.position && kind == o.kind && content == o.content && html == o.html &&
                   title == o.title;
        }
    };

    struct FileStamp {
        std::uint64_t device = 0, inode = 0;  // a file put in its place is another file
        std::uint64_t size = 0;
        std::int64_t seconds = 0, nanoseconds = 0;  // modification time
        bool operator==(const FileStamp&) const = default;
    };
    using Stamps = std::pair<FileStamp, FileStamp>;  // the index, the buffer
    // Both files' stamps as they are now; none when either cannot be read.
    static std::optional<Stamps> StampsNow(const store::DataFolder& data);
    // Whether stamps just read show every later change: a change in the same
    // clock tick as the files' last one would not show, unless that last
    // change was the program's own append (see ownStamps_).
    bool Trusted(const Stamps& stamps) const;
    // Brings the rows and their texts up to date; false when the index cannot be read.
    bool Reread(const store::DataFolder& data);

    std::filesystem::path folder_;
    const store::Env* env_ = nullptr;
    std::optional<Stamps> stamps_;     // the files as the kept rows show them
    std::optional<Stamps> ownStamps_;  // the files right after the program's last own append
    // Oldest first, so that a new clip goes on the end; the filter's rows
    // are newest first.
    std::vector<Row> rows_;
    const Row& Newest(std::size_t i) const { return rows_[rows_.size() - 1 - i]; }
    organize::ClipFilter filter_;
};

struct HistorySearch::BeforeAppend {
    std::optional<Stamps> stamps;
    bool upToDate = false;  // the kept rows showed the files as they were
};

}  // namespace sb::remote
