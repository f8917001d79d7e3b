// A Chromium Simple Cache entry file as another program (or an attacker)
// may leave it: split, its key read, its body decoded, and the file read
// through the folder reader as the page grab does.
#include "fuzz_input.h"
#include "web/cache/body_decoding.h"
#include "web/cache/chromium_simple_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sb::web::cache;
    const std::string_view in = sb::fuzz::Bytes(data, size);
    if (const auto e = ParseSimpleEntry(in)) {
        sb::fuzz::Check(e->body.size() + e->key.size() + e->stream0.size() <= in.size(), "parts fit in the file");
        (void)UrlOfSimpleCacheKey(e->key);
    }
    if (const auto body = SimpleEntryBody(in)) sb::fuzz::Check(body->size() <= kMaxDecodedBody, "decoded size capped");

    static const std::filesystem::path folder = [] {
        auto p = sb::fuzz::ScratchFolder() / "Cache_Data";
        std::filesystem::create_directories(p);
        return p;
    }();
    sb::fuzz::AsFile("Cache_Data/0123456789abcdef_0", in);
    ChromiumSimpleCache cache(folder.string(), "http://127.0.0.1/");
    if (cache.entryCount() == 1) {
        const auto key = SimpleEntryKey(in, in.size());
        sb::fuzz::Check(key.has_value(), "an indexed entry has a key");
        if (const auto url = UrlOfSimpleCacheKey(*key)) (void)cache.Find(url->url);
    }
    return 0;
}
