#pragma once
// The real main window on a temporary data folder and the fake desktop, with
// its boxes answered by scripted dialogs: messages are recorded, not shown.
// Window tests either use it directly or hold one in their fixture.
#include "platform/fake/fake_platform.h"
#include "shell/main_window.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "support/fake_dialogs.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sb::test {

class MainWindowHarness {
public:
    // An empty data folder (plain tree, empty rule files); tests may change
    // it before start().
    MainWindowHarness() {
        folder.makeDataFolder();
        platform = platform::CreateFakePlatform(&fake);
        fake.windows->setForegroundTitle("Editor - notes.txt");
        dialogs.onWarn = [this](const QString& text) {
            if (onMessage) onMessage(text);
        };
    }

    // Creates the window and runs its start-up; deferred messages are
    // delivered before it returns.
    bool start() {
        form = std::make_unique<shell::TForm1>(*platform, folder.path(), &dialogs, env);
        form->capturePipeline().dateText = [] { return std::string("1/2/2024  10:11:12"); };
        const bool ok = form->InitialiseMainWindow();
        flush();
        return ok;
    }

    // The program ends and starts again on the same folder and desktop.
    bool restart() {
        form.reset();
        return start();
    }

    // Shows the window at a given size and waits until it is on screen, for
    // tests that click at positions.
    bool show(int width = 900, int height = 600) {
        form->resize(width, height);
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Messages are shown after the handler that raised them has returned.
    void flush() { QCoreApplication::processEvents(); }

    void copy(platform::FakeClipContent content) {
        fake.clipboard->setContent(std::move(content));
        flush();
    }
    void copyText(std::string text) { copy(platform::FakeClipContent::Text(std::move(text))); }

    std::vector<store::ClipRecord> records(const std::filesystem::path& index) const {
        return store::ReadAllRecords(index).value_or(std::vector<store::ClipRecord>{});
    }
    std::vector<store::ClipRecord> history() const { return records(store::HistoryIndexPath(folder.path())); }

    bool exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    TempFolder folder;
    platform::FakeHandles fake;
    std::unique_ptr<platform::Platform> platform;  // outlives the window
    std::unique_ptr<shell::TForm1> form;
    store::Env* env = nullptr;  // the data folder's file operations; null: the POSIX one
    std::vector<std::string> messages;
    FakeDialogs dialogs{&messages};  // boxes are recorded in `messages`, never shown
    // Also told of every message, for tests that keep their own list.
    std::function<void(const QString&)> onMessage;
};

}  // namespace sb::test
