#pragma once
// "The complete body of this URL, or none": what the page grab asks of a
// browser's disk cache. Readers only ever read; nothing is downloaded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::web::cache {

// Keys longer than this are not URLs anyone copied from; such entries are
// skipped.
inline constexpr std::size_t kMaxKeyLength = 64 * 1024;
// Entry files larger than this are skipped.
inline constexpr std::uint64_t kMaxEntryFile = 256ull << 20;

struct CachedBody {
    std::string bytes;        // decoded: the file as the server meant it
    std::int64_t time = 0;    // when the entry was written (ns since 1970, from the file)
    bool sameSite = false;    // stored for a page of the site the grab is for
    std::string contentType;  // the stored Content-Type without its parameters, lower case; may be empty
};

// A stored response's body, decoded, with its type.
struct DecodedBody {
    std::string bytes;
    std::string contentType;  // as CachedBody::contentType
};

// "image/png" of "Image/PNG; charset=x": the media type alone, lower case.
std::string MediaType(std::string_view contentType);

class UrlCache {
public:
    virtual ~UrlCache() = default;
    // The complete, decoded body stored for this URL (compared exactly; a
    // "#fragment" is never part of a cached URL and is ignored), or nothing.
    virtual std::optional<CachedBody> Find(std::string_view url) = 0;
};

// Several caches searched as one: the entry stored for the grabbed page's
// site wins, then the newest.
class CombinedUrlCache : public UrlCache {
public:
    explicit CombinedUrlCache(std::vector<std::unique_ptr<UrlCache>> caches) : caches_(std::move(caches)) {}
    std::optional<CachedBody> Find(std::string_view url) override;
    std::size_t size() const { return caches_.size(); }

private:
    std::vector<std::unique_ptr<UrlCache>> caches_;
};

// A plain folder of bodies, one file per URL named by DirectoryEntryName.
// Used by tests and as a hand-made store; bodies are used as they are.
class DirectoryUrlCache : public UrlCache {
public:
    explicit DirectoryUrlCache(std::string folder) : folder_(std::move(folder)) {}
    std::optional<CachedBody> Find(std::string_view url) override;

private:
    std::string folder_;
};

// The URL with every byte other than A-Z a-z 0-9 . _ - written as %XX: a
// plain file name for the URL (a name longer than a file name may be is
// never found).
std::string DirectoryEntryName(std::string_view url);

// The URL without its "#fragment".
std::string_view WithoutFragment(std::string_view url);

// "scheme://host[:port]" of a URL (lower case as written), or empty.
std::string SiteOf(std::string_view url);

}  // namespace sb::web::cache
