/*
 * Reads Chromium Simple Cache entry files. Each file holds a header with the key, the body as
 * stream 1 and the pickled response info as stream 0, and each stream is followed by an end
 * record. ParseSimpleEntry finds the streams by working back from the end record at the file's
 * end, checks magic numbers and stored CRCs, and parses the response head. SimpleEntryResponse
 * then keeps only complete, untruncated responses and decodes their body. ChromiumSimpleCache
 * plugs these into IndexedFolderCache: it recognises entry file names, reads only the key from a
 * file's start, maps keys to URLs, and derives the file name for keys it expects for the page's
 * site.
 */
#include "web/cache/chromium_simple_cache.h"

#include "web/cache/body_decoding.h"
#include "web/cache/cache_file.h"
#include "web/cache/sha1.h"

#include <zlib.h>

#include <algorithm>

namespace sb::web::cache {
namespace {

// The response info's flag for a body that was cut off.
constexpr std::uint32_t kResponseTruncated = 1u << 12;

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::uint32_t Crc32(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib's crc32 takes a uInt length. Pieces of at most 2^30 bytes keep each length within that,
    // and the chained calls give the same CRC as a single call over all the data.
    while (!data.empty()) {  // zlib takes 32-bit lengths
        const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece));
        data.remove_prefix(piece);
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::optional<EntryKey> UrlOfSimpleCacheKey(std::string_view key) {
    const std::size_t s1 = key.find('/');
    if (s1 == std::string_view::npos) return std::nullopt;
    const std::size_t s2 = key.find('/', s1 + 1);
    if (s2 == std::string_view::npos) return std::nullopt;
    if (!AllDigits(key.substr(0, s1)) || key.substr(s1 + 1, s2 - s1 - 1) != "0") return std::nullopt;
    std::string_view rest = key.substr(s2 + 1);
    EntryKey out;
    // The top-frame site is the text up to the first space and the URL is the text after the last
    // space; the frame site between them is skipped. A "_dk_" key with no space is rejected.
    if (rest.starts_with("_dk_")) {
        rest.remove_prefix(4);
        for (std::string_view marker : {"s_", "cn_"})
            if (rest.starts_with(marker)) rest.remove_prefix(marker.size());
        const std::size_t firstSpace = rest.find(' ');
        const std::size_t lastSpace = rest.rfind(' ');
        if (firstSpace == std::string_view::npos) return std::nullopt;
        out.topFrameSite = std::string(rest.substr(0, firstSpace));
        rest = rest.substr(lastSpace + 1);
    }
    if (rest.find("://") == std::string_view::npos) return std::nullopt;
    out.url = std::string(rest);
    return out;
}

std::optional<std::string> SimpleEntryKey(std::string_view start, std::uint64_t fileSize) {
    if (start.size() < kSimpleHeaderSize) return std::nullopt;
    if (ReadU64LE(start, 0) != kSimpleInitialMagic || ReadU32LE(start, 8) != kSimpleVersion) return std::nullopt;
    const std::uint64_t keyLength = ReadU32LE(start, 12);
    // A key length of zero, or one above kMaxKeyLength, rejects the file before any size
    // arithmetic.
    if (keyLength == 0 || keyLength > kMaxKeyLength) return std::nullopt;
    // The key, the two end records and nothing less must fit in the file.
    if (kSimpleHeaderSize + keyLength + 2 * kSimpleEofSize > fileSize) return std::nullopt;
    // Only after the size check must the start hold the whole key, so a short read gives nothing
    // rather than a cut key.
    if (start.size() < kSimpleHeaderSize + keyLength) return std::nullopt;
    return std::string(start.substr(kSimpleHeaderSize, keyLength));
}

std::optional<SimpleEntry> ParseSimpleEntry(std::string_view file) {
    const std::optional<std::string> keyCopy = SimpleEntryKey(file, file.size());
    if (!keyCopy) return std::nullopt;
    const std::size_t bodyStart = kSimpleHeaderSize + keyCopy->size();

    // End record of stream 0, at the very end.
    const std::size_t eof0 = file.size() - kSimpleEofSize;
    // SimpleEntryKey has checked that the file holds the header, the key and both end records. So
    // eof0 lies past bodyStart by at least one end record, and the subtractions here and below
    // cannot wrap.
    if (ReadU64LE(file, eof0) != kSimpleFinalMagic) return std::nullopt;
    const std::uint32_t flags0 = ReadU32LE(file, eof0 + 8);
    const std::uint64_t stream0Size = ReadU32LE(file, eof0 + 16);
    // Flag bit 2 places a 32-byte key hash between stream 0 and its end record.
    const std::size_t keyHash = (flags0 & 2u) ? 32 : 0;
    // Stream 0 and the optional key hash lie between stream 1's end record
    // and stream 0's.
    if (stream0Size + keyHash > eof0 - bodyStart - kSimpleEofSize) return std::nullopt;
    // Example: with eof0 = 1000, no key hash and stream0Size = 200, stream 0 starts at 800 and
    // stream 1's end record at 776. The body then runs from bodyStart to 776. The check above
    // keeps eof1 at or past bodyStart.
    const std::size_t stream0Start = eof0 - keyHash - stream0Size;
    const std::size_t eof1 = stream0Start - kSimpleEofSize;
    if (ReadU64LE(file, eof1) != kSimpleFinalMagic) return std::nullopt;

    SimpleEntry e;
    // These views point into `file`, so the entry is usable only while that buffer lives.
    e.key = file.substr(kSimpleHeaderSize, keyCopy->size());
    e.body = file.substr(bodyStart, eof1 - bodyStart);
    e.stream0 = file.substr(stream0Start, stream0Size);
    // Each stream's CRC, when its writer could compute one (it was written
    // in one go), catches a torn or damaged entry.
    if ((ReadU32LE(file, eof1 + 8) & 1u) && Crc32(e.body) != ReadU32LE(file, eof1 + 12)) return std::nullopt;
    if ((flags0 & 1u) && Crc32(e.stream0) != ReadU32LE(file, eof0 + 12)) return std::nullopt;

    // Pickled response info: u32 payload size, i32 flags, ..., then the raw
    // head ("HTTP/1.1 200 OK\0Header: value\0...\0\0").
    if (e.stream0.size() < 8) return std::nullopt;
    e.truncated = (ReadU32LE(e.stream0, 4) & kResponseTruncated) != 0;
    // Searching from offset 8 skips the payload size and the flags. The head is found by its
    // "HTTP/" start rather than by walking the pickle's other fields.
    const std::size_t http = e.stream0.find("HTTP/", 8);
    if (http == std::string_view::npos) return std::nullopt;
    std::string_view raw = e.stream0.substr(http);
    // The head ends at the first double NUL. Without one, the rest of stream 0 is handed to
    // ParseHttpHead whole.
    const std::size_t end = raw.find(std::string_view("\0\0", 2));
    if (end != std::string_view::npos) raw = raw.substr(0, end);
    std::optional<HttpHead> head = ParseHttpHead(raw);
    if (!head) return std::nullopt;
    e.head = std::move(*head);
    return e;
}

std::optional<DecodedBody> SimpleEntryResponse(std::string_view file) {
    const std::optional<SimpleEntry> e = ParseSimpleEntry(file);
    // An entry flagged as truncated, or with a body shorter than its head promises, is not used. A
    // Content-Encoding that fails to decode also drops the entry.
    if (!e || e->truncated || !IsCompleteResponse(e->head, e->body.size())) return std::nullopt;
    std::optional<std::string> body = DecodeBody(e->body, e->head.Header("Content-Encoding").value_or(""));
    if (!body) return std::nullopt;
    return DecodedBody{std::move(*body), MediaType(e->head.Header("Content-Type").value_or(""))};
}

std::optional<std::string> SimpleEntryBody(std::string_view file) {
    std::optional<DecodedBody> r = SimpleEntryResponse(file);
    if (!r) return std::nullopt;
    return std::move(r->bytes);
}

// Example: "0123456789abcdef_0" passes. Capital hex digits, or any suffix other than "_0", do not.
bool ChromiumSimpleCache::IsEntryName(std::string_view name) const {
    if (name.size() != 18 || name.substr(16) != "_0") return false;
    for (std::size_t i = 0; i < 16; ++i)
        if (!IsHex(name[i])) return false;
    return true;
}

std::optional<std::string> ChromiumSimpleCache::ReadRawKey(const CacheFile& file) const {
    std::string start;
    // Most keys are short: one read of the header and the next 512 bytes.
    if (!file.ReadAt(0, kSimpleHeaderSize + 512, start) || start.size() < kSimpleHeaderSize) return std::nullopt;
    const std::uint64_t keyLength = ReadU32LE(start, 12);
    // When the key and the two end records fit in what was read, the file
    // is long enough without asking for its size.
    if (kSimpleHeaderSize + keyLength + 2 * kSimpleEofSize <= start.size()) return SimpleEntryKey(start, start.size());
    // A key longer than the first read is read again in full, unless its length is above
    // kMaxKeyLength, which SimpleEntryKey then rejects. Only in this slower case is the file's
    // size asked for.
    if (keyLength <= kMaxKeyLength && start.size() < kSimpleHeaderSize + keyLength &&
        !file.ReadAt(0, kSimpleHeaderSize + keyLength, start))
        return std::nullopt;
    if (!file.ok()) return std::nullopt;
    return SimpleEntryKey(start, file.size());
}

// Hash bytes 7 down to 0 are folded so that byte 0 becomes the lowest digit pair. The number is
// then printed as 16 lower-case hex digits, most significant first, which is the form IsEntryName
// accepts.
std::string SimpleEntryFileName(std::string_view key) {
    const std::array<std::uint8_t, 20> hash = Sha1(key);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | hash[i];
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) name[i] = kHex[v & 15];
    return name + "_0";
}

// A key is built for every combination of credential flag, marker and site; with two sites that is
// 2 × 3 × 2 = 12 keys. Each site is used as both the top-frame and the frame site.
std::vector<std::string> ChromiumSimpleCache::LikelyKeys(std::string_view url,
                                                         const std::vector<std::string>& sites) const {
    std::vector<std::string> keys;
    for (const char* credentials : {"1/0/_dk_", "0/0/_dk_"})
        for (const char* marker : {"", "s_", "cn_"})
            for (const std::string& site : sites) {
                std::string key = credentials;
                key += marker;
                key += site;
                key += ' ';
                key += site;
                key += ' ';
                key += url;
                keys.push_back(std::move(key));
            }
    return keys;
}

}  // namespace sb::web::cache
