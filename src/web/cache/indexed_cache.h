#pragma once
// A cache kept as one file per entry, named by a hash of the entry's key.
// A look-up first tries the files that the keys the browser most likely
// used for the URL would be named by (stored for the grabbed page's own
// site); when none of those holds a usable entry for the page's site, every
// entry's key is read once into an in-memory index from URL to entry files,
// and that index answers this and every later look-up. A grab makes its
// caches anew, so the index is that grab's view of the folder.
#include "web/cache/url_cache.h"

#include <memory>
#include <unordered_map>

namespace sb::web::cache {

class CacheFile;
class CacheFolder;

struct EntryKey {
    std::string url;
    std::string topFrameSite;  // "scheme://host" the entry was stored for; may be empty
};

class IndexedFolderCache : public UrlCache {
public:
    ~IndexedFolderCache() override;
    std::optional<CachedBody> Find(std::string_view url) final;
    // Entries indexed (building the index when it is not built yet).
    std::size_t entryCount();
    // Whether the index of every entry has been built.
    bool indexed() const { return indexed_; }

protected:
    // `folder` is `root` or a folder below it; no part of it below `root`
    // may be a symbolic link (such a cache is not read).
    IndexedFolderCache(std::string folder, std::string pageUrl, std::string root = {});
    virtual bool IsEntryName(std::string_view name) const = 0;
    // The raw key of the entry in the open file, when it has a sound one
    // (read with as few reads as the format allows).
    virtual std::optional<std::string> ReadRawKey(const CacheFile& file) const = 0;
    // The URL a raw key names, when the entry is a plain GET.
    virtual std::optional<EntryKey> ParseKey(std::string_view key) const = 0;
    // The name of the file an entry with this key is kept in.
    virtual std::string EntryNameOf(std::string_view key) const = 0;
    // The keys the browser most likely stored `url` under when a page of
    // one of `sites` (LikelySites) loaded it.
    virtual std::vector<std::string> LikelyKeys(std::string_view url, const std::vector<std::string>& sites) const = 0;
    // The complete decoded body of the whole entry file, or nothing.
    virtual std::optional<DecodedBody> ReadBody(std::string_view entryFile) const = 0;

private:
    struct Candidate {
        std::string name;
        std::int64_t time = 0;  // looked up when a URL has several entries
        bool sameSite = false;
    };
    struct Entries {
        std::vector<Candidate> candidates;  // in the listing's order until ordered
        bool ordered = false;
    };
    const CacheFolder& Folder();
    void BuildIndex();
    // `sure` when the answer cannot differ from the index's.
    std::optional<CachedBody> FindDirectly(const std::string& url, bool& sure);
    std::optional<CachedBody> FindInIndex(const std::string& url);

    std::string folder_;
    std::string root_;
    std::string pageUrl_;
    std::vector<std::string> sites_;
    bool indexed_ = false;
    std::unique_ptr<CacheFolder> dir_;
    std::unordered_map<std::string, Entries> index_;
    std::size_t entries_ = 0;
};

// Whether an entry stored for `entrySite` belongs to the page's site: same
// scheme and the same host or a parent domain of it.
bool SameSite(std::string_view pageUrl, std::string_view entrySite);

// The sites ("scheme://host") an entry stored for the page at `pageUrl` most
// likely names: the page's host, then each parent domain of two labels or
// more (the browsers key by the registrable domain). Empty when the page has
// no site.
std::vector<std::string> LikelySites(std::string_view pageUrl);

}  // namespace sb::web::cache
