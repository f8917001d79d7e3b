#pragma once
// The plain text of stored clips, read in record order through one window
// over the clip buffer: neighbouring clips lie next to each other in the
// buffer, so a pass over an index reads the buffer once, in large pieces,
// instead of opening it for every clip. Rich text goes through the
// project's RTF reader.
#include "store/env.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sb::organize {

class ClipTextReader {
public:
    ClipTextReader(store::Env& env, std::filesystem::path bufferFile);

    // The text of a clip of `kind` whose content block lies at
    // [contentOffset, htmlOffset): rich text (kinds 1 and 4) as plain text,
    // every other kind up to the first NUL. Offsets outside the buffer give
    // an empty text. Valid until the next call.
    std::string_view Text(std::int32_t kind, std::int64_t contentOffset, std::int64_t htmlOffset);
    // The same, also saying whether the text is plain ASCII, found in the one
    // pass that looks for its end (false for rich text).
    std::string_view Text(std::int32_t kind, std::int64_t contentOffset, std::int64_t htmlOffset, bool& ascii);

    // Asks the processor to start loading the first bytes of a clip's text
    // that will be read soon: the texts of a category lie scattered over the
    // buffer, and waiting for each one's memory was most of a text search.
    void Prefetch(std::int64_t contentOffset, std::int64_t htmlOffset);

    // The mapping of the buffer the texts come from, when this Env maps
    // files (nullptr otherwise); a text inside it stays valid for as long as
    // the mapping is held, after this reader has gone.
    std::shared_ptr<const store::Env::FileView> mapping() const { return mapped_; }
    // Whether `text`, as Text returned it, lies in that mapping.
    bool Mapped(std::string_view text) const {
        if (!mapped_ || text.empty()) return false;
        const std::string_view all = mapped_->bytes();
        return text.data() >= all.data() && text.data() + text.size() <= all.data() + all.size();
    }

    // Bytes read from the buffer so far (for the benchmarks).
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    void Map();
    std::string_view Block(std::int64_t offset, std::int64_t length);
    std::string_view ReadBlock(std::uint64_t start, std::uint64_t len);

    store::Env& env_;
    std::filesystem::path file_;
    std::string window_;
    std::uint64_t windowStart_ = 0;
    bool windowValid_ = false;
    std::string large_;  // a block bigger than the window
    std::string rich_;   // the plain text of the last rich-text clip
    std::uint64_t bytesRead_ = 0;
    // The buffer as far as it reached at the first read, when the Env maps
    // files; blocks beyond it are read through the window.
    std::shared_ptr<const store::Env::FileView> mapped_;
    bool mapTried_ = false;
};

}  // namespace sb::organize
