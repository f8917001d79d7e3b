#pragma once
// Bodies are kept in the caches as they came over the wire: a compressed
// response stays compressed. These undo the stored Content-Encoding.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sb::web::cache {

// No decoded body may grow past this; a larger one counts as not cached
// (a small compressed body can claim gigabytes).
inline constexpr std::size_t kMaxDecodedBody = 128u << 20;

// The body with the codings of a Content-Encoding value undone, last applied
// first ("gzip, br" was gzipped, then brotli-compressed). Known codings:
// gzip / x-gzip and deflate (zlib, raw deflate accepted too), br, zstd,
// identity and the empty value. Nothing when a coding is unknown, the data
// is damaged or cut short, or the result would pass `cap` bytes.
std::optional<std::string> DecodeBody(std::string_view body, std::string_view contentEncoding,
                                      std::size_t cap = kMaxDecodedBody);

std::optional<std::string> InflateGzipOrZlib(std::string_view data, std::size_t cap);
std::optional<std::string> InflateRaw(std::string_view data, std::size_t cap);
std::optional<std::string> DecodeBrotli(std::string_view data, std::size_t cap);
std::optional<std::string> DecodeZstd(std::string_view data, std::size_t cap);

}  // namespace sb::web::cache
