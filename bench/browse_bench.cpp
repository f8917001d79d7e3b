// The main window with a large history: filling the list when the history
// is selected, sorting it by Title, and showing one clip; with the resident
// memory of the whole program after the fill.
#include "support/fake_dialogs.h"
#include "bench_data_folder.h"
#include "browse/clip_list_model.h"
#include "platform/fake/fake_platform.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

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
        w.form->state().View.ClipPosition = position;
        w.form->ShowClip();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_FillHistoryList)->Arg(1'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitle)->Arg(1'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowClip)->Arg(1'000)->Arg(100'000)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
