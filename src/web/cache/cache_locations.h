#pragma once
// Which caches a grab searches. By default every Chromium-family and
// Firefox profile cache under the user's cache folder and under the cache
// folders of Snap and Flatpak browsers; option.ini can name others (section
// "PageGrab", key "Caches").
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
    // `folder` itself or a folder above it: the cache folder searched, or
    // the folder as the setting names it. No part of `folder` below it may
    // be a symbolic link: such a cache is not read.
    std::string root;
    bool operator==(const CacheLocation&) const = default;
};

// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache; empty
// when neither is known.
std::string UserCacheFolder();
// $HOME when it is an absolute path, else empty.
std::string UserHomeFolder();

// Every "<browser>/<profile>/Cache/Cache_Data" (also one folder deeper, as
// in "<vendor>/<browser>/<profile>") and every "<...>/<profile>/cache2/entries"
// up to three folders below `cacheRoot`, sorted. Symbolic links are never
// followed below `cacheRoot`.
std::vector<CacheLocation> FindBrowserCaches(const std::string& cacheRoot);

// The same below the cache folders of sandboxed browsers in `home`:
// "snap/<name>/common/.cache" (Snap) and ".var/app/<id>/cache" (Flatpak).
// No symbolic link below `home` is followed.
std::vector<CacheLocation> FindSandboxedBrowserCaches(const std::string& home);

// FindBrowserCaches(cacheRoot), then FindSandboxedBrowserCaches(home).
std::vector<CacheLocation> DefaultBrowserCaches(const std::string& cacheRoot, const std::string& home);

// The setting's value: empty or "auto" means DefaultBrowserCaches.
// Otherwise a list separated by ";", each item "chromium:<folder>",
// "firefox:<folder>", "folder:<folder>" (a plain folder of bodies, see
// DirectoryUrlCache) or "auto". A Chromium folder may be the Cache_Data
// folder or a folder above it (a profile, or a --disk-cache-dir); a Firefox
// folder may be "entries", its "cache2" or the profile's cache folder.
// Unknown items are ignored.
std::vector<CacheLocation> ParseCacheSetting(std::string_view value, const std::string& cacheRoot,
                                             const std::string& home = {});

// The setting as option.ini in the data folder holds it (a missing file or
// key means "auto").
std::vector<CacheLocation> CacheLocationsFromOptions(const std::filesystem::path& dataFolder,
                                                     const std::string& cacheRoot, const std::string& home = {});

// The caches, opened for the grab of the page at `pageUrl`.
std::unique_ptr<CombinedUrlCache> OpenCaches(const std::vector<CacheLocation>& locations, const std::string& pageUrl);

}  // namespace sb::web::cache
