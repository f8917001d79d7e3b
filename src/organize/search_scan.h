#pragma once
// The search: one pass over each searched index file, one window over the
// clip buffer, matching records copied byte for byte into the results. It
// runs in steps so that the window can stay responsive and stop it; results
// found before a stop are kept.
#include "organize/clip_text_reader.h"
#include "organize/search_rule.h"
#include "store/data_folder.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "organize/category_lines.h"

namespace sb::organize {

struct SearchSource {
    std::filesystem::path index;
    // The history searched together with the categories: only unfiled text
    // clips (CategoryIndex -2, or a line `filed` does not count: the clip's
    // category was deleted) take part; filed ones are found in their
    // category, unfiled pictures have no text.
    bool unfiledTextOnly = false;
    FiledLines filed = FiledLines::AnyLine();
};

// The files "Search In All Catrgories" looks at: the history, then every
// category in tree order (a category whose name is not a plain file name
// has no file and is left out).
// `names` are CategoryName.dat's lines.
std::vector<SearchSource> AllCategorySources(const store::DataFolder& data, const std::vector<std::string>& categories,
                                             const store::CategoryNameList& names);

class SearchScan {
public:
    SearchScan(store::Env& env, std::filesystem::path bufferFile, std::vector<SearchSource> sources, SearchRule rule);

    // Tests up to `maxRecords` more records; true when every file is done.
    bool Step(std::int64_t maxRecords);
    bool done() const { return source_ >= sources_.size(); }

    // Records in all files (whole records, deleted slots included) and how
    // many of them have been looked at.
    std::int64_t total() const { return total_; }
    std::int64_t scanned() const { return scanned_; }

    // The matching records, 564 bytes each, in the order found.
    const std::string& results() const { return results_; }
    std::int64_t matches() const { return static_cast<std::int64_t>(results_.size() / store::kClipRecordSize); }
    // Files that could not be read (named), the search went on without them.
    const std::vector<std::string>& unreadable() const { return unreadable_; }

private:
    void Prefetch(const char* record, const SearchSource& source);
    void Test(const char* record, const SearchSource& source);
    static bool TakesPart(const char* record, const SearchSource& source);

    store::Env& env_;
    std::vector<SearchSource> sources_;
    SearchRule rule_;
    ClipTextReader texts_;
    std::size_t source_ = 0;
    std::int64_t next_ = 0;          // next record of the current file
    std::int64_t sourceCount_ = -1;  // whole records of the current file, -1 before it is sized
    std::string chunk_;
    std::int64_t total_ = 0;
    std::int64_t scanned_ = 0;
    std::string results_;
    std::vector<std::string> unreadable_;
};

// Replaces searchclip.inx with `results` as a whole (old results stay until
// the new ones are durable).
store::Status SaveSearchResults(const store::DataFolder& data, const std::string& results);

}  // namespace sb::organize
