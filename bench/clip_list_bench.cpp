// Costs of the clip list with a history of 100,000 clips: reading the index
// into rows and handing them to the list model (every change of view does
// this), sorting by a column, and the memory the filled list holds, with a
// list view showing it as the main window would.
#include "browse/clip_list_model.h"
#include "browse/clip_rows.h"
#include "store/clip_record.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace sb::browse;
namespace store = sb::store;
namespace fs = std::filesystem;

constexpr std::int64_t kRecords = 100'000;

// Resident and peak memory of this process in kB, from /proc/self/status.
struct Memory {
    long rssKb = 0;
    long peakKb = 0;
};

Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::stol(line.substr(6));
    }
    return m;
}

// A history of kRecords clips in a temporary folder, written once: titles of
// 20-70 characters that differ early (so a sort has work to do), a picture
// every 25th clip, a deleted slot every 50th, web clips with addresses, and
// item hotkeys on the first hundred.
struct History {
    sb::test::TempFolder folder{"sbbench-list"};
    fs::path index;
    std::vector<std::string> categoryNames{"Work", "Recipes", "Deleted", "Links"};
    store::ItemHotkeyTable hotkeys;

    History() {
        index = folder / "clip.inx";
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(kRecords) * store::kClipRecordSize);
        std::uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        std::int32_t offset = 0;
        for (std::int64_t i = 0; i < kRecords; ++i) {
            store::ClipRecord r;
            const std::uint32_t v = next();
            if (i % 25 == 7) {
                r.Kind = store::ckBitmap;
                r.Title = "Image" + std::to_string(i);
                r.SizeText = std::to_string(100 + v % 900) + "x" + std::to_string(100 + (v >> 10) % 700);
                r.CategoryIndex = store::ciUnfiledImage;
            } else {
                r.Kind = static_cast<std::int32_t>(v % 3 == 0 ? store::ckHtml : store::ckText);
                std::string title;
                const std::size_t len = 20 + (v >> 8) % 51;
                while (title.size() < len) title += static_cast<char>("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ .."[next() % 38]);
                r.Title = title;
                const std::int32_t length = static_cast<std::int32_t>(2 + (v >> 4) % 4000);
                r.ContentOffset = offset;
                r.HtmlOffset = offset + length;
                offset += length;
                r.CategoryIndex = static_cast<std::int32_t>(v % 7) - 2;  // -2..4: unfiled, filed, beyond the list
                if (r.Kind == store::ckHtml) r.SourceUrl = "https://example.org/articles/" + std::to_string(v) + ".html";
            }
            r.DateText = "2024-05-" + std::to_string(10 + i % 20) + "  10:" + std::to_string(10 + i % 50) + ":00";
            r.SourceWindow = "Document " + std::to_string(i % 300) + " - Text Editor";
            if (i % 50 == 49) r.CategoryIndex = store::ciDeleted;
            if (i < 100) r.HotkeyIndex = static_cast<std::int32_t>(i);
            const auto rec = r.Encode();
            bytes.append(rec.data(), rec.size());
        }
        std::ofstream(index, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        hotkeys.resize(100);
        for (std::size_t i = 0; i < hotkeys.size(); ++i) {
            hotkeys[i].ModifierIndex = static_cast<std::int32_t>(i % 5);
            hotkeys[i].KeyIndex = static_cast<std::int32_t>(i % 36);
        }
    }
    LoadedRows load() { return LoadRows(index, ViewNode{"Clip History", 0, 0}, categoryNames, hotkeys); }
};

History& TheHistory() {
    static History h;
    return h;
}

// Runs first, on a fresh process: what a filled list of 100,000 clips costs
// in memory, with the view on screen (offscreen platform).
void BM_MemoryOfFilledList(benchmark::State& state) {
    History& h = TheHistory();
    for (auto _ : state) {
        state.PauseTiming();
        const Memory before = ReadMemory();
        state.ResumeTiming();
        ClipListModel model;
        model.fill(h.load().rows);
        QTableView view;
        view.setModel(&model);
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
        state.PauseTiming();
        const Memory after = ReadMemory();
        state.counters["rows"] = static_cast<double>(model.rowCount());
        state.counters["rss_before_MB"] = before.rssKb / 1024.0;
        state.counters["rss_after_MB"] = after.rssKb / 1024.0;
        state.counters["rss_peak_MB"] = after.peakKb / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryOfFilledList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadRowsAndFill(benchmark::State& state) {
    History& h = TheHistory();
    ClipListModel model;
    for (auto _ : state) {
        model.fill(h.load().rows);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = static_cast<double>(model.rowCount());
}
BENCHMARK(BM_LoadRowsAndFill)->Unit(benchmark::kMillisecond);

// The first click on a column after a fill: the rows are in record order.
void SortAfterFill(benchmark::State& state, int column) {
    History& h = TheHistory();
    ClipListModel model;
    const ClipRowTable rows = h.load().rows;
    for (auto _ : state) {
        state.PauseTiming();
        model.fill(rows);
        state.ResumeTiming();
        model.sortByColumn(column, true);
    }
}
void BM_SortByTitle(benchmark::State& state) { SortAfterFill(state, colTitle); }
void BM_SortBySize(benchmark::State& state) { SortAfterFill(state, colSize); }
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond);

// Clicking the same column again: the direction flips on sorted rows.
void BM_SortByTitleFlip(benchmark::State& state) {
    History& h = TheHistory();
    ClipListModel model;
    model.fill(h.load().rows);
    bool ascending = true;
    for (auto _ : state) {
        model.sortByColumn(colTitle, ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByTitleFlip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TheHistory();  // build the data before anything is measured
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
