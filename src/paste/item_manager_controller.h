#pragma once
// Opening the Item Manager on the one selected clip and applying what it
// gives back: the clip's title and item hotkey ("Hotkey.dat", the
// registrations), or a new title rule ("TitleSetup.dat").
#include "app/clip_session.h"
#include "app/tree_place.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <functional>
#include <optional>

class QTreeView;
class QWidget;

namespace sb::platform {
class Hotkeys;
}
namespace sb::browse {
class ClipListModel;
}
namespace sb::app {
class Dialogs;
}

namespace sb::paste {

class TForm5;

class ItemManagerController {
public:
    struct Widgets {
        QWidget* window = nullptr;
        QTreeView* ListView1 = nullptr;
    };
    struct Hooks {
        std::function<void()> fillClipList;
        std::function<void()> registerItemHotkeys;
    };

    ItemManagerController(Widgets widgets, Hooks hooks, platform::Hotkeys& hotkeys, app::Dialogs& dialogs,
                          browse::ClipListModel& model, const store::DataFolder& data, store::ClipBuffer& buffer,
                          app::ClipSession& session,
                          store::TitleRuleTable& titleRules, store::ItemHotkeyTable& itemHotkeys);

    void SpeedButton23Click();
    void AutoSetupTitle1Click() {
        ItemManagerPage = 0;
        SpeedButton23Click();
    }
    void Rename1Click() {
        ItemManagerPage = 1;
        SpeedButton23Click();
    }

    // How the dialog is run (its exec() unless a test drives it).
    std::function<int(TForm5&)> exec;
    int ItemManagerPage = 0;

private:
    Widgets ui_;
    Hooks hooks_;
    platform::Hotkeys& hotkeys_;
    app::Dialogs& dialogs_;
    browse::ClipListModel& model_;
    const store::DataFolder& data_;
    store::ClipBuffer& buffer_;
    app::ClipSession& session_;
    store::TitleRuleTable& titleRules_;
    store::ItemHotkeyTable& itemHotkeys_;
};

}  // namespace sb::paste
