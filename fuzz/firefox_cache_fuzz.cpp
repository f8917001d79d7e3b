// A Firefox cache2 entry file as another program (or an attacker) may leave
// it: split, its key read, its body decoded, and the file read through the
// folder reader as the page grab does.
#include "fuzz_input.h"
#include "web/cache/body_decoding.h"
#include "web/cache/firefox_cache2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sb::web::cache;
    const std::string_view in = sb::fuzz::Bytes(data, size);
    if (const auto e = ParseCache2Entry(in)) {
        sb::fuzz::Check(e->body.size() <= in.size() && e->key.size() <= kMaxKeyLength, "parts fit in the file");
        (void)UrlOfCache2Key(e->key);
    }
    if (const auto body = Cache2EntryBody(in)) sb::fuzz::Check(body->size() <= kMaxDecodedBody, "decoded size capped");

    static const std::filesystem::path folder = [] {
        auto p = sb::fuzz::ScratchFolder() / "entries";
        std::filesystem::create_directories(p);
        return p;
    }();
    sb::fuzz::AsFile("entries/0123456789ABCDEF0123456789ABCDEF01234567", in);
    FirefoxCache2 cache(folder.string(), "http://127.0.0.1/");
    if (cache.entryCount() == 1) {
        const auto e = ParseCache2Entry(in);
        sb::fuzz::Check(e.has_value(), "an indexed entry parses");
        if (const auto url = UrlOfCache2Key(e->key)) (void)cache.Find(url->url);
    }
    return 0;
}
