// The page grab against a browser cache of 20,000 entries: a page with 30
// references (20 style sheets and scripts, 10 pictures), each grab reading
// the cache folder afresh (its index is built per grab), with the folder in
// the page cache. Chromium's Simple Cache and Firefox's cache2, each entry
// in the file its key's hash names, as the browsers keep them.
// "Grab": the page's first guess for each style sheet is not cached, so the
// grab reads every key. "GrabAllFound": every guess is cached under the
// key a browser gives it, so the grab opens only those files.
#include "web/cache/chromium_simple_cache.h"
#include "web/cache/firefox_cache2.h"
#include "web/cache_entry_builder.h"
#include "web/page_grab.h"

#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace sb::web;
using namespace sb::web::cache;

constexpr int kEntries = 20000;
constexpr int kReferences = 30;
const std::string kSite = "https://news.example";

std::string UrlOf(int i) {
    // Distinct names: two references with one name are fetched once.
    if (i < 20)
        return kSite + "/assets/v" + std::to_string(i) + (i % 2 ? "/app" : "/site") + std::to_string(i) +
               (i % 2 ? ".js" : ".css");
    return kSite + "/img/photo" + std::to_string(i) + ".jpg";
}

struct Fixture {
    sb::test::TempFolder tmp;
    fs::path chromium, firefox, data;
    std::string html;

    Fixture() {
        chromium = tmp.path() / "Cache_Data";
        firefox = tmp.path() / "entries";
        data = tmp.path() / "data";
        fs::create_directories(chromium);
        fs::create_directories(firefox);
        fs::create_directories(data);
        const std::string body(1500, 'b');
        const std::string head = std::string("HTTP/1.1 200 OK\0Content-Type: image/jpeg\0", 42);
        for (int i = 0; i < kEntries; ++i) {
            // The page's own files first, then other sites' files.
            const std::string url = i < kReferences ? UrlOf(i)
                                                    : "https://site" + std::to_string(i % 700) + ".example/p/" +
                                                          std::to_string(i) + "/file.bin?v=" + std::to_string(i);
            const std::string chromiumKey = "1/0/_dk_" + kSite + " " + kSite + " " + url;
            std::ofstream(chromium / SimpleEntryFileName(chromiumKey), std::ios::binary)
                << testing::SimpleCacheEntry(chromiumKey, body, head);
            const std::string firefoxKey = "O^partitionKey=%28https%2Cnews.example%29,:" + url;
            std::ofstream(firefox / Cache2EntryFileName(firefoxKey), std::ios::binary)
                << testing::Cache2Entry(firefoxKey, body, "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n");
        }
        html = "<HTML><HEAD>";
        for (int i = 0; i < 20; ++i) html += "<LINK href=\"" + UrlOf(i).substr(kSite.size()) + "\">";
        html += "</HEAD><BODY>";
        for (int i = 20; i < kReferences; ++i) html += "<IMG src=\"" + UrlOf(i) + "\"><P>text</P>";
        html += "</BODY></HTML>";
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

template <class Cache>
void BM_Grab(benchmark::State& state, const fs::path& (*folderOf)(Fixture&), const std::string& pageUrl) {
    Fixture& f = Shared();
    int run = 0;
    std::size_t saved = 0;
    for (auto _ : state) {
        Cache cache(folderOf(f).string(), pageUrl);
        GrabInput in{f.data, "Story -" + std::to_string(run++), f.html, pageUrl, {".css", ".js", ".png"}, {}};
        const GrabResult r = GrabWebPage(in, cache);
        saved = r.filesSaved.size();
        state.PauseTiming();
        fs::remove_all(f.data / in.pageFolderName);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(saved);
}

const fs::path& ChromiumFolder(Fixture& f) { return f.chromium; }
const fs::path& FirefoxFolder(Fixture& f) { return f.firefox; }

// The style sheets' "/assets/..." are looked for under "/story/" first.
const std::string kStoryPage = kSite + "/story/today.html";
const std::string kRootPage = kSite + "/today.html";

void BM_GrabChromium20000(benchmark::State& s) { BM_Grab<ChromiumSimpleCache>(s, ChromiumFolder, kStoryPage); }
void BM_GrabFirefox20000(benchmark::State& s) { BM_Grab<FirefoxCache2>(s, FirefoxFolder, kStoryPage); }
void BM_GrabAllFoundChromium20000(benchmark::State& s) { BM_Grab<ChromiumSimpleCache>(s, ChromiumFolder, kRootPage); }
void BM_GrabAllFoundFirefox20000(benchmark::State& s) { BM_Grab<FirefoxCache2>(s, FirefoxFolder, kRootPage); }

// The index alone: reading every entry's key.
template <class Cache>
void BM_Index(benchmark::State& state, const fs::path& (*folderOf)(Fixture&)) {
    Fixture& f = Shared();
    for (auto _ : state) {
        Cache cache(folderOf(f).string(), kSite);
        benchmark::DoNotOptimize(cache.entryCount());
    }
}
void BM_IndexChromium20000(benchmark::State& s) { BM_Index<ChromiumSimpleCache>(s, ChromiumFolder); }
void BM_IndexFirefox20000(benchmark::State& s) { BM_Index<FirefoxCache2>(s, FirefoxFolder); }

// The index reads keys on more than one thread: count every thread's time.
BENCHMARK(BM_GrabChromium20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_GrabFirefox20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_GrabAllFoundChromium20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_GrabAllFoundFirefox20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_IndexChromium20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_IndexFirefox20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
