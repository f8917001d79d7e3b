// The main window with a large history: filling the list when the history
// is selected, sorting it by Title, and showing one clip; with the resident
// memory of the whole program after the fill.
#include "app/clip_session.h"
#include "bench_data_folder.h"
#include "browse/clip_list_model.h"
#include "platform/fake/fake_platform.h"
#include "remote/command_socket.h"
#include "shell/main_window.h"
#include "shell/remote_actions.h"
#include "store/clip_index_file.h"
#include "support/fake_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace {

namespace store = sb::store;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Window {
    bench::DataFolder folder;
    sb::platform::FakeHandles fake;
    std::unique_ptr<sb::platform::Platform> platform;
    sb::test::FakeDialogs dialogs;  // no box may stop the measurement
    std::unique_ptr<sb::shell::TForm1> form;

    explicit Window(std::int64_t clips) : folder(clips) {
        platform = sb::platform::CreateFakePlatform(&fake);
        fake.windows->setForegroundTitle("Editor - notes.txt");
        form = std::make_unique<sb::shell::TForm1>(*platform, folder.dir, &dialogs);
        form->InitialiseMainWindow();
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
    }
};

void BM_FillHistoryList(benchmark::State& state) {
    Window w(state.range(0));
    for (auto _ : state) {
        w.form->FillClipList();
        QApplication::processEvents();  // the list lays itself out and paints
    }
    state.counters["rows"] = w.form->listModel().rowCount();
    state.counters["rss_MB"] = ResidentMegabytes();
}

void BM_SortByTitle(benchmark::State& state) {
    Window w(state.range(0));
    QTreeView* list = w.form->ui().ListView1;
    list->selectionModel()->select(w.form->listModel().index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (auto _ : state) {
        emit list->header()->sectionClicked(0);
        QApplication::processEvents();
    }
}

void BM_ShowClip(benchmark::State& state) {
    Window w(state.range(0));
    std::int64_t position = 0;
    for (auto _ : state) {
        // Alternate between two clips so that every show loads.
        position = position == 10 ? 11 : 10;
        w.form->session().SetClipPosition(position);
        w.form->ShowClip();
        QApplication::processEvents();
    }
}

// Wall and CPU time (this thread's) of single turns of the event loop.
class Turns {
public:
    template <typename F>
    void run(F&& f) {
        const double cpu0 = ThreadCpuMs();
        QElapsedTimer wall;
        wall.start();
        f();
        const double w = static_cast<double>(wall.nsecsElapsed()) / 1e6, c = ThreadCpuMs() - cpu0;
        worstWall = std::max(worstWall, w);
        worstCpu = std::max(worstCpu, c);
        totalWall += w;
        totalCpu += c;
    }
    static double ThreadCpuMs() {
        // This thread's user and system time: the window's own work.
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        const auto ms = [](const timeval& v) {
            return static_cast<double>(v.tv_sec) * 1e3 + static_cast<double>(v.tv_usec) / 1e3;
        };
        return ms(u.ru_utime) + ms(u.ru_stime);
    }
    double worstWall = 0, worstCpu = 0, totalWall = 0, totalCpu = 0;
};

// A 20 MB text clip (250,000 lines of 80 characters) shown after a small
// one. Timed: from ShowClip until the editor holds the whole text, turning
// the event loop as a window would. The counters say what the user feels:
// the ShowClip call (show_*), the longest single turn of the event loop
// after it while loading (step_*), the total to fully loaded (loaded_*),
// the longest turn in the 2 s after it (Qt lays the text out lazily,
// after_*), and the turn that shows a small clip after the large one
// (small_after_*). Wall and CPU in ms.
void BM_ShowLargeText(benchmark::State& state) {
    Window w(1'000);
    std::string text;
    for (int line = 0; text.size() < (20u << 20); ++line)
        text += "line " + std::to_string(line) + " of a large log file: " + std::string(48, 'x') + "\n";
    const int blocks = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    const std::string block = store::MakeContentBlock(text);
    const std::filesystem::path buffer = w.folder.dir / store::kBufferFile;
    store::ClipRecord r;
    r.Kind = store::ckText;
    r.ContentOffset = static_cast<std::int32_t>(std::filesystem::file_size(buffer));
    r.HtmlOffset = r.ContentOffset + static_cast<std::int32_t>(block.size());
    r.Title = "large log";
    r.DateText = "1/2/2024  10:11:12";
    r.CategoryIndex = store::ciUnfiledText;
    std::ofstream(buffer, std::ios::binary | std::ios::app).write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!store::AppendRecord(store::HistoryIndexPath(w.folder.dir), r)) {
        state.SkipWithError("cannot append the large clip");
        return;
    }
    w.form->FillClipList();
    const std::int64_t large = 1'000;
    auto holdsAll = [&] { return w.form->ui().Memo1->document()->blockCount() == blocks; };
    Turns show, loading, after, small;
    for (auto _ : state) {
        state.PauseTiming();
        w.form->session().SetClipPosition(5);
        w.form->ShowClip();
        QApplication::processEvents();
        state.ResumeTiming();
        w.form->session().SetClipPosition(large);
        show.run([&] { w.form->ShowClip(); });
        while (!holdsAll()) loading.run([] { QApplication::processEvents(); });
        state.PauseTiming();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2'000) after.run([] { QApplication::processEvents(); });
        w.form->session().SetClipPosition(6);
        small.run([&] {
            w.form->ShowClip();
            QApplication::processEvents();
        });
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["show_wall_ms"] = show.worstWall;
    state.counters["show_cpu_ms"] = show.worstCpu;
    state.counters["step_wall_ms"] = loading.worstWall;
    state.counters["step_cpu_ms"] = loading.worstCpu;
    state.counters["loaded_wall_ms"] = (show.totalWall + loading.totalWall) / n;
    state.counters["loaded_cpu_ms"] = (show.totalCpu + loading.totalCpu) / n;
    state.counters["after_wall_ms"] = after.worstWall;
    state.counters["after_cpu_ms"] = after.worstCpu;
    state.counters["small_after_wall_ms"] = small.worstWall;
    state.counters["small_after_cpu_ms"] = small.worstCpu;
}

// Appends a text clip to the window's history and refills the list; its position.
std::int64_t AddTextClip(Window& w, const std::string& text) {
    const std::string block = store::MakeContentBlock(text);
    const std::filesystem::path buffer = w.folder.dir / store::kBufferFile;
    store::ClipRecord r;
    r.Kind = store::ckText;
    r.ContentOffset = static_cast<std::int32_t>(std::filesystem::file_size(buffer));
    r.HtmlOffset = r.ContentOffset + static_cast<std::int32_t>(block.size());
    r.Title = "one long line";
    r.DateText = "1/2/2024  10:11:12";
    r.CategoryIndex = store::ciUnfiledText;
    std::ofstream(buffer, std::ios::binary | std::ios::app)
        .write(block.data(), static_cast<std::streamsize>(block.size()));
    const std::filesystem::path history = store::HistoryIndexPath(w.folder.dir);
    if (!store::AppendRecord(history, r)) return -1;
    w.form->FillClipList();
    return store::CountRecords(history) - 1;
}

// A text of one line of N KB without a line end (minified code) shown after
// a small clip, while another thread asks the program's command socket for
// --list 1 over and over, as a script would. Counters: the ShowClip call
// (show_*), the longest turn of the event loop in the 3 s after it (Qt lays
// out lazily; turn_*), and the longest round trip to the socket over the
// whole time (round_trip_ms). Wall and CPU in ms.
void BM_ShowLongLine(benchmark::State& state) {
    Window w(1'000);
    std::string line;
    while (line.size() < static_cast<std::size_t>(state.range(0)) << 10)
        line += "{\"k\":\"caf\xC3\xA9\",\"n\":12345,\"s\":\"abcdefghij\"},";
    const std::int64_t at = AddTextClip(w, line);
    if (at < 0) {
        state.SkipWithError("cannot append the clip");
        return;
    }
    sb::shell::RemoteCommands remote(*w.form, *w.platform->clipboard, w.folder.dir);
    if (!remote.Listen()) {
        state.SkipWithError("cannot listen on the command socket");
        return;
    }
    const std::filesystem::path socket = sb::remote::CommandSocketPath(w.folder.dir);
    std::atomic<bool> stop{false};
    std::atomic<double> worstTrip{0};
    std::atomic<bool> finished{false};
    std::thread client([&] {
        while (!stop) {
            QElapsedTimer trip;
            trip.start();
            const auto reply =
                sb::remote::SendRequest(socket, {sb::remote::Command::List, 1}, std::chrono::seconds(600));
            const double ms = static_cast<double>(trip.nsecsElapsed()) / 1e6;
            if (reply) worstTrip = std::max(worstTrip.load(), ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        finished = true;
    });
    Turns show, turns;
    for (auto _ : state) {
        state.PauseTiming();
        w.form->session().SetClipPosition(5);
        w.form->ShowClip();
        QApplication::processEvents();
        state.ResumeTiming();
        w.form->session().SetClipPosition(at);
        show.run([&] { w.form->ShowClip(); });
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3'000) turns.run([] { QApplication::processEvents(); });
    }
    stop = true;
    while (!finished) QApplication::processEvents();  // the last request is answered on this thread
    client.join();
    state.counters["show_wall_ms"] = show.worstWall;
    state.counters["show_cpu_ms"] = show.worstCpu;
    state.counters["turn_wall_ms"] = turns.worstWall;
    state.counters["turn_cpu_ms"] = turns.worstCpu;
    state.counters["round_trip_ms"] = worstTrip.load();
    state.counters["shown_chars"] = static_cast<double>(w.form->ui().Memo1->document()->characterCount());
}

}  // namespace

BENCHMARK(BM_ShowLongLine)->Arg(100)->Arg(1'024)->Arg(10'240)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLargeText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillHistoryList)->Arg(1'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitle)->Arg(1'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowClip)->Arg(1'000)->Arg(100'000)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command socket lives in a runtime folder of the bench's own.
    const sb::test::TempFolder runtime("sbbench-runtime");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
