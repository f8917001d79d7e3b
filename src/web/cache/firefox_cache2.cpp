/*
 * Reads Firefox cache2 entry files. The body comes first, then the metadata: chunk hashes, a fixed
 * header, the NUL-terminated key and "name\0value\0" elements. The file's last four bytes give,
 * big-endian, the metadata's offset. ParseCache2Entry splits a whole file, and Cache2EntryResponse
 * checks the stored request method and response head and decodes a complete body. UrlOfCache2Key
 * turns the tagged key into a URL and partition site. FirefoxCache2 supplies these to
 * IndexedFolderCache, reading only a file's tail for its key and naming files by a key's SHA-1 in
 * 40 hex digits.
 */
#include "web/cache/firefox_cache2.h"

#include "web/cache/body_decoding.h"
#include "web/cache/cache_file.h"
#include "web/cache/sha1.h"

#include <algorithm>
#include <charconv>

namespace sb::web::cache {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only a "%" followed by two hex digits is decoded; a "%" near the end or before other characters
// is kept as is. Example: "%28http%2Ca.org%29" becomes "(http,a.org)".
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "partitionKey=(scheme,host[,port])" inside an origin-attributes tag value
// ("^partitionKey=%28http%2C127.0.0.1%29&..."): "scheme://host".
std::string PartitionSite(std::string_view attributes) {
    const std::size_t at = attributes.find("partitionKey=");
    if (at == std::string_view::npos) return {};
    std::string_view value = attributes.substr(at + 13);
    value = value.substr(0, value.find('&'));
    const std::string decoded = PercentDecode(value);
    if (decoded.size() < 2 || decoded.front() != '(' || decoded.back() != ')') return {};
    const std::string_view inner = std::string_view(decoded).substr(1, decoded.size() - 2);
    const std::size_t comma = inner.find(',');
    if (comma == std::string_view::npos || comma == 0) return {};
    std::string_view host = inner.substr(comma + 1);
    host = host.substr(0, host.find(','));
    if (host.empty()) return {};
    return std::string(inner.substr(0, comma)) + "://" + std::string(host);
}

}  // namespace

std::optional<EntryKey> UrlOfCache2Key(std::string_view key) {
    EntryKey out;
    std::size_t pos = 0;
    while (pos < key.size()) {
        if (key[pos] == ':') {
            out.url = std::string(key.substr(pos + 1));
            if (out.url.find("://") == std::string::npos) return std::nullopt;
            return out;
        }
        const char tag = key[pos];
        // The value runs to the next single comma (",," is a comma in it).
        std::size_t end = pos + 1;
        std::string value;
        while (true) {
            // A value with no closing comma means the key is cut off, so the whole key is
            // rejected.
            if (end >= key.size()) return std::nullopt;
            if (key[end] == ',') {
                if (end + 1 < key.size() && key[end + 1] == ',') {
                    value += ',';
                    end += 2;
                    continue;
                }
                break;
            }
            value += key[end++];
        }
        if (tag == '~') return std::nullopt;  // a POST's id
        if (tag == 'O') out.topFrameSite = PartitionSite(value);
        pos = end + 1;
    }
    return std::nullopt;
}

// The metadata starts with a 4-byte hash and then one 2-byte hash per body chunk, so the header's
// position depends on bodySize. Example: an empty body puts the header at 4, and a body of
// kCache2ChunkSize + 1 bytes has two chunks, putting it at 8.
std::optional<std::string_view> Cache2MetadataKey(std::string_view meta, std::uint64_t bodySize) {
    const std::uint64_t chunks = (bodySize + kCache2ChunkSize - 1) / kCache2ChunkSize;
    std::uint64_t pos = 4 + 2 * chunks;  // the metadata hash, then one u16 per chunk
    if (pos + 8 > meta.size()) return std::nullopt;
    const std::uint32_t version = ReadU32BE(meta, pos);
    if (version == 0 || version > 64) return std::nullopt;
    // A version 1 header is 28 bytes and later versions use 32; the key size sits at offset 24 in
    // both.
    const std::uint64_t headerSize = version == 1 ? 28 : 32;
    if (pos + headerSize > meta.size()) return std::nullopt;
    const std::uint64_t keySize = ReadU32BE(meta, pos + 24);
    pos += headerSize;
    // The key must be followed by a NUL inside the metadata; otherwise the entry is rejected.
    if (keySize == 0 || keySize > kMaxKeyLength || pos + keySize + 1 > meta.size()) return std::nullopt;
    if (meta[pos + keySize] != '\0') return std::nullopt;
    return meta.substr(pos, keySize);
}

std::optional<Cache2Entry> ParseCache2Metadata(std::string_view meta, std::uint64_t bodySize) {
    const std::optional<std::string_view> key = Cache2MetadataKey(meta, bodySize);
    if (!key) return std::nullopt;
    Cache2Entry e;
    e.key = *key;
    // The key is a view into `meta`, so its offset is recovered by pointer difference; the
    // elements start just after its NUL.
    std::size_t pos = static_cast<std::size_t>(key->data() - meta.data()) + key->size() + 1;
    // Elements: "name\0value\0" pairs; whatever follows the last whole pair
    // is not an element.
    while (pos < meta.size()) {
        const std::size_t nameEnd = meta.find('\0', pos);
        // An empty name ends the element list.
        if (nameEnd == std::string_view::npos || nameEnd == pos) break;
        const std::size_t valueEnd = meta.find('\0', nameEnd + 1);
        if (valueEnd == std::string_view::npos) break;
        e.elements.emplace(std::string(meta.substr(pos, nameEnd - pos)),
                           std::string(meta.substr(nameEnd + 1, valueEnd - nameEnd - 1)));
        pos = valueEnd + 1;
    }
    return e;
}

std::optional<Cache2Entry> ParseCache2Entry(std::string_view file) {
    if (file.size() < 4) return std::nullopt;
    // The offset is also the body's size, because the metadata starts right after the body.
    const std::uint64_t offset = ReadU32BE(file, file.size() - 4);
    // Checking offset ≤ size − 4 first keeps the metadata size from wrapping.
    if (offset > file.size() - 4 || file.size() - 4 - offset > kMaxCache2Metadata) return std::nullopt;
    std::optional<Cache2Entry> e = ParseCache2Metadata(file.substr(offset, file.size() - 4 - offset), offset);
    if (!e) return std::nullopt;
    e->body = file.substr(0, offset);
    // "1;<offset>,<type>": the file also holds alternative data (compiled
    // script and such) after the real body.
    if (const auto alt = e->elements.find("alt-data"); alt != e->elements.end()) {
        const std::string& v = alt->second;
        const std::size_t semi = v.find(';');
        if (semi == std::string::npos) return std::nullopt;
        const std::size_t comma = v.find(',', semi);
        const char* first = v.data() + semi + 1;
        const char* last = v.data() + (comma == std::string::npos ? v.size() : comma);
        std::uint64_t altOffset = 0;
        const auto [ptr, ec] = std::from_chars(first, last, altOffset);
        // Example: "1;5000,x" cuts the body to its first 5000 bytes. An offset that is not all
        // digits, or that lies past the metadata, makes the entry unreadable.
        if (ec != std::errc() || ptr != last || altOffset > offset) return std::nullopt;
        e->body = file.substr(0, altOffset);
    }
    return e;
}

std::optional<DecodedBody> Cache2EntryResponse(std::string_view file) {
    const std::optional<Cache2Entry> e = ParseCache2Entry(file);
    if (!e) return std::nullopt;
    // A missing request-method element is taken as GET; only an explicit other method rejects the
    // entry.
    if (const auto method = e->elements.find("request-method"); method != e->elements.end() && method->second != "GET")
        return std::nullopt;
    const auto headText = e->elements.find("response-head");
    if (headText == e->elements.end()) return std::nullopt;
    const std::optional<HttpHead> head = ParseHttpHead(headText->second);
    // IsCompleteResponse is given the body length with any alternative data already cut off.
    if (!head || !IsCompleteResponse(*head, e->body.size())) return std::nullopt;
    std::optional<std::string> body = DecodeBody(e->body, head->Header("Content-Encoding").value_or(""));
    if (!body) return std::nullopt;
    return DecodedBody{std::move(*body), MediaType(head->Header("Content-Type").value_or(""))};
}

std::optional<std::string> Cache2EntryBody(std::string_view file) {
    std::optional<DecodedBody> r = Cache2EntryResponse(file);
    if (!r) return std::nullopt;
    return std::move(r->bytes);
}

// Accepts exactly 40 upper-case hex digits, the form Cache2EntryFileName writes; lower-case names
// are not entries.
bool FirefoxCache2::IsEntryName(std::string_view name) const {
    if (name.size() != 40) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::optional<std::string> FirefoxCache2::ReadRawKey(const CacheFile& file) const {
    const std::uint64_t size = file.size();
    if (!file.ok() || size < 4) return std::nullopt;
    // One read of the file's end holds the metadata of most entries.
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, 4096);
    std::string tail;
    if (!file.ReadAt(size - tailSize, tailSize, tail) || tail.size() != tailSize) return std::nullopt;
    const std::uint64_t offset = ReadU32BE(tail, tailSize - 4);
    if (offset > size - 4 || size - 4 - offset > kMaxCache2Metadata) return std::nullopt;
    const std::uint64_t metaSize = size - 4 - offset;
    std::string_view meta;
    std::string longMeta;
    // Example: a 10000-byte file with offset 9000 has 996 metadata bytes, which are cut from the
    // 4096-byte tail at 4096 − 4 − 996 = 3096. Longer metadata takes a second read of exactly
    // metaSize bytes from offset.
    if (metaSize <= tailSize - 4) {
        meta = std::string_view(tail).substr(tailSize - 4 - metaSize, metaSize);
    } else {
        if (!file.ReadAt(offset, metaSize, longMeta) || longMeta.size() != metaSize) return std::nullopt;
        meta = longMeta;
    }
    const std::optional<std::string_view> key = Cache2MetadataKey(meta, offset);
    if (!key) return std::nullopt;
    // The key is copied because `meta` may point into the local strings.
    return std::string(*key);
}

// Each of the 20 hash bytes becomes two upper-case hex digits, high nibble first.
std::string Cache2EntryFileName(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const std::uint8_t b : Sha1(key)) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

std::vector<std::string> FirefoxCache2::LikelyKeys(std::string_view url, const std::vector<std::string>& sites) const {
    std::vector<std::string> keys;
    for (const std::string& site : sites) {
        const std::size_t sep = site.find("://");
        const std::string_view host = std::string_view(site).substr(sep + 3);
        // The partition key is written with URL-parameter escapes; a host
        // that would need more than those of "(", "," and ")" is left to
        // the index.
        const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        });
        if (!plain) continue;
        const std::string tag = "O^partitionKey=%28" + site.substr(0, sep) + "%2C" + std::string(host) + "%29,";
        for (const char* anonymous : {"", "a,"}) keys.push_back(tag + anonymous + ":" + std::string(url));
    }
    return keys;
}

}  // namespace sb::web::cache
