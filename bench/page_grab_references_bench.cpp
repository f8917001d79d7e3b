// The page grab against pages of many references: 5,000, 20,000 and 50,000
// different addresses, half style sheets found by their ending ("/s/<n>.css"
// between double quotes), half pictures whose address has a query and no
// ending ("/img?id=<n>"), each cached with a 64-byte body. The numbers have
// six digits, so that no address is the start of another. The cache is a
// map in memory, so the figures are those of the rewriting and the files
// it writes, not of a browser cache folder (page_grab_bench measures that).
#include "web/page_grab.h"

#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using namespace sb::web;

const std::string kSite = "https://news.example";

std::string Number(int i) {
    std::string n = std::to_string(i);
    return std::string(6 - n.size(), '0') + n;
}

class MemoryCache : public cache::UrlCache {
public:
    std::optional<cache::CachedBody> Find(std::string_view url) override {
        const auto it = bodies.find(std::string(url));
        if (it == bodies.end()) return std::nullopt;
        cache::CachedBody body;
        body.bytes = it->second;
        return body;
    }
    std::unordered_map<std::string, std::string> bodies;
};

void BM_GrabReferences(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MemoryCache cache;
    std::string html = "<html><head>";
    for (int i = 0; i < count / 2; ++i) {
        const std::string url = kSite + "/s/" + Number(i) + ".css";
        cache.bodies[url] = std::string(64, 'c');
        html += "<link rel=\"stylesheet\" href=\"" + url + "\">\n";
    }
    html += "</head><body>";
    for (int i = 0; i < count - count / 2; ++i) {
        const std::string url = kSite + "/img?id=" + Number(i);
        cache.bodies[url] = std::string(64, 'p');
        html += "<p>Picture " + std::to_string(i) + " <img src=\"" + url + "\" alt=\"\"></p>\n";
    }
    html += "</body></html>";

    sb::test::TempFolder tmp;
    int run = 0;
    std::size_t saved = 0;
    for (auto _ : state) {
        GrabInput in;
        in.dataFolder = tmp.path();
        in.pageFolderName = "Page -" + std::to_string(run++);
        in.htmlText = html;
        in.sourceUrl = kSite + "/story/today.html";
        in.extensions = {".css", ".js", ".png", ".jpg", ".gif"};
#if __has_include("web/page_address.h")
        // Every reference, past the limit a grab normally keeps to.
        in.limits.maxAddresses = std::numeric_limits<std::size_t>::max();
#endif
        const GrabResult r = GrabWebPage(in, cache);
        saved = r.filesSaved.size();
        state.PauseTiming();
        fs::remove_all(tmp.path() / in.pageFolderName);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(saved);
}

BENCHMARK(BM_GrabReferences)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
