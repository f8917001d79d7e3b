#include "web/cache/indexed_cache.h"

#include "web/cache/cache_file.h"

#include <algorithm>

namespace sb::web::cache {

IndexedFolderCache::IndexedFolderCache(std::string folder, std::string pageUrl)
    : folder_(std::move(folder)), pageUrl_(std::move(pageUrl)) {}

void IndexedFolderCache::BuildIndex() {
    indexed_ = true;
    for (const std::string& name : ListFileNames(folder_)) {
        if (!IsEntryName(name)) continue;
        std::string path = folder_ + "/" + name;
        const CacheFile file(path);
        if (!file.ok() || file.size() > kMaxEntryFile) continue;
        std::optional<EntryKey> key = ReadKey(file);
        if (!key) continue;
        Candidate c{std::move(path), file.mtimeNs(), SameSite(pageUrl_, key->topFrameSite)};
        index_[std::move(key->url)].push_back(std::move(c));
        ++entries_;
    }
    // Best first: stored for this page's site, then the newest.
    for (auto& [url, list] : index_)
        std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
            if (a.sameSite != b.sameSite) return a.sameSite;
            return a.time > b.time;
        });
}

std::size_t IndexedFolderCache::entryCount() {
    if (!indexed_) BuildIndex();
    return entries_;
}

std::optional<CachedBody> IndexedFolderCache::Find(std::string_view url) {
    if (!indexed_) BuildIndex();
    const auto it = index_.find(std::string(WithoutFragment(url)));
    if (it == index_.end()) return std::nullopt;
    // A damaged, half-written or vanished entry gives way to the next one.
    for (const Candidate& c : it->second) {
        const CacheFile file(c.file);
        if (!file.ok()) continue;
        const std::optional<std::string> bytes = file.ReadAll(kMaxEntryFile);
        if (!bytes) continue;
        std::optional<std::string> body = ReadBody(*bytes);
        if (!body) continue;
        return CachedBody{std::move(*body), c.time, c.sameSite};
    }
    return std::nullopt;
}

bool SameSite(std::string_view pageUrl, std::string_view entrySite) {
    if (entrySite.empty()) return false;
    const std::string page = SiteOf(pageUrl);
    const std::string entry = SiteOf(entrySite);
    if (page.empty() || entry.empty()) return false;
    const std::size_t ps = page.find("://"), es = entry.find("://");
    if (page.substr(0, ps) != entry.substr(0, es)) return false;
    const std::string_view pageHost = std::string_view(page).substr(ps + 3);
    const std::string_view entryHost = std::string_view(entry).substr(es + 3);
    if (pageHost == entryHost) return true;
    return pageHost.size() > entryHost.size() && pageHost.ends_with(entryHost) &&
           pageHost[pageHost.size() - entryHost.size() - 1] == '.';
}

}  // namespace sb::web::cache
