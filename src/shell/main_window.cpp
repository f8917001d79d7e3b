/*
 * The main window: it builds the data access, the clip buffer and the list model, then every
 * controller, then binds each command to its menu items, buttons and global hotkeys, and only then
 * starts watching the clipboard. The controllers share MainState fields, the clip session, the
 * category tree, the data and the buffer by reference, so each one sees the others' changes
 * without copying. Commands run through one CommandTable, which also enables and disables their
 * triggers. Leaving goes through ExitProgram, which saves, clears the clipboard, stops capture,
 * removes the tray icon and quits; most other methods forward to the controller that does the
 * work.
 */
#include "shell/main_window.h"

#include "browse/clip_editor.h"
#include "browse/clip_list_controller.h"
#include "browse/clip_list_model.h"
#include "browse/clip_viewer.h"
#include "export/export_controller.h"
#include "organize/category_controller.h"
#include "organize/clip_drop_controller.h"
#include "organize/clip_filter_box.h"
#include "organize/search_controller.h"
#include "organize/trash_controller.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "paste/item_manager_controller.h"
#include "paste/paste_controller.h"
#include "settings/option_controller.h"
#include "shell/about_box.h"
#include "shell/capture_view_adapter.h"
#include "shell/command_states.h"
#include "shell/command_table.h"
#include "shell/qt_dialogs.h"
#include "shell/tray_controller.h"
#include "shell/window_settings.h"
#include "store/index_paths.h"
#include "web/web_tab_controller.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace sb::shell {

// The initialisers read dataFolder, for the data access and for the buffer file inside the folder,
// before the body moves it into the state. The move must therefore stay in the body. With no env
// given, the default one is used.
TForm1::TForm1(platform::Platform& platform, std::filesystem::path dataFolder, Dialogs* dialogs, store::Env* env,
               QWidget* parent)
    : QMainWindow(parent), platform_(platform), data_(env ? *env : store::DefaultEnv(), dataFolder),
      buffer_(data_.env(), dataFolder / store::kBufferFile), listModel_(std::make_unique<browse::ClipListModel>()) {
    state_.DataFolder = std::move(dataFolder);
    // Every ui_ widget used below exists only after this call.
    ui_.setupUi(this);
    // The program's icon (from the application) also serves the tray.
    if (QApplication::windowIcon().isNull()) setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    listModel_->setKindIcons(ui_.kindImages);
    ui_.ListView1->setModel(listModel_.get());
    // A Dialogs passed in is used as it is and not owned. Without one, the form makes a QtDialogs
    // and owns it.
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;

    // Controllers first: BindCommands dereferences paste_, itemManager_, export_ and the others.
    // Called the other way round, it would reach null pointers.
    CreateControllers();
    BindCommands();

    // Start with an empty clipboard, then watch every change.
    platform_.clipboard->clear();
    // Each snapshot goes to the capture pipeline only while watching_ is set. capture_ already
    // exists here, because CreateControllers has run.
    connect(platform_.clipboard.get(), &platform::Clipboard::snapshotTaken, this,
            [this](const platform::ClipboardSnapshot& clip) {
                if (watching_) capture_->OnClipboardChange(clip);
            });
    // Capture starts here. ExitProgram turns it off again before the tray icon goes.
    watching_ = true;
}

TForm1::~TForm1() = default;

// Order matters: a controller is built only after everything it is handed. The session and tree
// come before the list, the HTML tab before the viewer, the viewer before the editor, and the
// capture pipeline last.
void TForm1::CreateControllers() {
    const std::filesystem::path& df = state_.DataFolder;
    // Shows a warning after the current event has finished, instead of inside it.
    auto deferMessage = [this](const QString& text) { DeferMessage(text); };

    browse::ClipListController::Widgets listWidgets{ui_.TreeView1,       ui_.ListView1,       ui_.StatusPanels[0],
                                                    ui_.StatusPanels[1], ui_.SpeedButton11,   ui_.SpeedButton23,
                                                    ui_.SpeedButton9,    ui_.TabControlPanel, ui_.ToolBar1,
                                                    ui_.TabControl1,     ui_.Edit1,           ui_.treeImages};
    // Hooks in order: show the current clip, warn at once, and warn once the event is done.
    browse::ClipListController::Hooks listHooks{
        [this] { viewer_->ShowClip(); },
        [this](const QString& text) { dialogs_->warn(text); },
        deferMessage,
    };
    // Both are parented to the form and handed by reference to nearly every controller below, so
    // they must exist first.
    session_ = new app::ClipSession(this);
    tree_ = new app::CategoryTreeModel(this);
    list_ = new browse::ClipListController(std::move(listWidgets), std::move(listHooks), *listModel_, *tree_, data_,
                                           state_.Switches, *session_, state_.CategoryNameList, state_.ItemHotkeyTable,
                                           this);

    // Made before the viewer, so that it follows the session first: a new
    // view blanks the HTML view before the viewer empties its text and shows
    // the text panel again (the blanking reads whether that panel is shown).
    web::WebTabController::Widgets webWidgets{ui_.TabControl1,
                                              ui_.WebBrowserHost,
                                              ui_.ViewerStack,
                                              ui_.Panel2,
                                              ui_.Panel6,
                                              ui_.Panel7,
                                              ui_.Edit1,
                                              ui_.SpeedButton29,
                                              ui_.SpeedButton30,
                                              ui_.SpeedButton31,
                                              ui_.SpeedButton32,
                                              ui_.SpeedButton33,
                                              ui_.SpeedButton37,
                                              ui_.SpeedButton38,
                                              ui_.AutoGrabOn1,
                                              ui_.GrabWebPageWithFormatting1,
                                              ui_.OpenWebPageFolder1,
                                              ui_.Emailwebpage1,
                                              ui_.Refrash1,
                                              ui_.Stop1};
    // The HTML tab keeps references to the state's HTML text and page location, so other code
    // reads what it last set.
    web_ = std::make_unique<web::WebTabController>(webWidgets, df, buffer_, *session_, state_.HtmlText,
                                                   state_.PageLocation);
    // The grab gets the extension list, a URL opener through the platform launcher, and a way to
    // warn.
    web_->setGrabServices({&state_.ExtensionList,
                           [this](const std::string& url) { return platform_.launcher->openUrl(url); },
                           [this](const QString& text) { dialogs_->warn(text); }});

    browse::ClipViewer::Widgets viewerWidgets{
        this,           ui_.Memo1,       ui_.Image1,        ui_.ScrollBox1,    ui_.Panel2,       ui_.TabControlPanel,
        ui_.ToolBar1,   ui_.TabControl1, ui_.SpeedButton9,  ui_.SpeedButton23, ui_.SpeedButton1, ui_.Edit1,
        ui_.EditTitle1, ui_.ListView1,   ui_.SpeedButton27, ui_.Panel3,        ui_.Panel5,       ui_.CoolBar1,
        ui_.StatusBar1};
    // The viewer's only hook asks the HTML tab to react as if the tab had changed.
    browse::ClipViewer::Hooks viewerHooks{
        [this] { web_->TabControl1Change(); },
    };
    viewer_ =
        std::make_unique<browse::ClipViewer>(viewerWidgets, std::move(viewerHooks), data_, buffer_,
                                             *platform_.clipboard, state_.Switches, *session_, state_.MagicPasteOn);

    browse::ClipEditor::Widgets editorWidgets{this,          ui_.Memo1,      ui_.SpeedButton28,
                                              ui_.Disable1,  ui_.CaptureOn1, ui_.EditorPopupMenu,
                                              ui_.ListView1, ui_.Image1,     ui_.ScrollBox1};
    // The editor works on the viewer and on the state's Locked flag, so it is built after the
    // viewer.
    editor_ = std::make_unique<browse::ClipEditor>(editorWidgets, *listModel_, *viewer_, *dialogs_, data_, buffer_,
                                                   *platform_.clipboard, state_.Switches, state_.Locked, *session_);

    // The tray controller shares ShownInFront. Its Notify is what the options, paste and capture
    // hooks call to report.
    tray_ = new TrayController({this, ui_.Disable1, ui_.CaptureOn1, ui_.PopupMenu1}, df, *platform_.tray,
                               *platform_.clipboard, state_.Switches, state_.ShownInFront);
    // The option controller gets the platform's hotkeys, autostart and sound, plus ways to notify
    // and to warn. It also writes StartAtLogon in the state.
    options_ = new settings::OptionController({this, ui_.Disable1, ui_.Show1, ui_.MoveDownClip1, ui_.MoveUp1},
                                              {*platform_.hotkeys, *platform_.autostart, *platform_.sound,
                                               [this](const QString& text) { tray_->Notify(text); },
                                               [this](const QString& text) { dialogs_->warn(text); }},
                                              state_.Options, state_.StartAtLogon, data_.env(), df, this);

    export_ = std::make_unique<exporting::ExportController>(
        exporting::ExportController::Widgets{ui_.Memo1, ui_.Image1},
        exporting::ExportController::Services{*dialogs_, *platform_.launcher, data_.env(), state_.Options}, df,
        *session_);
    // When the viewer shows only part of a large text, export asks it for the whole one.
    export_->setWholeText([this] { return viewer_->wholeTextWhenShownInPart(); });

    // One context holds pointers to the widgets, list, dialogs, data, hotkeys, tables, switches
    // and session. All five organize controllers share it.
    organize::OrganizeContext organize{this,
                                       ui_.TreeView1,
                                       ui_.ListView1,
                                       ui_.treeImages,
                                       listModel_.get(),
                                       list_,
                                       dialogs_,
                                       &data_,
                                       platform_.hotkeys.get(),
                                       &state_.CategoryTable,
                                       &state_.CategoryNameList,
                                       &state_.ItemHotkeyTable,
                                       &state_.Switches,
                                       session_,
                                       [this] {
                                           // The HTML view is blanked before the text is cleared,
                                           // the same order the session follows above, since the
                                           // blanking reads whether the text panel is shown.
                                           web_->ClearHtmlView();
                                           viewer_->ClearText();
                                       }};
    categories_ = new organize::CategoryController(organize, this);
    trash_ = new organize::TrashController(organize, this);
    search_ = new organize::SearchController(organize, this);
    drops_ = new organize::ClipDropController(organize, this);
    filter_ = new organize::ClipFilterBox(organize, this);

    // The paste controller loads a clip through the viewer, writes the clipboard through it,
    // stores text as a clip through the editor, and reports through the tray.
    paste_ = new paste::PasteController(
        {this, ui_.TreeView1, ui_.ListView1, ui_.StatusPanels[2]},
        {*platform_.windows, *platform_.keys, *platform_.clock, *platform_.hotkeys, *platform_.clipboard, *dialogs_},
        {[this](std::int64_t position, bool toClipboard) { return viewer_->LoadClip(position, toClipboard); },
         [this](const std::function<void()>& write) { viewer_->WriteOwnClipboard(write); },
         [this](const std::string& text, const char* caption) { return editor_->StoreOwnTextAsClip(text, caption); },
         [this](const QString& text) { tray_->Notify(text); }},
        *listModel_, *tree_, data_, buffer_, *session_, state_.ItemHotkeyTable, this);
    // After the Item Manager changes titles or hotkeys, its hooks refill the clip list and
    // register the item hotkeys again.
    itemManager_ = std::make_unique<paste::ItemManagerController>(
        paste::ItemManagerController::Widgets{this, ui_.ListView1},
        paste::ItemManagerController::Hooks{[this] { FillClipList(); }, [this] { paste_->RegisterItemHotkeys(); }},
        *platform_.hotkeys, *dialogs_, *listModel_, data_, buffer_, *session_, state_.TitleRuleTable,
        state_.ItemHotkeyTable);

    // The adapter links the capture pipeline to the viewer, the list and the window switcher, and
    // reports through the deferred warning and the tray.
    captureView_ = std::make_unique<CaptureViewAdapter>(this, *viewer_, *list_, *platform_.windows, state_.Switches, df,
                                                        *session_, deferMessage,
                                                        [this](const QString& text) { tray_->Notify(text); });
    // The pipeline reads the category, title rule and category name tables through pointers into
    // the state, so later edits to them apply to the next capture.
    capture_ =
        std::make_unique<capture::CapturePipeline>(data_, buffer_, state_.Switches, state_.Options,
                                                   capture::RuleTables{&state_.CategoryTable, &state_.TitleRuleTable,
                                                                       &state_.CategoryNameList},
                                                   *platform_.clipboard, *platform_.sound, *captureView_);
}

// Each bind takes a command id, then its menu actions, its buttons and its global hotkey numbers,
// then a handler. OnHotkey sends hotkey numbers below the first item hotkey here.
void TForm1::BindCommands() {
    commands_ = new CommandTable(this);
    CommandTable& c = *commands_;
    QTextEdit* memo = ui_.Memo1;
    using Id = CommandId;

    c.bind(Id::Exit, {{ui_.Exit1, ui_.Exit2}, {ui_.SpeedButton10}, {}}, [this] { ExitProgram(); });
    // Global hotkey 0 toggles capture.
    c.bind(Id::ToggleCapture, {{ui_.CaptureOn1, ui_.Disable1}, {}, {0}}, [this] { SetCaptureSwitch(); });
    // Both menu items show the same mark, read from the flag after it flips.
    c.bind(Id::ToggleMagicPaste, {{ui_.N16, ui_.N17}, {}, {}}, [this] {
        state_.MagicPasteOn = !state_.MagicPasteOn;
        ui_.N16->setChecked(state_.MagicPasteOn);
        ui_.N17->setChecked(state_.MagicPasteOn);
    });
    c.bind(Id::EmptyClipboard, {{ui_.N22, ui_.N24}, {}, {}}, [this] { platform_.clipboard->clear(); });
    c.bind(Id::ShowWindow, {{ui_.Show1}, {}, {}}, [this] { ShowMainWindow(); });
    // No menu item or button, only global hotkey 1.
    c.bind(Id::ShowOrHide, {{}, {}, {1}}, [this] { tray_->ShowOrHide(); });
    // Each About opens a new box that deletes itself when closed.
    c.bind(Id::About, {{ui_.About1, ui_.About2}, {}, {}}, [this] {
        auto* box = new TAboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->Panel1->show();  // the credits; only the splash goes without them
        box->show();
        box->repaint();
    });

    c.bind(Id::ToggleEditLock, {{}, {ui_.SpeedButton28}, {}}, [this] { SpeedButton28Click(); });
    c.bind(Id::SetAsTitle, {{ui_.Setastitle1}, {}, {}}, [this] { Setastitle1Click(); });
    c.bind(Id::EditTitle, {{ui_.EditTitle1}, {}, {}}, [this] { EditTitle1Click(); });
    c.bind(Id::NewClip, {{ui_.NewItem1, ui_.NewItem2}, {ui_.SpeedButton13}, {}}, [this] { NewItem1Click(); });
    // Undo and Paste act straight on the text widget; the pointer is captured by value.
    c.bind(Id::Undo, {{ui_.Undo1, ui_.Undo2}, {}, {}}, [memo] { memo->undo(); });
    c.bind(Id::CopySelection, {{ui_.Copy2}, {}, {}}, [this] { editor_->CopySelection(); });
    c.bind(Id::Cut, {{ui_.Cut1, ui_.Cut2}, {ui_.SpeedButton4}, {}}, [this] { editor_->CutSelection(); });
    c.bind(Id::Paste, {{ui_.Paste1, ui_.Paste2}, {ui_.SpeedButton21}, {}}, [memo] { memo->paste(); });
    c.bind(Id::CopyWholeClip, {{ui_.Copy1}, {ui_.SpeedButton2}, {}}, [this] { SpeedButton2Click(); });
    // Sizes without bound either way, as the buttons promise.
    c.bind(Id::BiggerFont, {{ui_.BiggerFonts1}, {ui_.SpeedButton7}, {}}, [this] { editor_->StepFontSize(1); });
    c.bind(Id::SmallerFont, {{ui_.SmallerFonts1}, {ui_.SpeedButton8}, {}}, [this] { editor_->StepFontSize(-1); });
    c.bind(Id::ChooseFont, {{ui_.SeleteFonts1}, {ui_.SpeedButton3}, {}}, [this] { SpeedButton3Click(); });
    // The item is checkable: its mark has already flipped when this runs, and the wrap mode
    // follows it.
    c.bind(Id::WordWrap, {{ui_.AutoWordwrapDisplay1}, {}, {}}, [this, memo] {
        memo->setLineWrapMode(ui_.AutoWordwrapDisplay1->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    });
    c.bind(Id::FullWindow, {{}, {ui_.SpeedButton27}, {}}, [this] { SpeedButton27Click(); });

    c.bind(Id::SelectAll, {{ui_.SelectAllItems1}, {}, {}}, [this] { list_->SelectAllItems(); });
    // Previous clip is global hotkey 3 and next clip is hotkey 2.
    c.bind(Id::PreviousItem, {{ui_.MoveUp1}, {ui_.SpeedButton29}, {3}}, [this] { list_->PreviousItem(); });
    c.bind(Id::NextItem, {{ui_.MoveDownClip1}, {ui_.SpeedButton30}, {2}}, [this] { list_->NextItem(); });

    c.bind(Id::Refresh, {{ui_.Refrash1}, {ui_.SpeedButton32}, {}}, [this] { SpeedButton32Click(); });
    c.bind(Id::Stop, {{ui_.Stop1}, {ui_.SpeedButton38}, {}}, [this] { SpeedButton38Click(); });
    // A checkable item: triggering it flips its mark, which the tab change reads.
    c.bind(Id::AutoGrab, {{ui_.AutoGrabOn1}, {}, {}}, {});
    // Categories, trash, search and the rule file upgrade (src/organize).
    c.bind(Id::UpdateOldData, {{ui_.BETA21}, {}, {}}, [this] {
        // Once the upgrade reports success, the command stays disabled for the rest of the run.
        if (categories_->BETA21Click()) commands_->setEnabled(CommandId::UpdateOldData, false);
    });
    c.bind(Id::NewCategory, {{ui_.NewCategory1, ui_.AddNewList1}, {ui_.SpeedButton5}, {}},
           [this] { categories_->AddNewList1Click(); });
    c.bind(Id::DeleteCategory, {{ui_.DeleteCategory1, ui_.DeleteThisList1}, {ui_.SpeedButton12}, {}},
           [this] { categories_->DeleteThisList1Click(); });
    c.bind(Id::CategorySetup, {{ui_.CategorySetup1, ui_.SetTheKeyword1}, {ui_.SpeedButton17}, {}},
           [this] { categories_->SpeedButton17Click(); });
    c.bind(Id::Search, {{ui_.Search1, ui_.Search2}, {ui_.SpeedButton11}, {}}, [this] { search_->SpeedButton11Click(); });
    c.bind(Id::DeleteSelectedClips, {{ui_.DeleteSelectedClips1, ui_.DeleteThieItem1}, {ui_.SpeedButton9}, {}},
           [this] { trash_->SpeedButton9Click(); });
    c.bind(Id::EmptyTrash, {{ui_.EmptyTrash1}, {ui_.SpeedButton20}, {}}, [this] { trash_->SpeedButton20Click(); });
    c.bind(Id::PurgeHistory, {{ui_.PachData1}, {}, {}}, [this] { trash_->PachData1Click(); });
    // Paste, merge and copy, the Item Manager (src/paste).
    paste::PasteController& p = *paste_;
    paste::ItemManagerController& im = *itemManager_;
    c.bind(Id::ItemManager, {{}, {ui_.SpeedButton23}, {}}, [&im] { im.SpeedButton23Click(); });
    c.bind(Id::AutoTitleSetup, {{ui_.N20, ui_.AutoSetupTitle1}, {}, {}}, [&im] { im.AutoSetupTitle1Click(); });
    c.bind(Id::ItemHotkey, {{ui_.RenameTitle1, ui_.Rename1}, {}, {}}, [&im] { im.Rename1Click(); });
    c.bind(Id::MergeToNewClip, {{ui_.ToNewClp1, ui_.tonewclip1}, {}, {}}, [&p] { p.ToNewClp1Click(); });
    c.bind(Id::MergeToFile, {{ui_.ToFile1, ui_.ToFile2}, {}, {}}, [&p] { p.ToFile1Click(); });
    c.bind(Id::CopySelectedClips, {{ui_.CopySelectedClips1, ui_.CopySelectClips1}, {}, {}},
           [&p] { p.CopySelectClips1Click(); });
    c.bind(Id::QuickPaste, {{ui_.QuickPaste1, ui_.QuickPaste2}, {}, {}}, [&p] { p.QuickPaste1Click(); });
    // The eight form pastes use consecutive ids starting at FormPaste1. n is captured by value and
    // passed one higher. For example, n = 2 binds FormPaste1 + 2 to MagicFormPaste(3) on
    // FormPaste1Items[2] and FormPaste2Items[2].
    for (int n = 0; n < 8; ++n)
        c.bind(static_cast<Id>(static_cast<int>(Id::FormPaste1) + n),
               {{ui_.FormPaste1Items[n], ui_.FormPaste2Items[n]}, {}, {}}, [&p, n] { p.MagicFormPaste(n + 1); });
    // The page grab and the page folder commands; the HTML tab and the
    // viewer enable their triggers clip by clip.
    c.bind(Id::GrabWebPage, {{ui_.GrabWebPageWithFormatting1}, {ui_.SpeedButton31}, {}},
           [this] { web_->SpeedButton31Click(); });
    c.bind(Id::OpenPageFolder, {{ui_.OpenWebPageFolder1}, {ui_.SpeedButton33}, {}},
           [this] { web_->SpeedButton33Click(); });
    c.bind(Id::RevisitSource, {{}, {ui_.SpeedButton1}, {}}, [this] { web_->SpeedButton1Click(); });
    c.bind(Id::Options, {{ui_.Option1}, {}, {}}, [this] { Option1Click(); });
    // N21Click below asks before it clears anything.
    c.bind(Id::ClearUserHotkeys, {{ui_.N21}, {}, {}}, [this] { N21Click(); });

    // Export, print, links, documents and the hand-off to Ravelin and the publisher.
    exporting::ExportController& x = *export_;
    // These read the whole text on view: a large one still loading is finished first.
    c.bind(Id::ExportClip, {{ui_.Savethisitemas1, ui_.Export1}, {ui_.SpeedButton6}, {}}, [this, &x] {
        viewer_->FinishLoading();
        x.SpeedButton6Click();
    });
    c.bind(Id::PrintClip, {{ui_.Outputthebuffer1, ui_.Print1}, {ui_.SpeedButton18}, {}}, [this, &x] {
        viewer_->FinishLoading();
        x.SpeedButton18Click();
    });
    c.bind(Id::LaunchAsUrl, {{ui_.Setasweblink1}, {}, {}}, [&x] { x.Setasweblink1Click(); });
    c.bind(Id::LaunchAsEmail, {{ui_.Setasemail1}, {}, {}}, [&x] { x.Setasemail1Click(); });
    c.bind(Id::ReadMe, {{ui_.ReadMeFile1}, {}, {}}, [&x] { x.ReadMeFile1Click(); });
    c.bind(Id::HelpContents, {{ui_.N13}, {}, {}}, [&x] { x.N13Click(); });
    c.bind(Id::VisitWebsite, {{ui_.N14}, {}, {}}, [&x] { x.N14Click(); });
    c.bind(Id::Support, {{ui_.Support1}, {}, {}}, [&x] { x.Support1Click(); });
    c.bind(Id::BackupData, {{ui_.BackupTheDatabase1}, {}, {}}, [&x] { x.BackupTheDatabase1Click(); });
    // Mailing a clip, like export and print, finishes a large load before it reads the text.
    c.bind(Id::MailClip, {{}, {ui_.SpeedButton22}, {}}, [this, &x] {
        viewer_->FinishLoading();
        x.SpeedButton22Click();
    });
    // Offered by the HTML tab, which enables it for HTML clips.
    c.bind(Id::MailWebPage, {{ui_.Emailwebpage1}, {ui_.SpeedButton37}, {}}, [&x] { x.SpeedButton37Click(); });
    // The category publisher sits with the export commands.
    c.bind(Id::CategoryPublisher, {{ui_.OutPutThisCategoryasHtmlFlie1}, {ui_.SpeedButton26}, {}},
           [&x] { x.OutPutThisCategoryasHtmlFlie1Click(); });

    // Each lock change enables or disables every edit command by the table DecideEditCommandStates
    // returns.
    editor_->setLockChanged([this](bool locked) {
        for (const auto& [id, enabled] : DecideEditCommandStates(locked)) commands_->setEnabled(id, enabled);
    });
    // A large text is not edited until it is in the editor whole.
    viewer_->setLoadingChanged(
        [this](bool loading) { commands_->setEnabled(CommandId::ToggleEditLock, !loading); });

    // Signals that are not commands.
    list_->ConnectListView();
    // These controllers connect their own signals and popup menus.
    paste_->Connect();
    drops_->Connect(ui_.ListPopupMenu);
    trash_->Connect(ui_.ListPopupMenu);
    filter_->Connect();
    tray_->Connect();
    // A title edited in the list goes to the editor through ListView1Edited.
    connect(listModel_.get(), &browse::ClipListModel::titleEdited, this, &TForm1::ListView1Edited);
    connect(ui_.TabControl1, &QTabBar::currentChanged, this, [this](int) { TabControl1Change(); });
    // Context menu positions arrive in viewport coordinates; they are mapped to global ones for
    // popup.
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& at) { ui_.EditorPopupMenu->popup(memo->viewport()->mapToGlobal(at)); });
    connect(ui_.ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ui_.ListPopupMenu->popup(ui_.ListView1->viewport()->mapToGlobal(at));
    });
    connect(ui_.TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ui_.TreePopupMenu->popup(ui_.TreeView1->viewport()->mapToGlobal(at));
    });
    // Every platform hotkey, global or item, arrives through OnHotkey.
    connect(platform_.hotkeys.get(), &platform::Hotkeys::pressed, this, &TForm1::OnHotkey);
}

// Saves as an exit would, but with no dialog. The earlier quietExit_ is restored afterwards, so a
// session save does not make a later exit quiet.
void TForm1::SaveSessionState() {
    const bool quiet = quietExit_;
    quietExit_ = true;
    SaveBeforeExit();
    quietExit_ = quiet;
}

// A pending edit is committed first, whatever the options say.
void TForm1::SaveBeforeExit() {
    editor_->CommitPendingEdit();
    // The window state is written only when the option asks for it and the window is not
    // maximised.
    if (state_.Options.SaveWinState && !isMaximized()) {
        const QString error = SaveWindowState({this, ui_.Splitter1, ui_.Panel3, ui_.AutoGrabOn1}, data_.env(),
                                              state_.DataFolder / store::kOptionFile);
        if (error.isEmpty()) return;
        // In a quiet exit, an error goes to the terminal with the program's name; otherwise it is
        // a warning dialog.
        if (quietExit_) {
            std::fputs(("Scrapbinder: " + error.toStdString() + "\n").c_str(), stderr);
        } else {
            dialogs_->warn(error);
        }
    }
}

// Ends like Exit, but save errors go to the terminal instead of a dialog.
void TForm1::EndSession() {
    quietExit_ = true;
    ExitProgram();
}

void TForm1::ExitProgram() {
    // closeEvent calls this too. The flag makes a second call return at once, so nothing is saved
    // or removed twice.
    if (exiting_) return;
    exiting_ = true;
    SaveBeforeExit();
    platform_.clipboard->clear();
    // From here on, no snapshot reaches the capture pipeline.
    watching_ = false;
    platform_.tray->remove();
    QApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, like "Exit".
    ExitProgram();
    event->accept();
}

void TForm1::DeferMessage(const QString& text) {
    // The form is the timer's context: if it is destroyed first, the warning is dropped.
    QTimer::singleShot(0, this, [this, text] { dialogs_->warn(text); });
}

web::HtmlView& TForm1::htmlView() { return web_->htmlView(); }

// --- forwarders under the form's names ------------------------------------------------

void TForm1::TreeView1Change(QTreeWidgetItem* node) { list_->TreeView1Change(node); }
void TForm1::FillClipList() { list_->FillClipList(); }
QTreeWidgetItem* TForm1::historyNode() const { return list_->historyNode(); }
QTreeWidgetItem* TForm1::selectedNode() const { return list_->selectedNode(); }
int TForm1::nodeImage(const QTreeWidgetItem* node) const { return list_->nodeImage(node); }

// The clip showing and loading commands live in the viewer, the editing ones in the editor.
void TForm1::ShowClip() { viewer_->ShowClip(); }
void TForm1::LoadClip(std::int64_t position) { viewer_->LoadClip(position); }
// ToggleEditLock, which calls this, is disabled while a large text is still loading.
void TForm1::SpeedButton28Click() { editor_->ToggleEditMode(); }
bool TForm1::inEditMode() const { return editor_->inEditMode(); }
void TForm1::SaveEditedClip() { editor_->SaveEditedClip(); }
void TForm1::Setastitle1Click() { editor_->SetAsTitle(); }
void TForm1::EditTitle1Click() { editor_->EditTitle(); }
void TForm1::ListView1Edited(int row, const QString& text) { editor_->TitleEdited(row, text); }
void TForm1::NewItem1Click() { editor_->NewEmptyClip(); }
// Returns true only if the history grew. For example, 10 clips before and 11 after gives true; if
// the pipeline stores nothing, the count stays the same and the result is false.
bool TForm1::StoreTextAsClip(const std::string& text) {
    // Stored as a capture stores a copy, but straight from the text: the
    // user's clipboard keeps what it holds. Asked for, so stored also while
    // capture is off.
    const store::ClipIndex history = data_.History();
    const std::int64_t before = history.Count();
    {
        // Both guards end at the closing brace, before the count is read again.
        const ScopedCaptureAllowed allowed(state_.Switches);
        // The caller's answer waits for this; the list's layout need not.
        struct LayoutAfter {
            browse::ClipListController& list;
            // The constructor sets the flag and the destructor clears it, so it is cleared even if
            // StoreText throws.
            explicit LayoutAfter(browse::ClipListController& l) : list(l) { list.setLayoutAfterCapture(true); }
            ~LayoutAfter() { list.setLayoutAfterCapture(false); }
        } layoutAfter(*list_);
        // The source name is what the stored clip records as its origin.
        capture_->StoreText(text, "Scrapbinder command line");
    }
    return history.Count() > before;
}
void TForm1::SpeedButton2Click() { editor_->CopyWholeClip(); }
void TForm1::SpeedButton3Click() { editor_->ChooseFont(); }
void TForm1::SpeedButton27Click() { viewer_->SpeedButton27Click(); }

// The HTML tab's page, refresh, stop and auto-grab work is done by the web controller.
void TForm1::TabControl1Change() { web_->TabControl1Change(); }
void TForm1::ClearHtmlView() { web_->ClearHtmlView(); }
void TForm1::SpeedButton32Click() { web_->Refresh(); }
void TForm1::SpeedButton38Click() { web_->Stop(); }
void TForm1::AutoGrabOn1Click() { web_->ToggleAutoGrab(); }

// The capture switch and the window's shown state belong to the tray controller.
void TForm1::SetCaptureSwitch() { tray_->SetCaptureSwitch(); }
void TForm1::ShowMainWindow() { tray_->ShowMainWindow(); }
void TForm1::HideToTray() { tray_->HideToTray(); }
// Global hotkeys 0-3 and item hotkeys (4 on) run the commands bound to them;
// next/previous clip and the item hotkeys arrive with the paste commands.
void TForm1::OnHotkey(int number) {
    // For example, number 2 runs the command bound to hotkey 2 (next clip), while any number from
    // kFirstItemHotkey up is left to the paste controller.
    if (number >= paste::kFirstItemHotkey) {
        paste_->OnHotkey(number);  // item hotkeys, and Esc during a form paste
    } else {
        commands_->runHotkey(number);
    }
}

void TForm1::Option1Click() { options_->Option1Click(); }
// A table entry counts as armed when its ModifierIndex is 0 or more. For example, indexes 0, -1
// and 2 give 2 armed hotkeys.
void TForm1::N21Click() {
    // Says what it removes before it acts, and afterwards what it did.
    const auto armed = std::count_if(state_.ItemHotkeyTable.begin(), state_.ItemHotkeyTable.end(),
                                     [](const store::ItemHotkey& e) { return e.ModifierIndex >= 0; });
    // With none armed, no question is asked and nothing is written.
    if (armed == 0) {
        dialogs_->warn(QStringLiteral("No clip has an item hotkey: there is nothing to clear."));
        return;
    }
    if (!dialogs_->confirm(QStringLiteral("Clear every item hotkey?\n\n%1 item hotkey(s) will no longer paste "
                                          "their clips; the clips themselves stay.")
                               .arg(armed)))
        return;
    // An empty error means success. The report uses the count taken before clearing.
    const QString error = ClearItemHotkeys(*platform_.hotkeys, state_.ItemHotkeyTable, data_.env(), state_.DataFolder);
    dialogs_->warn(error.isEmpty() ? QStringLiteral("%1 item hotkey(s) cleared.").arg(armed) : error);
    FillClipList();  // empties the "HotKey" column
}

// The paste target search, quick paste, form pastes, paste keys and selected-text collection are
// the paste controller's.
void TForm1::FindPasteTarget() { paste_->FindPasteTarget(); }
void TForm1::QuickPaste1Click() { paste_->QuickPaste1Click(); }
void TForm1::MagicFormPaste(int n) { paste_->MagicFormPaste(n); }
void TForm1::SendPasteKeys() { paste_->SendPasteKeys(); }
std::string TForm1::CollectSelectedText() { return paste_->CollectSelectedText(); }
// The Item Manager button opens the Item Manager controller's dialog.
void TForm1::SpeedButton23Click() { itemManager_->SpeedButton23Click(); }

}  // namespace sb::shell
