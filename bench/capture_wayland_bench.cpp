// Copy to stored, on Wayland beside X11: the real program captures N text
// copies (30 by default) made by another program, one at a time, each
// waited for on disk.
//
//  - Wayland: a headless Sway (pixman, XWayland on, the program's window on
//    XWayland, a native window in front), wl-copy as the copying program, the program reading through
//    the data-control protocol.
//  - X11: Xvfb with openbox, xclip as the copying program.
//
// Latency: from starting the copying program to the record in the history
// index (polled every 2 ms); it includes starting wl-copy or xclip. CPU: the
// program's user+system time over the copies, per clip (10 ms ticks).
//
//     capture_wayland_bench [N]
#include "process_figures.h"
#include "store/clip_index_file.h"
#include "support/wayland/sway_session.h"
#include "support/x11/x_session.h"

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace e2e = sb::e2e;

struct Figures {
    std::vector<double> latencyMs;
    double cpuPerClipMs = 0;
    int lost = 0;
};

// Copies N texts through `copy`, each waited for in `index`.
Figures Run(int n, pid_t program, const std::filesystem::path& index,
            const std::function<void(const std::string&)>& copy) {
    Figures f;
    const double cpuBefore = bench::CpuMs(program);
    std::int64_t expected = sb::store::CountRecords(index);
    for (int i = 0; i < n; ++i) {
        const std::string text = "bench copy " + std::to_string(i) + " of " + std::to_string(n);
        const auto start = Clock::now();
        copy(text);
        ++expected;
        const bool stored = e2e::waitFor([&] { return sb::store::CountRecords(index) >= expected; }, 10s, 2ms);
        if (!stored) {
            ++f.lost;
            expected = sb::store::CountRecords(index);
            continue;
        }
        f.latencyMs.push_back(bench::Ms(Clock::now() - start));
    }
    f.cpuPerClipMs = (bench::CpuMs(program) - cpuBefore) / n;
    return f;
}

void Print(const char* what, const Figures& f) {
    const auto& v = f.latencyMs;
    const double max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    std::printf(
        "%-8s stored %zu, lost %d; copy to stored: median %.1f ms, max %.1f ms; CPU per clip %.2f ms; load %s\n", what,
        v.size(), f.lost, bench::Median(v), max, f.cpuPerClipMs, bench::LoadAverage().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::filesystem::path program = SB_BENCH_SCRAPBINDER;
    {
        if (const auto missing = e2e::SwaySession::missingTools(); !missing.empty()) {
            std::printf("Wayland: not installed: %s\n", e2e::join(missing, ", ").c_str());
        } else {
            e2e::SwaySession sway(SB_BENCH_WAYLAND_KEYBOARD);
            e2e::TempDataFolder data;
            sway.giveToUser(data.path());
            sway.copy("text/plain", "before the start");
            auto app = sway.start(program, {"--data-folder", data.path().string()});
            e2e::waitFor(
                [&] {
                    return !app.running() ||
                           (std::filesystem::exists(data / "clip.inx") && sway.offeredTypes().empty());
                },
                30s, 100ms);
            // A native window in front: copies made while the program's own
            // window has the focus are its own.
            auto window = sway.start(SB_BENCH_WAYLAND_WINDOW, {"Bench editor"}, {{"QT_QPA_PLATFORM", "wayland"}});
            e2e::waitFor([&] { return window.output().find("active") != std::string::npos; }, 20s);
            std::this_thread::sleep_for(1s);
            Print("Wayland",
                  Run(n, app.pid(), data / "clip.inx", [&](const std::string& t) { sway.copy("text/plain", t); }));
            app.stop();
            window.stop();
        }
    }
    {
        e2e::XSession x;
        e2e::TempDataFolder data;
        x.xclipSet("text/plain", "before the start");
        auto app = x.startProgram(program, {"--data-folder", data.path().string()});
        e2e::waitFor(
            [&] { return !app.running() || (x.clipboardOwner() == 0 && std::filesystem::exists(data / "clip.inx")); },
            30s);
        e2e::TestWindow editor(x, "Bench editor");
        e2e::waitFor([&] { return !x.windowsTitled("Bench editor").empty(); }, 10s);
        x.activateWindow(editor.id());
        e2e::waitFor([&] { return x.activeWindow().value_or(0) == editor.id(); }, 10s);
        std::this_thread::sleep_for(1s);
        Print("X11", Run(n, app.pid(), data / "clip.inx", [&](const std::string& t) { x.xclipSet("text/plain", t); }));
        app.stop();
    }
    return 0;
}
