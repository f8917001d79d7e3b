/*
 * Holds the shared URL helpers and two simple caches. CombinedUrlCache asks each member cache in
 * turn and keeps the best answer, and DirectoryUrlCache reads a body from a file named by
 * DirectoryEntryName. MediaType, WithoutFragment and SiteOf are the string helpers the readers use
 * to compare URLs, sites and types.
 */
#include "web/cache/url_cache.h"

#include "web/cache/cache_file.h"

namespace sb::web::cache {

std::optional<CachedBody> CombinedUrlCache::Find(std::string_view url) {
    std::optional<CachedBody> best;
    for (const auto& cache : caches_) {
        std::optional<CachedBody> found = cache->Find(url);
        if (!found) continue;
        // Same-site beats newer; between equals only a strictly newer time replaces the best, so
        // on a tie the earlier cache in the list wins. No caches give nothing.
        if (!best || (found->sameSite && !best->sameSite) ||
            (found->sameSite == best->sameSite && found->time > best->time))
            best = std::move(found);
    }
    return best;
}

std::string DirectoryEntryName(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Every other byte, including '/', '%' and non-ASCII bytes, becomes %XX in upper-case hex:
        // "a/b" becomes "a%2Fb".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (plain) {
            name += ch;
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    return name;
}

std::optional<CachedBody> DirectoryUrlCache::Find(std::string_view url) {
    const std::string name = DirectoryEntryName(WithoutFragment(url));
    // "." and ".." cannot come out of DirectoryEntryName for a URL with a
    // "/" in it, but an empty or dot-only URL could name the folder itself.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return std::nullopt;
    const CacheFile file(folder_ + "/" + name);
    if (!file.ok()) return std::nullopt;
    std::optional<std::string> bytes = file.ReadAll(kMaxEntryFile);
    if (!bytes) return std::nullopt;
    // Bodies here are used as stored, never count as same-site and carry no content type.
    return CachedBody{std::move(*bytes), file.mtimeNs(), false, {}};
}

std::string MediaType(std::string_view contentType) {
    // Everything from the first ';' is cut, then blanks are trimmed and ASCII letters lower-cased;
    // an empty input gives an empty string.
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t'))
        contentType.remove_prefix(1);
    while (!contentType.empty() && (contentType.back() == ' ' || contentType.back() == '\t'))
        contentType.remove_suffix(1);
    std::string out(contentType);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view WithoutFragment(std::string_view url) {
    const std::size_t hash = url.find('#');
    return hash == std::string_view::npos ? url : url.substr(0, hash);
}

std::string SiteOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    // A URL without "://", or one that starts with it, has no site.
    if (scheme == std::string_view::npos || scheme == 0) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The authority ends at the first '/', '?' or '#'.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // user:password@ and the port are not part of the site
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        // A bracketed host keeps up to and including ']'. Without a ']', npos + 1 wraps to 0 and
        // the site comes out empty.
        rest = rest.substr(0, rest.find(']') + 1);
    } else if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        rest = rest.substr(0, colon);
    }
    if (rest.empty()) return {};
    std::string site(url.substr(0, scheme + 3));
    site += rest;
    // Scheme and host are both lower-cased.
    for (char& c : site)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return site;
}

}  // namespace sb::web::cache
