#pragma once
// What the organising commands of the main window work on: the tree and the
// list, the list's controller (selection, fills), the boxes, the data folder
// and the members of the window's state they change. Handed to each of the
// organising controllers by the main window; none of them sees the window.
#include "app/clip_session.h"
#include "app/switches.h"
#include "store/clip_record.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <QIcon>

#include <functional>
#include <vector>

class QTreeView;
class QTreeWidget;
class QWidget;

namespace sb::browse {
class ClipListController;
class ClipListModel;
}  // namespace sb::browse
namespace sb::platform {
class Hotkeys;
}
namespace sb::app {
class Dialogs;
}

namespace sb::organize {

struct OrganizeContext {
    QWidget* window = nullptr;
    QTreeWidget* tree = nullptr;  // TreeView1
    QTreeView* list = nullptr;    // ListView1
    std::vector<QIcon> treeImages;
    browse::ClipListModel* model = nullptr;
    browse::ClipListController* listController = nullptr;
    app::Dialogs* dialogs = nullptr;
    const store::DataFolder* data = nullptr;
    platform::Hotkeys* hotkeys = nullptr;
    store::CategoryTable* categoryTable = nullptr;
    store::CategoryNameList* categoryNames = nullptr;
    store::ItemHotkeyTable* itemHotkeys = nullptr;
    app::Switches* switches = nullptr;
    // The view on show and the clip on show: read here, changed only
    // through the session's own commands (the list's fills and shows).
    const app::ClipSession* session = nullptr;
    // Empties the HTML view, the editor and the picture view.
    std::function<void()> clearViewer;
};

}  // namespace sb::organize
