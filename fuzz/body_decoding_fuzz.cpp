// Stored bodies under each Content-Encoding: the first byte picks the
// coding, the rest is the body. Damaged data gives nothing, never more than
// the cap.
#include "fuzz_input.h"
#include "web/cache/body_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kCodings[] = {"gzip", "deflate", "br", "zstd", "gzip, br", "br, zstd", "identity", ""};
    const char* coding = kCodings[data[0] % 8];
    const std::string_view body = sb::fuzz::Bytes(data + 1, size - 1);
    constexpr std::size_t kCap = 1u << 20;
    if (const auto out = sb::web::cache::DecodeBody(body, coding, kCap))
        sb::fuzz::Check(out->size() <= kCap, "decoded size capped");
    return 0;
}
