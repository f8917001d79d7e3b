#pragma once
// The main window: its widgets, the tables and switches it owns, and the
// handlers that connect them. The handlers of each concern live in their own
// source file (main_window_*.cpp); this header declares them together.
#include "capture/capture_pipeline.h"
#include "capture/capture_view.h"
#include "shell/main_state.h"
#include "shell/main_window_ui.h"
#include "store/clip_buffer.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <set>

class QTreeWidgetItem;

namespace sb::platform {
struct Platform;
}
namespace sb::browse {
class ClipListModel;
}

namespace sb::shell {

class TForm1 : public QMainWindow, public capture::CaptureView {
    Q_OBJECT
public:
    // CreateMainWindow: the widgets, the tables (empty) and the clipboard watch.
    TForm1(platform::Platform& platform, std::filesystem::path dataFolder, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up sequence; false when a file could not be read and the rest
    // of the sequence was skipped (the program keeps running).
    bool InitialiseMainWindow();
    // Saves a pending edit and the window state, empties the clipboard, stops
    // watching it, removes the tray icon and ends the program.
    void ExitProgram();

    // Message boxes go through here, so tests can see them without blocking.
    std::function<void(const QString& text)> showMessage;

    MainState& state() { return state_; }
    MainWindowUi& ui() { return ui_; }
    browse::ClipListModel& listModel() { return *listModel_; }
    store::ClipBuffer& clipBuffer() { return buffer_; }
    capture::CapturePipeline& capturePipeline() { return *capture_; }

    // --- tree and list --------------------------------------------------------
    void TreeView1Change(QTreeWidgetItem* node);
    void FillClipList();
    QTreeWidgetItem* historyNode() const;
    QTreeWidgetItem* selectedNode() const;
    int nodeImage(const QTreeWidgetItem* node) const;
    // Loads "List.dat" into the tree; false (with a message) when it is damaged.
    bool LoadTree();

    // --- viewer and editor (main_window_viewer.cpp, main_window_edit.cpp) ----
    void ShowClip();
    void LoadClip(std::int64_t position);
    void SpeedButton28Click();
    // --- end of viewer and editor --------------------------------------------

    // --- HTML tab (main_window_web.cpp) ----------------------------------------
    void TabControl1Change();
    void ClearHtmlView();
    // --- end of HTML tab ---------------------------------------------------------

    // --- switches and tray ----------------------------------------------------
    void SetCaptureSwitch();
    void ShowMainWindow();
    void HideToTray();
    void OnHotkey(int number);

    // --- capture::CaptureView -------------------------------------------------
    std::string foregroundWindowTitle() const override;
    std::string viewerText() const override;
    void prepareForText() override;
    void showCapturedText(const std::string& plainText, const capture::RichText* rich) override;
    void showSourceUrl(const std::string& url) override;
    std::vector<std::string> categoryCaptions() const override;
    void selectHistoryNode() override;
    void setHtmlPart(std::int32_t offset, std::int32_t length) override;
    void insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength,
                           std::int64_t recordCount) override;
    void showCapturedImage(const QImage& image) override;
    void reportDamagedRules(const std::string& file, const std::vector<std::string>& problems) override;
    void reportStoreFailure(const std::string& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectCommands();
    void ConnectListView();
    void SetupListColumns();
    void LoadTables();
    void RegisterItemHotkeys();
    void RegisterGlobalHotkeys();
    void ApplyMenuLabels();
    void RestoreWindowState();
    void SaveWindowState();
    // Shows the message after the current handler has finished, so a capture
    // is never held up by a modal box.
    void DeferMessage(const QString& text);
    // Records the text now shown in Memo1, so that a repeated copy of it is
    // recognised whatever line ends the editor uses.
    void SetViewerText(const std::string& text);

    // --- viewer and editor: private members ----------------------------------
    // --- end of viewer and editor: private members -----------------------------

    // --- HTML tab: private members ----------------------------------------------
    // --- end of HTML tab: private members ----------------------------------------

    platform::Platform& platform_;
    MainWindowUi ui_;
    MainState state_;
    store::ClipBuffer buffer_;
    std::unique_ptr<browse::ClipListModel> listModel_;
    std::unique_ptr<capture::CapturePipeline> capture_;
    std::string viewerSourceText_;
    std::set<std::string> reportedRuleFiles_;
    bool watching_ = false;
    bool exiting_ = false;
};

}  // namespace sb::shell
