#pragma once
// Cache entries put together by hand, laid out as Chromium's Simple Cache
// and Firefox's cache2 write them, for tests, benchmarks and seeds.
#include "web/cache/chromium_simple_cache.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sb::web::cache::testing {

inline void PutLE(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
inline void PutBE(std::string& s, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// `head`: the status line and header lines, each ended by a NUL.
inline std::string SimpleCacheEntry(std::string_view key, std::string_view body, std::string_view head,
                                    bool crc = true) {
    std::string f;
    PutLE(f, kSimpleInitialMagic, 8);
    PutLE(f, kSimpleVersion, 4);
    PutLE(f, key.size(), 4);
    PutLE(f, 0, 8);
    f += key;
    f += body;
    PutLE(f, kSimpleFinalMagic, 8);
    PutLE(f, crc ? 1 : 0, 4);
    PutLE(f, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())), 4);
    PutLE(f, body.size(), 4);
    PutLE(f, 0, 4);
    std::string stream0;
    PutLE(stream0, 0, 4);
    PutLE(stream0, 0x80000003u, 4);
    stream0 += std::string(28, '\0');
    stream0 += head;
    stream0 += std::string("\0\0", 2);
    f += stream0;
    PutLE(f, kSimpleFinalMagic, 8);
    PutLE(f, 0, 4);
    PutLE(f, 0, 4);
    PutLE(f, stream0.size(), 4);
    PutLE(f, 0, 4);
    return f;
}

// `responseHead`: "HTTP/1.1 200 OK\r\nHeader: value\r\n...".
inline std::string Cache2Entry(std::string_view key, std::string_view body, std::string_view responseHead) {
    std::string f(body);
    PutBE(f, 0, 4);  // metadata hash
    for (std::size_t chunk = 0; chunk < (body.size() + 262143) / 262144; ++chunk) PutBE(f, 0, 2);
    for (std::uint32_t v : {3u, 1u, 0u, 0u, 0u, 0u}) PutBE(f, v, 4);  // version, fetch count, times, frecency
    PutBE(f, key.size(), 4);
    PutBE(f, 0, 4);  // flags
    f += key;
    f += '\0';
    for (std::string_view e : {std::string_view("request-method"), std::string_view("GET"),
                               std::string_view("response-head"), responseHead}) {
        f += e;
        f += '\0';
    }
    PutBE(f, body.size(), 4);
    return f;
}

}  // namespace sb::web::cache::testing
