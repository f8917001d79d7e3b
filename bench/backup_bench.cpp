// Ravelin's backup of a large data folder (a 1 GB clip buffer and 2,000
// pictures) against a plain "cp -r" of the same folder. Each run copies into
// a fresh destination; the destination's writes are flushed (sync) inside
// the timed part for both, so that the backup's per-file fsync is compared
// with cp's data actually reaching the disk.
#include "store/env.h"
#include "support/temp_folder.h"
#include "tool/backup.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
// Passed to posix_spawnp in Run, so cp gets this process's environment.
extern "C" char** environ;

// The clip buffer is written in 8 MiB pieces, so 1 GiB takes 128 appends of fresh random words.
constexpr std::uint64_t kBufferBytes = 1ull << 30;
constexpr int kPictures = 2000;
// The counted total is 2^30 + 2,000 × 61,440 = 1,196,621,824 bytes; the seven 56,400-byte files
// written later are not counted.
constexpr std::size_t kPictureBytes = 60 * 1024;

struct Folder {
    sb::test::TempFolder root{"sbbench-backup"};
    std::uint64_t bytes = 0;
    Folder() {
        const fs::path df = root / "df";
        fs::create_directories(df / "Image");
        fs::create_directories(df / "data");
        // A fixed seed gives the same buffer bytes on every run.
        std::mt19937_64 random(7);
        std::string piece(8u << 20, '\0');
        for (std::uint64_t done = 0; done < kBufferBytes; done += piece.size()) {
            // The piece length is a multiple of 8, so every 8-byte word is overwritten and none
            // runs past the end.
            for (std::size_t i = 0; i < piece.size(); i += 8) *reinterpret_cast<std::uint64_t*>(&piece[i]) = random();
            sb::store::DefaultEnv().AppendBytes(df / "clipsave.buf", piece);
        }
        bytes = kBufferBytes;
        std::string picture(kPictureBytes, 'p');
        for (int i = 1; i <= kPictures; ++i) {
            // Pictures differ only in their first byte, which repeats every 256 numbers.
            picture[0] = static_cast<char>(i);
            root.write("df/Image/Image" + std::to_string(i) + ".BMP", picture);
            bytes += picture.size();
        }
        for (const char* f : {"clip.inx", "keyword.dat", "List.dat", "TitleSetup.dat", "CategoryName.dat",
                              "HFileExt.dat", "data/Workclip.inx"})
            root.write(std::string("df/") + f, std::string(564 * 100, 'r'));
        ::sync();
    }
};

// Built on the first call from any of the three benchmarks, before its timed loop, and then shared
// by all of them.
Folder& Data() {
    static Folder folder;
    return folder;
}

// Starts argv[0], looked up on PATH, and waits for it; returns its exit code, or -1 when it cannot
// start or does not exit normally.
int Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_RavelinBackup(benchmark::State& state) {
    Folder& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        // Removing the last copy and syncing while paused keeps that copy's deletion and pending
        // writes out of the timed part.
        fs::remove_all(f.root / "dest");
        ::sync();
        state.ResumeTiming();
        const auto report = sb::tool::RunBackup(sb::store::DefaultEnv(), f.root / "df", f.root / "dest", f.root.path(),
                                                {}, sb::tool::kBackupSyncThreads);
        if (!report.complete()) state.SkipWithError("backup incomplete");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

void BM_CpRecursive(benchmark::State& state) {
    Folder& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.root / "dest");
        ::sync();
        state.ResumeTiming();
        if (Run({"cp", "-r", (f.root / "df").string(), (f.root / "dest").string()}) != 0)
            state.SkipWithError("cp failed");
        ::sync();  // what the backup's fsyncs do
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// Same as BM_CpRecursive but without the final sync, so the gap between the two shows what
// flushing cp's writes costs.
void BM_CpRecursiveNoSync(benchmark::State& state) {
    Folder& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.root / "dest");
        ::sync();
        state.ResumeTiming();
        if (Run({"cp", "-r", (f.root / "df").string(), (f.root / "dest").string()}) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

}  // namespace

// One copy per timed run, three runs each; real time is used because most of the work happens in
// cp or the kernel rather than in this thread.
BENCHMARK(BM_RavelinBackup)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpRecursive)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpRecursiveNoSync)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
