/*
 * Finds which browser cache folders a grab reads, and opens them. Automatic discovery walks up to
 * three folder levels below the user's cache folder, or below each Snap and Flatpak app's cache
 * folder in the home. At each visited folder it probes for a Chromium "Cache/Cache_Data" or a
 * Firefox "cache2/entries" folder. The option.ini setting can instead list folders by kind. One
 * search shares a single visit budget across all its levels, and each probe is checked against a
 * root so that no symbolic link below it is followed. OpenCaches turns the resulting CacheLocation
 * list into one CombinedUrlCache.
 */
#include "web/cache/cache_locations.h"

#include "store/index_paths.h"
#include "store/ini_file.h"
#include "web/cache/cache_file.h"
#include "web/cache/chromium_simple_cache.h"
#include "web/cache/firefox_cache2.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace sb::web::cache {
namespace {

// Folders visited by one search at most: a cache folder full of other
// programs' folders must not make a grab slow.
constexpr std::size_t kMaxFoldersVisited = 20000;

// lstat is used rather than stat, so a symbolic link to a folder counts as not a folder. It serves
// where readdir cannot tell the entry's type.
bool IsRealDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `path` is a folder reached from `root` through real folders only.
bool IsFolderBelow(const std::string& path, const std::string& root) {
    // A negative descriptor means the path could not be opened as such a folder. The descriptor is
    // only needed for the check, so it is closed at once.
    const int fd = OpenFolderBelow(path, root);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Returns the immediate subfolders of `folder` as full paths and spends one unit of the shared
// `budget` per folder returned. Once the budget is zero, the listing stops and every later call
// returns nothing. An unreadable folder also yields an empty list.
std::vector<std::string> SubFolders(const std::string& folder, std::size_t& budget) {
    std::vector<std::string> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        if (budget == 0) break;
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // Links, files and other typed entries are skipped outright. DT_UNKNOWN, which some file
        // systems report for every entry, falls back to the lstat check below.
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        std::string path = folder + "/" + std::string(name);
        if (e->d_type == DT_UNKNOWN && !IsRealDirectory(path)) continue;
        --budget;
        out.push_back(std::move(path));
    }
    ::closedir(dir);
    return out;
}

// One folder may yield both a Chromium and a Firefox location. Both carry `root`, so a later
// opening also refuses links anywhere below it.
void CheckProfile(const std::string& folder, const std::string& root, std::vector<CacheLocation>& out) {
    if (const std::string c = folder + "/Cache/Cache_Data"; IsFolderBelow(c, root))
        out.push_back({CacheKind::Chromium, c, root});
    if (const std::string f = folder + "/cache2/entries"; IsFolderBelow(f, root))
        out.push_back({CacheKind::Firefox, f, root});
}

// FindBrowserCaches below `start`, which lies at or below `root`.
void FindBelow(const std::string& start, const std::string& root, std::size_t& budget,
               std::vector<CacheLocation>& out) {
    // When `start` is missing, or is reached through a symbolic link below `root`, nothing is
    // searched and no budget is spent.
    if (!IsFolderBelow(start, root)) return;
    // A cache directly in a first-level folder is found here, one in a profile at the second level
    // below, and one in a profile under a vendor folder at the third level.
    for (const std::string& program : SubFolders(start, budget)) {
        CheckProfile(program, root, out);
        for (const std::string& second : SubFolders(program, budget)) {
            CheckProfile(second, root, out);
            // Only folders that can hold profiles are looked into again.
            for (const std::string& third : SubFolders(second, budget)) {
                const std::string_view leaf = std::string_view(third).substr(third.rfind('/') + 1);
                // A folder named Cache or cache2 at this depth is the cache of the second-level
                // profile, not a profile, so it is not probed as one.
                if (leaf == "Cache" || leaf == "cache2") continue;
                CheckProfile(third, root, out);
            }
        }
    }
}

// Sorting by folder puts repeats of the same location next to each other, so std::unique, which
// compares whole CacheLocations, drops them. Two entries with the same folder but a different kind
// or root both stay.
void SortUnique(std::vector<CacheLocation>& out) {
    std::sort(out.begin(), out.end(),
              [](const CacheLocation& a, const CacheLocation& b) { return a.folder < b.folder; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Tries the deepest layout first. A folder holding none of the three is returned unchanged and is
// taken to hold the "_0" files directly. The probes use the named folder as root, so links inside
// it are refused, but the named folder itself may be a link.
std::string ChromiumDataFolder(const std::string& folder) {
    for (const char* below : {"/Default/Cache/Cache_Data", "/Cache/Cache_Data", "/Cache_Data"})
        if (IsFolderBelow(folder + below, folder)) return folder + below;
    return folder;
}

// Example: given ".../profile", this returns ".../profile/cache2/entries" when that exists; given
// ".../cache2", it returns ".../cache2/entries"; otherwise it returns the folder as named.
std::string FirefoxEntriesFolder(const std::string& folder) {
    for (const char* below : {"/cache2/entries", "/entries"})
        if (IsFolderBelow(folder + below, folder)) return folder + below;
    return folder;
}

}  // namespace

// Only absolute values count. A relative or empty variable falls through to the next choice, and
// an empty result makes FindBrowserCaches find nothing.
std::string UserCacheFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache";
    return {};
}

std::string UserHomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    return {};
}

// The budget is fresh for each call, so a crowded cache folder limits only this search.
std::vector<CacheLocation> FindBrowserCaches(const std::string& cacheRoot) {
    std::vector<CacheLocation> out;
    if (cacheRoot.empty()) return out;
    std::size_t budget = kMaxFoldersVisited;
    FindBelow(cacheRoot, cacheRoot, budget, out);
    SortUnique(out);
    return out;
}

// Snap and Flatpak apps draw on one budget. If "snap" or an app folder is itself a link, opendir
// still lists through it, but FindBelow then refuses the start, because the start is checked
// against `home`.
std::vector<CacheLocation> FindSandboxedBrowserCaches(const std::string& home) {
    std::vector<CacheLocation> out;
    if (home.empty()) return out;
    std::size_t budget = kMaxFoldersVisited;
    for (const std::string& app : SubFolders(home + "/snap", budget))
        FindBelow(app + "/common/.cache", home, budget, out);
    for (const std::string& app : SubFolders(home + "/.var/app", budget)) FindBelow(app + "/cache", home, budget, out);
    SortUnique(out);
    return out;
}

// A sandboxed location is appended only when its folder is not already listed, so the host caches
// keep their sorted order at the front.
std::vector<CacheLocation> DefaultBrowserCaches(const std::string& cacheRoot, const std::string& home) {
    std::vector<CacheLocation> out = FindBrowserCaches(cacheRoot);
    for (CacheLocation& l : FindSandboxedBrowserCaches(home))
        if (std::find_if(out.begin(), out.end(), [&](const CacheLocation& o) { return o.folder == l.folder; }) ==
            out.end())
            out.push_back(std::move(l));
    return out;
}

// Example: "chromium:/a; auto ;bogus;folder:" gives the /a location and then the defaults. "bogus"
// has no colon and "folder:" names no folder, so both add nothing.
std::vector<CacheLocation> ParseCacheSetting(std::string_view value, const std::string& cacheRoot,
                                             const std::string& home) {
    std::vector<CacheLocation> out;
    value = Trim(value);
    // Only an empty value means the defaults; a value such as ";" or one holding only unknown
    // items gives an empty list.
    if (value.empty()) return DefaultBrowserCaches(cacheRoot, home);
    std::size_t pos = 0;
    // The `<=` lets the item after the last ";" be read. A trailing ";" yields one empty item,
    // which is skipped, and pos then passes the end.
    while (pos <= value.size()) {
        std::size_t end = value.find(';', pos);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view item = Trim(value.substr(pos, end - pos));
        pos = end + 1;
        if (item == "auto") {
            for (CacheLocation& l : DefaultBrowserCaches(cacheRoot, home)) out.push_back(std::move(l));
            continue;
        }
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view kind = Trim(item.substr(0, colon));
        const std::string folder(Trim(item.substr(colon + 1)));
        if (folder.empty()) continue;
        // The folder named is the user's choice, links and all; what is
        // looked for below it must be real folders.
        if (kind == "chromium") out.push_back({CacheKind::Chromium, ChromiumDataFolder(folder), folder});
        if (kind == "firefox") out.push_back({CacheKind::Firefox, FirefoxEntriesFolder(folder), folder});
        if (kind == "folder") out.push_back({CacheKind::Directory, folder, folder});
    }
    return out;
}

std::vector<CacheLocation> CacheLocationsFromOptions(const std::filesystem::path& dataFolder,
                                                     const std::string& cacheRoot, const std::string& home) {
    // A missing file or key reads as "", which ParseCacheSetting turns into the automatic list.
    const store::IniFile ini(dataFolder / store::kOptionFile);
    return ParseCacheSetting(ini.ReadString(kCacheSettingSection, kCacheSettingKey, ""), cacheRoot, home);
}

// The combined cache receives one cache per location, in the list's order. Directory caches take
// neither the page URL nor the root.
std::unique_ptr<CombinedUrlCache> OpenCaches(const std::vector<CacheLocation>& locations, const std::string& pageUrl) {
    std::vector<std::unique_ptr<UrlCache>> caches;
    for (const CacheLocation& l : locations) {
        switch (l.kind) {
        case CacheKind::Chromium:
            caches.push_back(std::make_unique<ChromiumSimpleCache>(l.folder, pageUrl, l.root));
            break;
        case CacheKind::Firefox: caches.push_back(std::make_unique<FirefoxCache2>(l.folder, pageUrl, l.root)); break;
        case CacheKind::Directory: caches.push_back(std::make_unique<DirectoryUrlCache>(l.folder)); break;
        }
    }
    return std::make_unique<CombinedUrlCache>(std::move(caches));
}

}  // namespace sb::web::cache
