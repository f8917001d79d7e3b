#pragma once
// `--search` in the running program: the history's titles and texts are read
// and lower-cased once and kept. A later search uses them as they are while
// the index and the buffer are unchanged (same size and modification time,
// and that time at least a second old, as file times are coarse); otherwise
// it reads the index again but the buffer only for clips that are new or
// changed since. Clips captured on top are read alone; anything else (a
// delete, a purge, a moved clip) reads all texts again.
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
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp&) const = default;
    };
    // Both files' stamps when they can be trusted to show every change, else none.
    static std::optional<std::pair<FileStamp, FileStamp>> Stamps(const store::DataFolder& data);
    // Brings the rows and their texts up to date; false when the index cannot be read.
    bool Reread(const store::DataFolder& data);

    std::filesystem::path folder_;
    const store::Env* env_ = nullptr;
    std::optional<std::pair<FileStamp, FileStamp>> stamps_;
    std::vector<Row> rows_;  // newest first, as the filter's rows
    organize::ClipFilter filter_;
};

}  // namespace sb::remote
