// Cost of capturing one text clip through the real main window: the
// clipboard notice, the repeated-content check, the viewer, the buffer, the
// title rule, 50 filing rules that all have to be tried, the history index
// and the new row on top of a list that already shows the whole history.
// Run with histories of 1,000 and 100,000 clips; the cost should not grow
// with the history. Also one 1080p picture.
#include "support/fake_dialogs.h"
#include "bench_data_folder.h"
#include "platform/fake/fake_platform.h"
#include "shell/main_window.h"
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/clip_record.h"
#include "store/file_io.h"
#include "store/index_paths.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace store = sb::store;

using bench::DataFolder;

// Arguments: clips already in the history; 1 when the main window is shown.
void BM_CaptureTextClip(benchmark::State& state) {
    const std::int64_t clips = state.range(0);
    const bool shown = state.range(1) != 0;
    DataFolder folder(clips);
    sb::platform::FakeHandles fake;
    auto platform = sb::platform::CreateFakePlatform(&fake);
    fake.windows->setForegroundTitle("Editor - notes.txt");
    sb::test::FakeDialogs dialogs;  // no box may stop the measurement
    auto form = std::make_unique<sb::shell::TForm1>(*platform, folder.dir, &dialogs);
    if (!form->InitialiseMainWindow()) {
        state.SkipWithError("start-up failed");
        return;
    }
    // Shown: the window is open but the user copies in another one (a copy
    // made while the main window is active is not captured).
    QWidget otherWindow;
    if (shown) {
        form->show();
        otherWindow.show();
        otherWindow.activateWindow();
        QApplication::processEvents();
    }

    std::int64_t n = 0;
    for (auto _ : state) {
        fake.clipboard->setContent(sb::platform::FakeClipContent::Text(
            "captured text number " + std::to_string(++n) + "\nsecond line of the clip\nthird line"));
        // What the capture left for the event loop (a deferred list layout,
        // repaints) belongs to its cost.
        QApplication::processEvents();
    }
    QApplication::processEvents();
    const std::int64_t stored = store::CountRecords(store::HistoryIndexPath(folder.dir)) - clips;
    if (stored != n) state.SkipWithError("not every copy was captured");
    state.counters["history"] = static_cast<double>(clips);
}

BENCHMARK(BM_CaptureTextClip)
    ->ArgNames({"history", "shown"})
    ->Args({1'000, 0})
    ->Args({100'000, 0})
    ->Args({1'000, 1})
    ->Args({100'000, 1})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

// One 1920 x 1080 picture captured through the main window (hidden): its
// BMP file written durably, its record appended, the viewer showing it.
// Argument: 1 when the picture has an alpha channel (laid onto white), as a
// decoded PNG with transparency has; 0 for an opaque one (a screenshot).
void BM_CapturePicture(benchmark::State& state) {
    const bool alpha = state.range(0) != 0;
    DataFolder folder(1'000);
    sb::platform::FakeHandles fake;
    auto platform = sb::platform::CreateFakePlatform(&fake);
    fake.windows->setForegroundTitle("Image Viewer - photo.png");
    sb::test::FakeDialogs dialogs;
    auto form = std::make_unique<sb::shell::TForm1>(*platform, folder.dir, &dialogs);
    if (!form->InitialiseMainWindow()) {
        state.SkipWithError("start-up failed");
        return;
    }
    // Two different pictures in turn, so that no copy repeats the one before.
    QImage pictures[2];
    for (int p = 0; p < 2; ++p) {
        pictures[p] = QImage(1920, 1080, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < 1080; ++y) {
            auto* line = reinterpret_cast<QRgb*>(pictures[p].scanLine(y));
            for (int x = 0; x < 1920; ++x) line[x] = qRgba(x + p * 40, y, (x ^ y) & 0xFF, alpha ? (x + y) & 0xFF : 0xFF);
        }
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        sb::platform::FakeClipContent content;
        content.image = pictures[n++ % 2];
        fake.clipboard->setContent(content);
        QApplication::processEvents();
    }
    const std::int64_t stored = store::CountRecords(store::HistoryIndexPath(folder.dir)) - 1'000;
    if (stored != n) state.SkipWithError("not every picture was captured");
}

BENCHMARK(BM_CapturePicture)->ArgName("alpha")->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
