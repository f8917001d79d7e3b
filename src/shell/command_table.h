#pragma once
// Every command of the main window bound once to all its triggers: main
// menu items, pop-up items, tool buttons and global hotkey numbers. A
// feature adds a row (an id, its triggers and what it runs) instead of a
// connect per trigger; enabled states come from DecideCommandStates
// (command_states.h) and reach every trigger at once.
#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QAbstractButton;

namespace sb::shell {

enum class CommandId {
    // The program and its switches.
    Exit,
    ToggleCapture,
    ToggleMagicPaste,
    EmptyClipboard,
    ShowWindow,
    ShowOrHide,
    About,
    // The viewer and editor.
    ToggleEditLock,
    SetAsTitle,
    EditTitle,
    NewClip,
    Undo,
    CopyWholeClip,
    CopySelection,
    Cut,
    Paste,
    ChooseFont,
    BiggerFont,
    SmallerFont,
    WordWrap,
    FullWindow,
    // Export, print, links and the hand-off to Ravelin.
    ExportClip,
    PrintClip,
    LaunchAsUrl,
    LaunchAsEmail,
    ReadMe,
    HelpContents,
    VisitWebsite,
    Support,
    BackupData,
    MailClip,
    MailWebPage,
    CategoryPublisher,
    // The list.
    SelectAll,
    PreviousItem,
    NextItem,
    // Categories and search.
    NewCategory,
    DeleteCategory,
    CategorySetup,
    Search,
    // Delete, trash and purge.
    DeleteSelectedClips,
    EmptyTrash,
    PurgeHistory,
    // The Item Manager.
    ItemManager,
    AutoTitleSetup,
    ItemHotkey,
    // Merge and copy of selected clips.
    MergeToNewClip,
    MergeToFile,
    CopySelectedClips,
    // Quick paste and magic form paste of 1 to 8 clips (kept in order).
    QuickPaste,
    FormPaste1,
    FormPaste2,
    FormPaste3,
    FormPaste4,
    FormPaste5,
    FormPaste6,
    FormPaste7,
    FormPaste8,
    // The HTML tab.
    Refresh,
    Stop,
    AutoGrab,
    GrabWebPage,
    OpenPageFolder,
    RevisitSource,
    // Data.
    UpdateOldData,
    // Settings.
    Options,
    ClearUserHotkeys,
};

struct Triggers {
    std::vector<QAction*> actions;          // menu and pop-up items
    std::vector<QAbstractButton*> buttons;  // tool buttons
    std::vector<int> hotkeys;               // global hotkey numbers
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Binds the command to its triggers; `run` may be empty for an action
    // that only carries a mark the program reads (a self-checking item).
    void bind(CommandId id, Triggers triggers, std::function<void()> run);
    // Runs the command as its triggers would; false when it is disabled or unbound.
    bool run(CommandId id);
    // Runs the command bound to a global hotkey number; false when none is.
    bool runHotkey(int number);
    // Enables or disables every trigger of the command.
    void setEnabled(CommandId id, bool enabled);
    // Disables every trigger and keeps them disabled when another part
    // enables one (a button that follows the clip on show), until
    // setEnabled(id, true).
    void holdDisabled(CommandId id);
    bool isEnabled(CommandId id) const;
    const Triggers* triggers(CommandId id) const;

private:
    struct Entry {
        Triggers triggers;
        std::function<void()> run;
        bool enabled = true;
        bool held = false;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isHeld(QObject* trigger) const;

    std::map<CommandId, Entry> entries_;
    std::map<int, CommandId> hotkeys_;
    std::map<QObject*, CommandId> triggerOwners_;
};

}  // namespace sb::shell
