#pragma once
// The main window: the composition root of the window's parts. It owns the
// widgets (MainWindowUi), the window's state and one controller per concern,
// binds every command once in the command table, and keeps the handlers
// under the names the form gives them as one-line forwarders, so that those
// names stay greppable. The logic lives in the controllers:
//   browse/clip_list_controller  tree selection, list fill, sort, clicks
//   browse/clip_viewer           showing a clip, magic paste
//   browse/clip_editor           edit mode, saving edits, titles, new clip
//   web/web_tab_controller       the HTML tab
//   shell/tray_controller        capture switch, show and hide
//   shell/capture_view_adapter   what the capture sees of the window
#include "capture/capture_pipeline.h"
#include "shell/main_state.h"
#include "shell/main_window_ui.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"

#include <QMainWindow>

#include <memory>

class QTreeWidgetItem;

namespace sb::platform {
struct Platform;
}
namespace sb::browse {
class ClipEditor;
class ClipListController;
class ClipListModel;
class ClipViewer;
}  // namespace sb::browse
namespace sb::exporting {
class ExportController;
}
namespace sb::web {
class HtmlView;
class WebTabController;
}  // namespace sb::web
namespace sb::organize {
class CategoryController;
class ClipDropController;
class ClipFilterBox;
class SearchController;
class TrashController;
}  // namespace sb::organize
namespace sb::settings {
class OptionController;
}
namespace sb::paste {
class ItemManagerController;
class PasteController;
}  // namespace sb::paste

namespace sb::app {
class CategoryTreeModel;
class ClipSession;
class Dialogs;
}
namespace sb::shell {

using app::Dialogs;

class CaptureViewAdapter;
class CommandTable;
class TrayController;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // CreateMainWindow: the widgets, the tables (empty) and the clipboard
    // watch. Boxes go through `dialogs` (the desktop's own when none is
    // given), every data-folder file through `env` (the POSIX one when none).
    TForm1(platform::Platform& platform, std::filesystem::path dataFolder, Dialogs* dialogs = nullptr,
           store::Env* env = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up sequence; false when a file could not be read and the rest
    // of the sequence was skipped: the user has been told, the clipboard is
    // no longer watched and the program is to end.
    bool InitialiseMainWindow();
    // Saves a pending edit and the window state, empties the clipboard, stops
    // watching it, removes the tray icon and ends the program. Runs once.
    void ExitProgram();
    // The session ends the program (logout, shutdown, a signal): the same
    // exit, but what cannot be saved is told on standard error, since no
    // one is there to close a box.
    void EndSession();
    // The session manager asks for the state before a logout that may
    // still be cancelled: the pending edit and the window state are saved,
    // the program goes on.
    void SaveSessionState();

    MainState& state() { return state_; }
    MainWindowUi& ui() { return ui_; }
    browse::ClipListModel& listModel() { return *listModel_; }
    app::CategoryTreeModel& categoryTree() { return *tree_; }
    app::ClipSession& session() { return *session_; }
    store::ClipBuffer& clipBuffer() { return buffer_; }
    capture::CapturePipeline& capturePipeline() { return *capture_; }
    CommandTable& commands() { return *commands_; }
    Dialogs& dialogs() { return *dialogs_; }
    web::HtmlView& htmlView();

    // --- tree and list --------------------------------------------------------
    void TreeView1Change(QTreeWidgetItem* node);
    void FillClipList();
    QTreeWidgetItem* historyNode() const;
    QTreeWidgetItem* selectedNode() const;
    int nodeImage(const QTreeWidgetItem* node) const;

    // --- viewer and editor ------------------------------------------------------
    void ShowClip();
    void LoadClip(std::int64_t position);
    void SpeedButton28Click();
    bool inEditMode() const;
    void SaveEditedClip();
    void Setastitle1Click();
    void EditTitle1Click();
    void ListView1Edited(int row, const QString& text);
    void NewItem1Click();
    // Stores text given on the command line as a new clip, as a capture
    // would; true when it was stored.
    bool StoreTextAsClip(const std::string& text);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton27Click();

    // --- HTML tab -----------------------------------------------------------------
    void TabControl1Change();
    void ClearHtmlView();
    void SpeedButton32Click();
    void SpeedButton38Click();
    void AutoGrabOn1Click();

    // --- switches, tray and hotkeys ------------------------------------------------
    void SetCaptureSwitch();
    void ShowMainWindow();
    void HideToTray();
    void OnHotkey(int number);

    // --- options and hotkeys ---------------------------------------------------------
    void Option1Click();
    void N21Click();
    settings::OptionController& optionController() { return *options_; }

    // --- categories, trash, search and the filter box ------------------------------------
    organize::CategoryController& categoryController() { return *categories_; }
    organize::SearchController& searchController() { return *search_; }
    organize::ClipDropController& dropController() { return *drops_; }
    organize::ClipFilterBox& filterBox() { return *filter_; }

    // --- paste, merge and the Item Manager ----------------------------------------------
    paste::PasteController& pasteController() { return *paste_; }
    browse::ClipListController& listController() { return *list_; }
    paste::ItemManagerController& itemManager() { return *itemManager_; }
    void FindPasteTarget();
    void QuickPaste1Click();
    void MagicFormPaste(int n);
    void SendPasteKeys();
    std::string CollectSelectedText();
    void SpeedButton23Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControllers();
    void BindCommands();
    // Shows the message after the current handler has finished, so a capture
    // is never held up by a modal box.
    void DeferMessage(const QString& text);
    // The pending edit and the window state, as the exit saves them.
    void SaveBeforeExit();

    platform::Platform& platform_;
    MainWindowUi ui_;
    MainState state_;
    store::DataFolder data_;
    store::ClipBuffer buffer_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    std::unique_ptr<browse::ClipListModel> listModel_;
    app::CategoryTreeModel* tree_ = nullptr;  // a child QObject
    app::ClipSession* session_ = nullptr;     // a child QObject: the view and the clip on show
    std::unique_ptr<browse::ClipViewer> viewer_;
    std::unique_ptr<browse::ClipEditor> editor_;
    browse::ClipListController* list_ = nullptr;  // a child QObject
    std::unique_ptr<web::WebTabController> web_;
    std::unique_ptr<exporting::ExportController> export_;
    TrayController* tray_ = nullptr;                 // a child QObject
    settings::OptionController* options_ = nullptr;  // a child QObject
    CommandTable* commands_ = nullptr;               // a child QObject
    organize::CategoryController* categories_ = nullptr;  // child QObjects
    organize::TrashController* trash_ = nullptr;
    organize::SearchController* search_ = nullptr;
    organize::ClipDropController* drops_ = nullptr;
    organize::ClipFilterBox* filter_ = nullptr;
    paste::PasteController* paste_ = nullptr;  // a child QObject
    std::unique_ptr<paste::ItemManagerController> itemManager_;
    std::unique_ptr<CaptureViewAdapter> captureView_;
    std::unique_ptr<capture::CapturePipeline> capture_;
    bool watching_ = false;
    bool exiting_ = false;
    bool quietExit_ = false;  // errors at exit go to standard error
};

}  // namespace sb::shell
