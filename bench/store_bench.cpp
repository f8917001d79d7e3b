// Costs of the clip store with a large history: 100,000 records and a 50 MB
// clip buffer in a temporary folder. Each single-clip operation must stay
// flat as the history grows; reading every record must stay well under the
// time a user would notice when the list is filled.
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/file_io.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace sb::store;
namespace fs = std::filesystem;

struct History {
    sb::test::TempFolder folder{"sbbench-store"};
    fs::path index;
    fs::path buffer;
    std::int64_t records = 0;
};

// Builds the history once per size and keeps it for every benchmark.
History& HistoryOf(std::int64_t records) {
    // Removed when the program ends.
    static std::map<std::int64_t, History> cache;
    const auto [it, made] = cache.try_emplace(records);
    History& h = it->second;
    if (!made) return h;
    h.index = h.folder / "clip.inx";
    h.buffer = h.folder / "clipsave.buf";
    h.records = records;
    // One big write each: a 50 MB buffer of text blocks and the index.
    const std::int64_t blockLen = (50LL << 20) / records;
    std::string block(static_cast<std::size_t>(blockLen), 'x');
    block[block.size() - 2] = '\0';
    std::string buffer;
    buffer.reserve(static_cast<std::size_t>(blockLen * records));
    std::string index;
    index.reserve(static_cast<std::size_t>(records) * kClipRecordSize);
    for (std::int64_t i = 0; i < records; ++i) {
        ClipRecord r;
        r.ContentOffset = static_cast<std::int32_t>(buffer.size());
        buffer += block;
        r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
        r.Title = "Clip number " + std::to_string(i);
        r.DateText = "16/12/2026  10:00:00";
        r.SourceWindow = "Editor - notes.txt";
        const auto bytes = r.Encode();
        index.append(bytes.data(), bytes.size());
    }
    ReplaceFileAtomically(h.buffer, buffer);
    ReplaceFileAtomically(h.index, index);
    return h;
}

void BM_AppendOneClip(benchmark::State& state) {
    History& h = HistoryOf(state.range(0));
    ClipBuffer buf(h.buffer);
    buf.Open();
    const std::string text = "A copied paragraph of ordinary length, about a hundred bytes long, as people copy all day.";
    for (auto _ : state) {
        ClipRecord r;
        std::int64_t off = 0, len = 0;
        buf.AppendViewerText(text, &off, &len);
        r.ContentOffset = static_cast<std::int32_t>(off);
        r.HtmlOffset = static_cast<std::int32_t>(off + len);
        r.Title = "appended";
        AppendRecord(h.index, r);
    }
}

// A capture as the program makes it durable: the content block is appended
// and synced, then the record is appended and synced (AppendClipDurably).
// Against BM_AppendOneClip this is what fdatasync costs per capture. The
// folder is the temporary one: run with TMPDIR=<folder> to measure a disk.
void BM_AppendOneClipSynced(benchmark::State& state) {
    History& h = HistoryOf(state.range(0));
    ClipBuffer buf(DefaultEnv(), h.buffer);
    buf.Open();
    const ClipIndex index(DefaultEnv(), h.index);
    const std::string text = "A copied paragraph of ordinary length, about a hundred bytes long, as people copy all day.";
    for (auto _ : state) {
        ClipRecord r;
        std::int64_t off = 0, len = 0;
        buf.AppendViewerText(text, &off, &len);
        r.ContentOffset = static_cast<std::int32_t>(off);
        r.HtmlOffset = static_cast<std::int32_t>(off + len);
        r.Title = "appended";
        AppendClipDurably(buf, index, r);
    }
}

void BM_CountAndReadAllRecords(benchmark::State& state) {
    History& h = HistoryOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountRecords(h.index));
        auto all = ReadAllRecords(h.index);
        benchmark::DoNotOptimize(all->size());
    }
}

void BM_RewriteMiddleRecord(benchmark::State& state) {
    History& h = HistoryOf(state.range(0));
    const std::int64_t middle = h.records / 2;
    ClipRecord r = *ReadRecord(h.index, middle);
    for (auto _ : state) {
        r.Title = "edited";
        RewriteRecord(h.index, middle, r);
    }
}

void BM_ReadOneContentBlock(benchmark::State& state) {
    History& h = HistoryOf(state.range(0));
    ClipBuffer buf(h.buffer);
    buf.Open();
    const ClipRecord r = *ReadRecord(h.index, h.records / 2);
    for (auto _ : state) benchmark::DoNotOptimize(buf.ReadContentBlock(r));
}

}  // namespace

BENCHMARK(BM_CountAndReadAllRecords)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteMiddleRecord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOneContentBlock)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
// Last: it grows the histories.
BENCHMARK(BM_AppendOneClip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendOneClipSynced)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
