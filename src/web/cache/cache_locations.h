#pragma once
// Which caches a grab searches. By default every Chromium-family and
// Firefox profile cache under the user's cache folder; option.ini can name
// others (section "PageGrab", key "Caches").
#include "web/cache/url_cache.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sb::web::cache {

inline constexpr const char* kCacheSettingSection = "PageGrab";
inline constexpr const char* kCacheSettingKey = "Caches";

enum class CacheKind { Chromium, Firefox, Directory };

struct CacheLocation {
    CacheKind kind = CacheKind::Chromium;
    std::string folder;  // the folder holding the entry files
    bool operator==(const CacheLocation&) const = default;
};

// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache; empty
// when neither is known.
std::string UserCacheFolder();

// Every "<browser>/<profile>/Cache/Cache_Data" (also one folder deeper, as
// in "<vendor>/<browser>/<profile>") and every "<...>/<profile>/cache2/entries"
// up to three folders below `cacheRoot`, sorted. Symbolic links to folders
// are not followed.
std::vector<CacheLocation> FindBrowserCaches(const std::string& cacheRoot);

// The setting's value: empty or "auto" means FindBrowserCaches(cacheRoot).
// Otherwise a list separated by ";", each item "chromium:<folder>",
// "firefox:<folder>", "folder:<folder>" (a plain folder of bodies, see
// DirectoryUrlCache) or "auto". A Chromium folder may be the Cache_Data
// folder or a folder above it (a profile, or a --disk-cache-dir); a Firefox
// folder may be "entries", its "cache2" or the profile's cache folder.
// Unknown items are ignored.
std::vector<CacheLocation> ParseCacheSetting(std::string_view value, const std::string& cacheRoot);

// The setting as option.ini in the data folder holds it (a missing file or
// key means "auto").
std::vector<CacheLocation> CacheLocationsFromOptions(const std::filesystem::path& dataFolder,
                                                     const std::string& cacheRoot);

// The caches, opened for the grab of the page at `pageUrl`.
std::unique_ptr<CombinedUrlCache> OpenCaches(const std::vector<CacheLocation>& locations, const std::string& pageUrl);

}  // namespace sb::web::cache
