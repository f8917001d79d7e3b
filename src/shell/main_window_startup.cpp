// Start-up of the main window: the steps that load the data folder into the
// window, in their order, each handed to the part that owns it.
#include "shell/main_window.h"

#include "browse/clip_list_controller.h"
#include "organize/category_commands.h"
#include "paste/paste_controller.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "settings/option_controller.h"
#include "shell/command_states.h"
#include "shell/command_table.h"
#include "shell/data_folder_setup.h"
#include "app/dialogs.h"
#include "shell/tray_controller.h"
#include "shell/unbuilt_commands.h"
#include "shell/window_settings.h"
#include "store/category_tree.h"
#include "store/index_paths.h"
#include "store/ini_file.h"
#include "store/line_list.h"

#include <QToolButton>

#include <unistd.h>

namespace sb::shell {
namespace {

QString FileText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

bool TForm1::InitialiseMainWindow() {
    Dialogs& dialogs = *dialogs_;
    // Without the step that failed the program would run half set up:
    // hidden, without its tray icon and hotkeys, yet capturing and holding
    // the folder's instance lock. Nothing more is captured, and the caller
    // ends the program after the message (which releases the lock).
    auto fail = [this, &dialogs](const QString& text) {
        watching_ = false;
        dialogs.warn(text + QStringLiteral("\n\nScrapbinder cannot start and ends now."));
        return false;
    };
    // 1. Initial values and the buttons that wait for a clip.
    state_.Switches = {};
    state_.MagicPasteOn = true;
    state_.Locked = true;
    for (QToolButton* b : {ui_.SpeedButton1, ui_.SpeedButton23, ui_.SpeedButton31, ui_.SpeedButton32,
                           ui_.SpeedButton33, ui_.SpeedButton37})
        b->setEnabled(false);

    // 2. The data folder is the working folder.
    const auto& df = state_.DataFolder;
    session_->Reset(store::IndexPrefixFor(df, store::ViewRole::History));
    if (::chdir(df.c_str()) != 0) return fail(QStringLiteral("Cannot open the data folder \"%1\".").arg(FileText(df)));
    // Missing rule files and folders get their defaults; nothing is replaced.
    if (const SetupResult setup = CreateMissingDataFiles(data_); !setup.status)
        return fail(QString::fromStdString(setup.status.message()));

    // 3. Item hotkeys.
    store::Status hotkeyStatus, hotkeysDamaged;
    state_.ItemHotkeyTable = data_.LoadHotkeys(&hotkeyStatus, &hotkeysDamaged);
    if (!hotkeyStatus) return fail(QString::fromStdString(hotkeyStatus.message()));
    if (!hotkeysDamaged) DeferMessage(QString::fromStdString(hotkeysDamaged.message()));
    // 4. A lost history starts again from nothing.
    if (store::Status s = StartNewHistoryIfLost(data_); !s) return fail(QString::fromStdString(s.message()));
    // A category command a crash cut short is finished or undone before the
    // tree is read, so that every category's clips are shown.
    if (const organize::RepairResult repair = organize::RepairCategoryFiles(data_); !repair.status)
        DeferMessage(QString::fromStdString(repair.status.message()));
    // 5. An older tree file gains "Search Results". A damaged one is left
    // exactly as it is: step 6 reports it and works with a plain tree.
    const auto treeFile = data_.File(store::kTreeFile);
    const auto treeLines = data_.LoadList(store::kTreeFile);
    const bool treeReadable = treeLines && store::ParseTreeLines(*treeLines).error.empty();
    if (!treeLines || (treeReadable && !store::CompleteTreeFile(data_.env(), treeFile).status))
        return fail(QStringLiteral("Cannot open \"%1\".").arg(FileText(treeFile)));
    // 6. The tree, with the history selected (the list is filled at step 9).
    if (!list_->LoadTree(QString::fromLatin1(kHistoryCaption)))
        return fail(QStringLiteral("The category tree cannot be read."));
    // 7. Category names.
    store::Status damaged;  // a rule file far too large: told, defaults used
    const auto names = data_.LoadList(store::kCategoryNameFile, &damaged);
    if (!damaged) DeferMessage(QString::fromStdString(damaged.message()));
    if (!names) return fail(QStringLiteral("Cannot open \"%1\".").arg(FileText(data_.File(store::kCategoryNameFile))));
    state_.CategoryNameList = *names;
    // 8. and 9. The list's columns, then the history.
    list_->SetupListColumns();
    list_->FillClipList();
    // 10. The buffer's end.
    buffer_.Open();
    // 11. Rule tables.
    for (auto [name, table] : {std::pair{store::kKeywordFile, &state_.CategoryTable},
                               std::pair{store::kTitleSetupFile, &state_.TitleRuleTable},
                               std::pair{store::kExtensionFile, &state_.ExtensionList}}) {
        damaged = {};
        const auto lines = data_.LoadList(name, &damaged);
        if (!damaged) DeferMessage(QString::fromStdString(damaged.message()));
        if (!lines) return fail(QStringLiteral("Cannot open \"%1\".").arg(FileText(data_.File(name))));
        *table = *lines;
    }
    // 12. Item hotkeys on the keyboard.
    paste_->RegisterItemHotkeys();
    // 13. The caption the capture recognises as this window.
    setWindowTitle(QString::fromLatin1(capture::kMainCaption));
    // 14. The tray icon, also when no notification area is there yet: it
    // is docked when one appears (the window is shown at the end).
    platform_.tray->add(windowIcon(), QStringLiteral("Scrapbinder"));
    // 15. Start at log-on.
    options_->ReadStartAtLogon();
    // 16. The commands' states (data already in the current form needs no upgrade).
    CommandSnapshot snapshot;
    snapshot.viewerLocked = state_.Locked;
    snapshot.dataInCurrentForm =
        store::CategoryTableMatches(state_.CategoryTable, list_->categoryCaptions().size());
    for (const auto& [id, enabled] : DecideCommandStates(snapshot)) commands_->setEnabled(id, enabled);
    // The viewer enables some of these buttons as it shows a clip: hold them.
    for (const UnbuiltCommand& u : UnbuiltCommands())
        if (!u.triggersFollowClip) commands_->holdDisabled(u.id);
    // 17. Options and the tray captions.
    store::Env& env = data_.env();
    const bool firstStart = !env.FileExists(env.ResolveCaseInsensitive(df, store::kOptionFile));
    const store::IniFile optionFile = data_.Options();
    if (!optionFile.damaged()) DeferMessage(QString::fromStdString(optionFile.damaged().message()));
    state_.Options = settings::LoadOptions(optionFile);
    platform_.clipboard->setSizeLimit(static_cast<std::uint64_t>(state_.Options.MaxClipMB) << 20);
    options_->ApplyMenuLabels();
    // 18. Global hotkeys; combinations another program holds are told.
    options_->RegisterGlobalHotkeys();
    // The defaults take Ctrl+Q and Ctrl+P from every other program: say so
    // once, on the first start.
    if (firstStart) options_->TellAboutTakenHotkeys();
    if (firstStart && !platform_.desktopNotice.empty())
        platform_.tray->showMessage(QStringLiteral("Scrapbinder"), QString::fromStdString(platform_.desktopNotice));
    // 19. Window state.
    if (state_.Options.SaveWinState)
        RestoreWindowState({this, ui_.Splitter1, ui_.Panel3, ui_.AutoGrabOn1}, env, df / store::kOptionFile);
    // Without an icon in a tray the program would be unreachable: the
    // window is shown, where the saved state puts it.
    if (!platform_.tray->iconShown()) tray_->ShowMainWindow();
    return true;
}

}  // namespace sb::shell
