#pragma once
// Putting clips into other programs: the paste target, Quick Paste, Magic
// Form Paste, the item hotkeys, and the merge and copy commands of the
// selected clips. The keystroke sequences run as PasteRunner actions on the
// main thread, so the window keeps answering during a form paste.
#include "app/category_tree_model.h"
#include "app/clip_session.h"
#include "paste/collect_text.h"
#include "paste/item_hotkey_entries.h"
#include "paste/paste_actions.h"
#include "paste/paste_keys.h"
#include "paste/paste_sequence.h"
#include "paste/paste_target.h"
#include "platform/desktop.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace sb::platform {
class Clipboard;
class KeySender;
}  // namespace sb::platform
namespace sb::browse {
class ClipListModel;
}
namespace sb::app {
class Dialogs;
}

namespace sb::paste {

// While a form paste runs, Esc anywhere cancels it: a hotkey of this number
// is held for that long.
inline constexpr int kCancelPasteHotkey = 1000;

class PasteController : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window = nullptr;
        QTreeWidget* TreeView1 = nullptr;
        QTreeView* ListView1 = nullptr;
        QLabel* TargetPanel = nullptr;  // status panel 2
    };
    struct Services {
        platform::WindowSystem& windows;
        platform::KeySender& keys;
        platform::Clock& clock;
        platform::Hotkeys& hotkeys;
        platform::Clipboard& clipboard;
        app::Dialogs& dialogs;
    };
    struct Hooks {
        // LoadClip: shows the clip of the view; puts it on the clipboard with
        // magic paste on or when asked. False when it cannot be read.
        std::function<bool(std::int64_t position, bool toClipboard)> loadClip;
        std::function<void(const std::function<void()>&)> writeOwnClipboard;
        // Puts the text on the clipboard as a copy from a window of that caption, so it becomes a clip.
        std::function<bool(const std::string&, const char*)> storeOwnTextAsClip;
        std::function<void(const QString&)> notify;  // never a box: the tray's balloon
    };

    PasteController(Widgets widgets, Services services, Hooks hooks, browse::ClipListModel& model,
                    const app::CategoryTreeModel& tree, const store::DataFolder& data, store::ClipBuffer& buffer, app::ClipSession& session,
                    store::ItemHotkeyTable& itemHotkeys, QObject* parent);
    ~PasteController() override;

    // Follows the desktop's active window and the application's activation
    // (FindPasteTarget), and stops a form paste when the list changes.
    void Connect();

    void FindPasteTarget();
    void QuickPaste1Click();
    void MagicFormPaste(int n);
    void SendPasteKeys();
    // The selected clips' text; every selected item is deselected.
    std::string CollectSelectedText();
    void ToNewClp1Click();
    void ToFile1Click();
    void CopySelectClips1Click();

    // Item hotkeys (4 on) and the cancel key of a form paste. An item
    // hotkey puts its own clip on the clipboard, whatever the Magic Paste
    // switch says, and pastes it into the window in front.
    void OnHotkey(int number);
    // Registers every entry (0 to 108) with a modifier as number i + 4. A combination
    // that another program (or another hotkey of this one) holds is told
    // once per session, without a box.
    void RegisterItemHotkeys();
    // Stops a paste in progress.
    void Cancel();

    platform::WindowId pasteTarget() const { return target_; }
    PasteRunner& runner() { return *runner_; }
    const PasteKeyTable& pasteKeys() const { return keyTable_; }

private:
    PasteServices services() const { return {services_.windows, services_.keys, services_.clock, keyTable_}; }
    void ReloadPasteKeys();
    std::vector<int> selectedRows() const;
    void SelectOnly(int row);
    void ClearSelection();
    bool SelectTreeNode(std::uint32_t index, std::uint32_t level);
    void Run(std::vector<PasteAction> actions, std::function<void()> after = {});
    void ShowFailure(const QString& text);
    bool IsOwnWindow(platform::WindowId window, const std::string& title) const;
    void FollowActiveWindow(platform::WindowId window);
    // A form paste stops when a row arrives or goes: the clips after it
    // would be one off.
    void StopFormPasteOnRowChange();

    Widgets ui_;
    Services services_;
    Hooks hooks_;
    browse::ClipListModel& model_;
    const app::CategoryTreeModel& tree_;
    const store::DataFolder& data_;
    store::ClipBuffer& buffer_;
    app::ClipSession& session_;
    store::ItemHotkeyTable& itemHotkeys_;
    PasteKeyTable keyTable_ = DefaultPasteKeys();
    PasteRunner* runner_ = nullptr;
    platform::WindowId target_ = platform::kNoWindow;
    PasteTargetTracker tracker_;
    bool formPaste_ = false;                   // the running sequence is a form paste
    std::set<std::pair<int, int>> toldTaken_;  // combinations already told about
};

}  // namespace sb::paste
