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
namespace sb::web {
class HtmlView;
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
    // Shows the clip at ClipPosition of the view (a pending edit is saved first).
    void ShowClip();
    // Reads the record at `position` and puts its content into the viewer.
    void LoadClip(std::int64_t position);
    // Edit/Lock: enters edit mode, or leaves it saving a modified edit.
    void SpeedButton28Click();
    bool inEditMode() const { return !state_.Locked; }
    // Stores the editor's text as new content of the clip being edited.
    void SaveEditedClip();
    // Title from the editor's selection (F2 in the editor).
    void Setastitle1Click();
    // In-place editing of the selected row's title (F2 in the list).
    void EditTitle1Click();
    // The in-place edit of a row's title ended with `text`.
    void ListView1Edited(int row, const QString& text);
    // A new clip holding a placeholder text, shown in edit mode.
    void NewItem1Click();
    // Copies the whole clip on show (button "Copy").
    void SpeedButton2Click();
    // Font dialog for the editor's default font.
    void SpeedButton3Click();
    // Full window view on or off, following SpeedButton27.
    void SpeedButton27Click();
    // --- end of viewer and editor --------------------------------------------

    // --- HTML tab (main_window_web.cpp) ----------------------------------------
    // Shows the clip on show on the active tab of TabControl1.
    void TabControl1Change();
    // Blanks the HTML view and disables the web buttons.
    void ClearHtmlView();
    // Reload and stop of the page on the HTML tab ("Refresh ", "Stop").
    void SpeedButton32Click();
    void SpeedButton38Click();
    // Flips "Auto Grab On" (triggering the checkable action flips it too).
    void AutoGrabOn1Click();
    // The browser of the HTML tab; its web engine starts on first navigation.
    web::HtmlView& htmlView() { return *htmlView_; }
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
    void ConnectViewerCommands();
    void EnterEditMode();
    void LeaveEditMode();
    // Runs a clipboard write of the program's own. While it runs the window
    // counts as the window in front, so the capture sees its caption.
    void WriteOwnClipboard(const std::function<void()>& write);
    // Sets the title of the record at `position` of the view and saves it;
    // false (after telling the user) when the record cannot be written.
    bool SaveTitle(std::int64_t position, const std::string& title);

    std::int64_t editedPosition_ = -1;  // the clip being edited, in
    std::string editedIndexPrefix_;     // the view it was shown from
    bool titleSetWhileEditing_ = false;  // the user gave the edited clip a title
    bool writingOwnClip_ = false;
    // --- end of viewer and editor: private members -----------------------------

    // --- HTML tab: private members ----------------------------------------------
    void ConnectWebCommands();
    // The record the HTML tab shows: the clip being shown or on show, or the
    // clip just captured; nullptr when the view holds no clip.
    const store::ClipRecord* WebClipOnShow() const;

    web::HtmlView* htmlView_ = nullptr;
    // A capture puts its clip into the viewer without showing a list row.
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
