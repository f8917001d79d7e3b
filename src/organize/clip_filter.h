#pragma once
// Type to filter: which rows of the clip list hold the typed text in their
// title or their clip's text, without regard to case (Unicode-aware). The
// texts are read once per filled list: titles and texts that are not plain
// ASCII are lower-cased into one piece of memory, while plain ASCII texts
// (most clips) stay where they are in the mapped clip buffer and are matched
// there without regard to case, so that filling megabytes of fresh memory
// is not the price of the first keystroke. Each keystroke then only
// searches, and a keystroke that extends the text searches only the rows
// still shown. Rows added, moved or renamed later are read one by one, not
// the whole list again. Nothing is written anywhere.
#include "store/env.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sb::organize {

// Calls `take(i, text)` with the lower-cased "title \n text" of the record at
// `positions[i]` (record numbers in the view's index file), for every
// position inside the file, in record order: one pass over the index file and
// one over the buffer. A clip's text takes part up to its first
// `maxTextBytes` bytes.
void ReadFilterTexts(store::Env& env, const std::filesystem::path& bufferFile, const std::filesystem::path& indexFile,
                     const std::vector<std::int64_t>& positions, std::size_t maxTextBytes,
                     const std::function<void(std::size_t, std::string_view)>& take);

// The same texts in the order of `positions` (empty for a position outside the file).
std::vector<std::string> FilterTexts(store::Env& env, const std::filesystem::path& bufferFile,
                                     const std::filesystem::path& indexFile, const std::vector<std::int64_t>& positions,
                                     std::size_t maxTextBytes = 1u << 20);

class ClipFilter {
public:
    // Where the rows' texts come from.
    struct Source {
        store::Env* env = nullptr;
        std::filesystem::path bufferFile;
        std::filesystem::path indexFile;
        std::size_t maxTextBytes = 1u << 20;
    };

    // Starts over with these rows' texts (already lower-cased), every row shown.
    void Reset(std::vector<std::string> texts);
    // Starts over with the rows at `positions`, read from `source`.
    void Read(const Source& source, const std::vector<std::int64_t>& positions);
    // Rows read from `source` inserted before row `row` (shown until the next Apply).
    void InsertRows(const Source& source, std::size_t row, const std::vector<std::int64_t>& positions);
    // Lets go of the rows and of the buffer's mapping (a new fill will read
    // them again); the texts' memory is kept for that read.
    void Release();
    // Row `row`'s text read again (its title changed).
    void ReadRow(const Source& source, std::size_t row);
    // The same rows in a new order, named by their positions; false (and
    // nothing changed) when they are not the rows held.
    bool Reorder(const std::vector<std::int64_t>& positions);

    std::size_t size() const { return rows_.size(); }

    // Shown flags by row for the typed text (every row for an empty text).
    const std::vector<char>& Apply(std::string_view typed);
    const std::vector<char>& shown() const { return shown_; }

private:
    // 32 bytes: a list of many rows is fresh memory that the first filtering pays for.
    struct Row {
        std::size_t at = 0;          // the lower-cased title (and text) in texts_
        std::uint32_t size = 0;      // a text takes part up to maxTextBytes
        std::uint32_t asciiSize = 0;
        const char* ascii = nullptr;  // a plain ASCII text left in the mapped buffer, not lower-cased
        std::int64_t position = -1;
    };
    std::string_view Text(const Row& r) const { return std::string_view(texts_).substr(r.at, r.size); }
    bool Matches(const Row& r, bool needleAscii, bool needleLineEnd) const;
    // `inPlace`: plain ASCII texts stay in the buffer's mapping, which is then
    // kept. Rows read one at a time later copy theirs instead, so that a
    // capture does not add a mapping of the whole buffer each time.
    std::vector<Row> ReadRows(const Source& source, const std::vector<std::int64_t>& positions, bool inPlace);

    std::string texts_;  // the rows' lower-cased texts, one after another
    // The clip buffer's mapping that the rows' `ascii` texts lie in. The
    // buffer is only appended to and never cut below a stored clip, so the
    // bytes stay as they were read.
    std::shared_ptr<const store::Env::FileView> mapping_;
    std::vector<Row> rows_;
    std::vector<char> shown_;
    std::string last_;  // lower-cased text the flags are for
    std::string needle_;
};

}  // namespace sb::organize
