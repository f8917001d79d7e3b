#pragma once
// Firefox's cache2 (…/cache2/entries): one file per entry named by 40
// upper-case hex digits, "[body][metadata][u32 offset of the metadata]",
// big-endian throughout.
#include "web/cache/http_head.h"
#include "web/cache/indexed_cache.h"

#include <map>

namespace sb::web::cache {

inline constexpr std::uint64_t kCache2ChunkSize = 256 * 1024;
// Metadata (hashes, key, response head, security info) larger than this is
// taken as damage.
inline constexpr std::uint64_t kMaxCache2Metadata = 4u << 20;

// "tag,tag,...,:<url>" (commas inside a tag's value doubled): the URL and
// the partition's top-level site; nothing for keys of a POST (a "~" tag) or
// without a URL.
std::optional<EntryKey> UrlOfCache2Key(std::string_view key);

// The name of the file an entry with this key is kept in: SHA-1(key) as 40
// upper-case hex digits.
std::string Cache2EntryFileName(std::string_view key);

// The key from the metadata's start (as ParseCache2Metadata finds it, without
// reading the elements after it).
std::optional<std::string_view> Cache2MetadataKey(std::string_view metadata, std::uint64_t bodySize);

struct Cache2Entry {
    std::string_view key;
    std::string_view body;  // as received (the part before alternative data)
    std::map<std::string, std::string, std::less<>> elements;
};

// Splits the metadata (everything after the body, without the final offset
// word); `bodySize` is the offset word. Nothing when it is damaged.
std::optional<Cache2Entry> ParseCache2Metadata(std::string_view metadata, std::uint64_t bodySize);
// Splits a whole entry file.
std::optional<Cache2Entry> ParseCache2Entry(std::string_view file);
// The decoded body of a complete 200/203 GET entry, or nothing.
std::optional<std::string> Cache2EntryBody(std::string_view file);
// The same with the entry's Content-Type.
std::optional<DecodedBody> Cache2EntryResponse(std::string_view file);

class FirefoxCache2 : public IndexedFolderCache {
public:
    // `folder` is the "entries" folder of a profile's cache2.
    // No part of `folder` below `root` may be a symbolic link.
    FirefoxCache2(std::string folder, std::string pageUrl, std::string root = {})
        : IndexedFolderCache(std::move(folder), std::move(pageUrl), std::move(root)) {}

protected:
    bool IsEntryName(std::string_view name) const override;
    std::optional<std::string> ReadRawKey(const CacheFile& file) const override;
    std::optional<EntryKey> ParseKey(std::string_view key) const override { return UrlOfCache2Key(key); }
    std::string EntryNameOf(std::string_view key) const override { return Cache2EntryFileName(key); }
    // "O^partitionKey=%28<scheme>%2C<host>%29,:<url>" for each site, also
    // with the "a," (anonymous) tag.
    std::vector<std::string> LikelyKeys(std::string_view url, const std::vector<std::string>& sites) const override;
    std::optional<DecodedBody> ReadBody(std::string_view entryFile) const override {
        return Cache2EntryResponse(entryFile);
    }
};

}  // namespace sb::web::cache
