// Cost of capturing one text clip through the real main window: the
// clipboard notice, the repeated-content check, the viewer, the buffer, the
// title rule, 50 filing rules that all have to be tried, the history index
// and the new row on top of a list that already shows the whole history.
// Run with histories of 1,000 and 100,000 clips; the cost should not grow
// with the history.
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

constexpr int kCategories = 50;

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A data folder whose history holds `clips` short text clips,
// with 50 categories whose rules never match and one title rule.
struct DataFolder {
    fs::path dir;

    explicit DataFolder(std::int64_t clips) {
        std::string pattern = (fs::temp_directory_path() / "sbbench-capture-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "Image" / "Trush");

        std::string index;
        std::string buffer;
        index.reserve(static_cast<std::size_t>(clips) * store::kClipRecordSize);
        buffer.reserve(static_cast<std::size_t>(clips) * 10);
        for (std::int64_t i = 0; i < clips; ++i) {
            const std::string text = "old clip " + std::to_string(i);
            store::ClipRecord r;
            r.Kind = store::ckText;
            r.ContentOffset = static_cast<std::int32_t>(buffer.size());
            buffer += store::MakeContentBlock(text);
            r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
            r.Title = text + "..";
            r.DateText = "1/2/2024  10:11:12";
            r.SourceWindow = "Editor - notes.txt";
            r.CategoryIndex = store::ciUnfiledText;
            const store::RecordBytes bytes = r.Encode();
            index.append(bytes.data(), bytes.size());
        }
        store::ReplaceFileAtomically(dir / store::kHistoryIndexFile, index);
        store::ReplaceFileAtomically(dir / store::kBufferFile, buffer);

        std::string tree = "Clip History\r\n";
        std::vector<std::string> names;
        std::vector<std::string> keywords;
        for (int k = 0; k < kCategories; ++k) {
            const std::string name = "Category" + std::to_string(k);
            tree += "\t" + name + "\r\n";
            names.push_back(name);
            // Contains a word no clip holds, in the text, the window or the
            // address, joined with a second condition that is never reached.
            const std::string looksAt = std::to_string(k % 3);
            for (const std::string& line :
                 {std::string("0"), "never-" + std::to_string(k), std::string("0"), std::string("0"),
                  std::string("other"), looksAt, looksAt})
                keywords.push_back(line);
        }
        store::ReplaceFileAtomically(dir / store::kTreeFile, tree + "Trash\r\nSearch Results\r\n");
        store::ReplaceFileAtomically(dir / store::kCategoryNameFile, Lines(names));
        store::ReplaceFileAtomically(dir / store::kKeywordFile, Lines(keywords));
        store::ReplaceFileAtomically(dir / store::kTitleSetupFile, Lines({"no such title..", "-1", "X"}));
        store::ReplaceFileAtomically(dir / store::kExtensionFile, Lines({".gif", ".png"}));
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Arguments: clips already in the history; 1 when the main window is shown.
void BM_CaptureTextClip(benchmark::State& state) {
    const std::int64_t clips = state.range(0);
    const bool shown = state.range(1) != 0;
    DataFolder folder(clips);
    sb::platform::FakeHandles fake;
    auto platform = sb::platform::CreateFakePlatform(&fake);
    fake.windows->setForegroundTitle("Editor - notes.txt");
    auto form = std::make_unique<sb::shell::TForm1>(*platform, folder.dir);
    form->showMessage = [](const QString&) {};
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

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
