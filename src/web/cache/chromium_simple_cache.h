#pragma once
// Chromium's "Simple Cache" on Linux (…/Cache/Cache_Data): one file
// "<16 hex>_0" per entry holding the key, the body (stream 1) and the
// pickled response head (stream 0). Little-endian throughout.
#include "web/cache/http_head.h"
#include "web/cache/indexed_cache.h"

namespace sb::web::cache {

inline constexpr std::uint64_t kSimpleInitialMagic = 0xfcfb6d1ba7725c30ull;
inline constexpr std::uint64_t kSimpleFinalMagic = 0xf4fa6f45970d41d8ull;
inline constexpr std::uint32_t kSimpleVersion = 5;
inline constexpr std::size_t kSimpleHeaderSize = 24;
inline constexpr std::size_t kSimpleEofSize = 24;

// "<credential>/<upload id>/[_dk_<top-frame site> <frame site> ]<url>":
// the URL and the top-frame site of a GET (upload id 0); nothing otherwise.
std::optional<EntryKey> UrlOfSimpleCacheKey(std::string_view key);

// The name of the file an entry with this key is kept in: "<16 hex>_0",
// the first 8 bytes of SHA-1(key) read as a little-endian number.
std::string SimpleEntryFileName(std::string_view key);

// The key from the first bytes of an entry file (its header and the key
// after it), checked against the file's size.
std::optional<std::string> SimpleEntryKey(std::string_view fileStart, std::uint64_t fileSize);

struct SimpleEntry {
    std::string_view key;
    std::string_view body;     // stream 1, as received
    std::string_view stream0;  // the pickled response info
    HttpHead head;
    bool truncated = false;  // the response info says the body was cut off
};

// Splits a whole entry file; nothing when it is damaged or half written
// (magic numbers, sizes, the body's CRC when one is stored).
std::optional<SimpleEntry> ParseSimpleEntry(std::string_view file);

// The decoded body of a complete 200/203 entry, or nothing.
std::optional<std::string> SimpleEntryBody(std::string_view file);
// The same with the entry's Content-Type.
std::optional<DecodedBody> SimpleEntryResponse(std::string_view file);

class ChromiumSimpleCache : public IndexedFolderCache {
public:
    // `folder` holds the "_0" files (…/Cache/Cache_Data); `pageUrl` is the
    // address of the page being grabbed (entries stored for its site win).
    // No part of `folder` below `root` may be a symbolic link.
    ChromiumSimpleCache(std::string folder, std::string pageUrl, std::string root = {})
        : IndexedFolderCache(std::move(folder), std::move(pageUrl), std::move(root)) {}

protected:
    bool IsEntryName(std::string_view name) const override;
    std::optional<std::string> ReadRawKey(const CacheFile& file) const override;
    std::optional<EntryKey> ParseKey(std::string_view key) const override { return UrlOfSimpleCacheKey(key); }
    std::string EntryNameOf(std::string_view key) const override { return SimpleEntryFileName(key); }
    // "1/0/_dk_<site> <site> <url>" for each site, also with the "0/"
    // credential flag and the "s_" and "cn_" markers.
    std::vector<std::string> LikelyKeys(std::string_view url, const std::vector<std::string>& sites) const override;
    std::optional<DecodedBody> ReadBody(std::string_view entryFile) const override {
        return SimpleEntryResponse(entryFile);
    }
};

}  // namespace sb::web::cache
