// The search and the filter box at 100,000 clips. The history holds 90 %
// texts of about 200 bytes and 10 % rich texts of about 1 KB (or texts only),
// 40 % of the clips filed into 20 categories (each then also in its
// category's file). A search in all categories reads the history's unfiled
// clips and every category file, as the Search dialog's "Search In All
// Catrgories" does; the filter box's keystroke searches the texts of the
// history's rows, read once when the filtering starts.
#include "organize/clip_filter.h"
#include "organize/search_rule.h"
#include "organize/search_scan.h"
#include "store/clip_buffer.h"
#include "store/clip_record.h"
#include "store/data_folder.h"
#include "store/file_io.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace store = sb::store;
namespace organize = sb::organize;
namespace fs = std::filesystem;

constexpr int kClips = 100'000;
constexpr int kCategories = 20;

const char* const kWords[] = {"alpha",  "report", "meeting", "invoice", "garden", "letter", "budget", "travel",
                              "recipe", "music",  "photo",   "mail",    "office", "school", "market", "river",
                              "window", "paper",  "coffee",  "summer",  "winter", "number", "answer", "street"};

struct Folder {
    sb::test::TempFolder folder{"sbbench-organize"};
    std::vector<std::string> categories;
    std::vector<std::int64_t> historyPositions;

    explicit Folder(bool withRichText) {
        fs::create_directories(folder / "data");
        std::uint32_t seed = 4711;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        auto words = [&](std::size_t bytes) {
            std::string t;
            while (t.size() < bytes) {
                t += kWords[next() % std::size(kWords)];
                t += ' ';
            }
            return t;
        };
        std::string buffer, history;
        std::map<int, std::string> filed;
        for (int k = 0; k < kCategories; ++k) categories.push_back("Category" + std::to_string(k));
        for (int i = 0; i < kClips; ++i) {
            const bool rich = withRichText && i % 10 == 9;
            std::string content = words(rich ? 900 : 200);
            if (i % 1000 == 500) content += " needle ";
            if (rich)
                content = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 " + content + "\\par}";
            store::ClipRecord r;
            r.Kind = rich ? store::ckRtf : store::ckText;
            r.ContentOffset = static_cast<std::int32_t>(buffer.size());
            buffer += store::MakeContentBlock(content);
            r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
            r.Title = content.substr(0, 40);
            r.DateText = "1/2/2024  10:11:12";
            r.SourceWindow = (i % 3 ? "Editor - notes.txt" : "Browser - news");
            const bool isFiled = next() % 10 < 4;
            r.CategoryIndex = isFiled ? static_cast<std::int32_t>(next() % kCategories) : store::ciUnfiledText;
            const store::RecordBytes b = r.Encode();
            history.append(b.data(), b.size());
            if (isFiled) filed[r.CategoryIndex].append(b.data(), b.size());
            historyPositions.push_back(i);
        }
        store::ReplaceFileAtomically(folder / "clipsave.buf", buffer);
        store::ReplaceFileAtomically(folder / "clip.inx", history);
        for (int k = 0; k < kCategories; ++k)
            store::ReplaceFileAtomically(folder / "data" / (categories[k] + "clip.inx"), filed[k]);
        // Newest first, as the list shows them.
        std::reverse(historyPositions.begin(), historyPositions.end());
    }
};

Folder& TheFolder(bool rich) {
    static std::unique_ptr<Folder> folders[2];
    auto& f = folders[rich ? 1 : 0];
    if (!f) f = std::make_unique<Folder>(rich);
    return *f;
}

void Search(benchmark::State& state, const store::LineList& rule) {
    Folder& f = TheFolder(state.range(0) != 0);
    store::DataFolder data(store::DefaultEnv(), f.folder.path());
    std::int64_t found = 0, scanned = 0;
    for (auto _ : state) {
        organize::SearchScan scan(store::DefaultEnv(), f.folder / "clipsave.buf",
                                  organize::AllCategorySources(data, f.categories, f.categories),
                                  organize::SearchRule(rule));
        while (!scan.Step(4096)) {
        }
        found = scan.matches();
        scanned = scan.scanned();
        benchmark::DoNotOptimize(scan.results().data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["records"] = static_cast<double>(scanned);
}

// One condition: the text contains "needle".
void BM_SearchAllCategoriesOneCondition(benchmark::State& state) {
    Search(state, {"0", "needle", "-1", "0", "", "0", "0"});
}
// Two: the text contains "needle" and the source window "browser".
void BM_SearchAllCategoriesTwoConditions(benchmark::State& state) {
    Search(state, {"0", "needle", "0", "0", "browser", "0", "1"});
}
BENCHMARK(BM_SearchAllCategoriesOneCondition)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAllCategoriesTwoConditions)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

organize::ClipFilter::Source HistorySource(Folder& f) {
    return {&store::DefaultEnv(), f.folder / "clipsave.buf", f.folder / "clip.inx"};
}

// Reading and lower-casing the rows' texts once, when the filtering starts.
void BM_FilterReadTexts(benchmark::State& state) {
    Folder& f = TheFolder(state.range(0) != 0);
    organize::ClipFilter filter;
    for (auto _ : state) {
        filter.Read(HistorySource(f), f.historyPositions);
        benchmark::DoNotOptimize(filter.shown().data());
    }
}
BENCHMARK(BM_FilterReadTexts)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke: "n", then "ne" (narrowing), and a text that widens again.
void BM_FilterKeystroke(benchmark::State& state) {
    Folder& f = TheFolder(state.range(0) != 0);
    organize::ClipFilter filter;
    filter.Read(HistorySource(f), f.historyPositions);
    const char* typed[] = {"n", "ne", "nee", "need", "needl", "needle"};
    std::size_t i = 0;
    for (auto _ : state) {
        // Every sixth keystroke starts over (a full pass), the others narrow.
        benchmark::DoNotOptimize(filter.Apply(typed[i++ % std::size(typed)]).data());
    }
}
// The worst keystroke: a text that is not an extension of the last one.
void BM_FilterKeystrokeFullPass(benchmark::State& state) {
    Folder& f = TheFolder(state.range(0) != 0);
    organize::ClipFilter filter;
    filter.Read(HistorySource(f), f.historyPositions);
    bool flip = false;
    for (auto _ : state) benchmark::DoNotOptimize(filter.Apply((flip = !flip) ? "river" : "coffee").data());
}
BENCHMARK(BM_FilterKeystroke)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystrokeFullPass)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A clip captured while filtering: its text read and the rows filtered again
// (the texts already read are kept).
void BM_FilterCapturedClip(benchmark::State& state) {
    Folder& f = TheFolder(state.range(0) != 0);
    organize::ClipFilter filter;
    filter.Read(HistorySource(f), f.historyPositions);
    filter.Apply("needle");
    for (auto _ : state) {
        // The same clip each time: the list grows by a row per iteration.
        filter.InsertRows(HistorySource(f), 0, {f.historyPositions.front()});
        benchmark::DoNotOptimize(filter.Apply("needle").data());
    }
}
BENCHMARK(BM_FilterCapturedClip)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
