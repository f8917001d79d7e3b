/*
 * Looks up URLs in a folder of hash-named entry files. Find first tries the files named by the
 * keys the subclass thinks likely (FindDirectly). Only when that cannot settle the answer does
 * BuildIndex read every entry's key into index_, a map from URL to candidate files, after which
 * FindInIndex answers each look-up. Subclasses supply the format through IsEntryName, ReadRawKey,
 * ParseKey, EntryNameOf, LikelyKeys and ReadBody. The folder is opened once by Folder and shared
 * by both paths, and SameSite and LikelySites build the site comparisons on SiteOf.
 */
#include "web/cache/indexed_cache.h"

#include "web/cache/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace sb::web::cache {
namespace {

// Below this many entry files one thread reads the keys; above it, up to
// kMaxIndexThreads share the folder (the work is nearly all system calls).
constexpr std::size_t kEntriesPerThread = 2048;
constexpr unsigned kMaxIndexThreads = 4;

// One entry found while indexing, held in its thread's part until the parts are merged.
struct IndexedEntry {
    std::string url;
    std::string name;
    bool sameSite = false;
};

// Best first: stored for this page's site, then the newest; otherwise in
// the order given.
template <class T, class TimeOf>
void OrderBestFirst(std::vector<T>& list, TimeOf timeOf) {
    // stable_sort keeps entries that compare equal in their given order, so a tie in site and time
    // goes to the one listed first.
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        if (a.sameSite != b.sameSite) return a.sameSite;
        return timeOf(a) > timeOf(b);
    });
}

// A bracketed host is taken as an IPv6 literal, and a host of only digits and dots as IPv4; such
// hosts get no parent domains.
bool IsIpLiteral(std::string_view host) {
    if (!host.empty() && host.front() == '[') return true;
    return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

IndexedFolderCache::IndexedFolderCache(std::string folder, std::string pageUrl, std::string root)
    : folder_(std::move(folder)), root_(std::move(root)), pageUrl_(std::move(pageUrl)), sites_(LikelySites(pageUrl_)) {}

IndexedFolderCache::~IndexedFolderCache() = default;

const CacheFolder& IndexedFolderCache::Folder() {
    // Opened on first use and kept for the object's life, so the direct look-up and the index
    // share one folder handle.
    if (!dir_) dir_ = std::make_unique<CacheFolder>(folder_, root_);
    return *dir_;
}

void IndexedFolderCache::BuildIndex() {
    // Set first, so a folder that fails to open is not tried again: later look-ups go to the empty
    // index.
    indexed_ = true;
    const CacheFolder& folder = Folder();
    if (!folder.ok()) return;
    std::vector<CacheFolder::Name> names = folder.List();
    std::erase_if(names, [this](const CacheFolder::Name& n) { return !IsEntryName(n.name); });

    const std::size_t count = names.size();
    // count / 2048, capped by the hardware concurrency (at least 1), then clamped to 1..4. With 8
    // cores, 10,000 entries give 4 threads and 3,000 entries give 1.
    const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(
        std::min<std::size_t>(count / kEntriesPerThread, std::max(1u, std::thread::hardware_concurrency())), 1,
        kMaxIndexThreads));
    std::vector<std::vector<IndexedEntry>> parts(threads);
    auto readKeys = [&](unsigned part) {
        // Contiguous slices: 10,000 names over 4 threads give [0,2500), [2500,5000) and so on.
        // Each thread writes only its own part and its own names' slots, so no lock is needed.
        const std::size_t from = count * part / threads, to = count * (part + 1) / threads;
        std::vector<IndexedEntry>& out = parts[part];
        out.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // A file the listing calls regular is not stat'ed: its size and
            // time are looked up only for the entries a grab reads.
            const CacheFile file(folder.fd(), names[i].name.c_str(), names[i].regular);
            if (!file.ok()) continue;
            const std::optional<std::string> raw = ReadRawKey(file);
            if (!raw) continue;
            std::optional<EntryKey> key = ParseKey(*raw);
            if (!key) continue;
            // Moving the name out of `names` is confined to this thread's slice.
            out.push_back({std::move(key->url), std::move(names[i].name), SameSite(pageUrl_, key->topFrameSite)});
        }
    };
    if (threads == 1) {
        readKeys(0);
    } else {
        std::vector<std::thread> workers;
        // The calling thread does slice 0 itself while the workers do the rest; all are joined
        // before the parts are read.
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back(readKeys, t);
        readKeys(0);
        for (std::thread& w : workers) w.join();
    }
    // In the listing's order, as one thread would have found them.
    for (std::vector<IndexedEntry>& part : parts) {
        for (IndexedEntry& e : part) {
            // Entries whose keys name the same URL (stored for different sites, say) gather under
            // one URL in listing order. Time stays 0 until FindInIndex needs an order.
            index_[std::move(e.url)].candidates.push_back({std::move(e.name), 0, e.sameSite});
            ++entries_;
        }
    }
}

std::size_t IndexedFolderCache::entryCount() {
    if (!indexed_) BuildIndex();
    return entries_;
}

std::optional<CachedBody> IndexedFolderCache::Find(std::string_view url) {
    const std::string plain(WithoutFragment(url));
    if (!indexed_) {
        // Neither browser's key is read as naming a URL without "://".
        if (plain.find("://") == std::string::npos) return std::nullopt;
        bool sure = false;
        // sure is set only when a same-site entry decodes; otherwise the index is built and
        // answers instead, even when nothing was found here.
        std::optional<CachedBody> found = FindDirectly(plain, sure);
        if (sure) return found;
        BuildIndex();
    }
    return FindInIndex(plain);
}

std::optional<CachedBody> IndexedFolderCache::FindDirectly(const std::string& url, bool& sure) {
    sure = false;
    const CacheFolder& folder = Folder();
    if (!folder.ok()) return std::nullopt;
    struct Hit {
        std::unique_ptr<CacheFile> file;
        bool sameSite = false;
    };
    std::vector<Hit> hits;
    std::vector<std::string> tried;
    // Several likely keys can give the same file name; each file is opened at most once.
    for (const std::string& key : LikelyKeys(url, sites_)) {
        std::string name = EntryNameOf(key);
        if (std::find(tried.begin(), tried.end(), name) != tried.end()) continue;
        auto file = std::make_unique<CacheFile>(folder.fd(), name.c_str());
        tried.push_back(std::move(name));
        if (!file->ok()) continue;
        // The file must hold this very key: another key with the same hash
        // is another entry.
        const std::optional<std::string> raw = ReadRawKey(*file);
        if (!raw || *raw != key) continue;
        const std::optional<EntryKey> parsed = ParseKey(*raw);
        // The key must name exactly this URL, fragment already removed.
        if (!parsed || parsed->url != url) continue;
        hits.push_back({std::move(file), SameSite(pageUrl_, parsed->topFrameSite)});
    }
    // The same ordering rule as the index uses, so a direct answer agrees with what the index
    // would give.
    OrderBestFirst(hits, [](const Hit& h) { return h.file->mtimeNs(); });
    for (const Hit& h : hits) {
        // Only a copy stored for the page's site can win without the index:
        // another site's copy may lose to a newer one under any other key.
        if (!h.sameSite) break;
        const std::optional<std::string> bytes = h.file->ReadAll(kMaxEntryFile);
        // An unreadable or undecodable same-site copy falls through to the next hit. If none
        // decodes, sure stays false and the index decides.
        if (!bytes) continue;
        std::optional<DecodedBody> body = ReadBody(*bytes);
        if (!body) continue;
        sure = true;
        return CachedBody{std::move(body->bytes), h.file->mtimeNs(), true, std::move(body->contentType)};
    }
    return std::nullopt;
}

std::optional<CachedBody> IndexedFolderCache::FindInIndex(const std::string& url) {
    const auto it = index_.find(url);
    if (it == index_.end()) return std::nullopt;
    const CacheFolder& folder = Folder();
    std::vector<Candidate>& list = it->second.candidates;
    // Times are looked up only for URLs with several candidates, and only on the first look-up of
    // that URL.
    if (!it->second.ordered && list.size() > 1) {
        for (Candidate& c : list) {
            struct stat st {};
            // A file gone since it was indexed sorts last and is skipped below.
            if (::fstatat(folder.fd(), c.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                c.time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
            else
                c.time = INT64_MIN;
        }
        OrderBestFirst(list, [](const Candidate& c) { return c.time; });
    }
    // Marked even for a single candidate, so the check is skipped next time.
    it->second.ordered = true;
    // A damaged, half-written or vanished entry gives way to the next one.
    for (const Candidate& c : list) {
        const CacheFile file(folder.fd(), c.name.c_str());
        if (!file.ok()) continue;
        const std::optional<std::string> bytes = file.ReadAll(kMaxEntryFile);
        if (!bytes) continue;
        std::optional<DecodedBody> body = ReadBody(*bytes);
        if (!body) continue;
        // The returned time comes from the file just opened, not from the stat used for sorting.
        return CachedBody{std::move(body->bytes), file.mtimeNs(), c.sameSite, std::move(body->contentType)};
    }
    return std::nullopt;
}

bool SameSite(std::string_view pageUrl, std::string_view entrySite) {
    // An entry without a site never counts as stored for the page's site.
    if (entrySite.empty()) return false;
    const std::string page = SiteOf(pageUrl);
    const std::string entry = SiteOf(entrySite);
    if (page.empty() || entry.empty()) return false;
    const std::size_t ps = page.find("://"), es = entry.find("://");
    // The schemes must match: an "https" page and an "http" entry give false.
    if (page.substr(0, ps) != entry.substr(0, es)) return false;
    const std::string_view pageHost = std::string_view(page).substr(ps + 3);
    const std::string_view entryHost = std::string_view(entry).substr(es + 3);
    if (pageHost == entryHost) return true;
    return pageHost.size() > entryHost.size() && pageHost.ends_with(entryHost) &&
           pageHost[pageHost.size() - entryHost.size() - 1] == '.';
}

std::vector<std::string> LikelySites(std::string_view pageUrl) {
    std::vector<std::string> sites;
    const std::string site = SiteOf(pageUrl);
    if (site.empty()) return sites;
    sites.push_back(site);
    const std::size_t sep = site.find("://");
    const std::string_view scheme = std::string_view(site).substr(0, sep);
    std::string_view host = std::string_view(site).substr(sep + 3);
    // An IP literal yields only the site itself.
    if (IsIpLiteral(host)) return sites;
    for (std::size_t dot = host.find('.'); dot != std::string_view::npos; dot = host.find('.')) {
        host.remove_prefix(dot + 1);
        if (host.find('.') == std::string_view::npos) break;
        sites.push_back(std::string(scheme) + "://" + std::string(host));
    }
    return sites;
}

}  // namespace sb::web::cache
