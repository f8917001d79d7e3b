#pragma once
// A cache kept as one file per entry whose names say nothing usable about
// the URL: every entry's key is read once, on the first look-up, into an
// in-memory index from URL to entry files. A grab makes its caches anew,
// so the index is that grab's view of the folder.
#include "web/cache/url_cache.h"

#include <unordered_map>

namespace sb::web::cache {

class CacheFile;

struct EntryKey {
    std::string url;
    std::string topFrameSite;  // "scheme://host" the entry was stored for; may be empty
};

class IndexedFolderCache : public UrlCache {
public:
    std::optional<CachedBody> Find(std::string_view url) final;
    // Entries indexed (building the index when it is not built yet).
    std::size_t entryCount();

protected:
    IndexedFolderCache(std::string folder, std::string pageUrl);
    virtual bool IsEntryName(std::string_view name) const = 0;
    // The key of the entry in the open file, when the file is an entry of a
    // plain GET whose key names a URL.
    virtual std::optional<EntryKey> ReadKey(const CacheFile& file) const = 0;
    // The complete decoded body of the whole entry file, or nothing.
    virtual std::optional<std::string> ReadBody(std::string_view entryFile) const = 0;

private:
    struct Candidate {
        std::string file;
        std::int64_t time = 0;
        bool sameSite = false;
    };
    void BuildIndex();

    std::string folder_;
    std::string pageUrl_;
    bool indexed_ = false;
    std::unordered_map<std::string, std::vector<Candidate>> index_;
    std::size_t entries_ = 0;
};

// Whether an entry stored for `entrySite` belongs to the page's site: same
// scheme and the same host or a parent domain of it.
bool SameSite(std::string_view pageUrl, std::string_view entrySite);

}  // namespace sb::web::cache
