#pragma once
// The category tree's selection and the clip list: which view is on show,
// loading the tree, filling and sorting the list, turning clicks and keys
// into shows, and the row of a just-captured clip.
#include "app/category_tree_model.h"
#include "app/switches.h"
#include "app/tree_place.h"
#include "app/clip_session.h"
#include "app/view_state.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QTabBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace sb::browse {

class ClipListModel;

class ClipListController : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QTreeWidget* TreeView1 = nullptr;
        QTreeView* ListView1 = nullptr;
        QLabel* CategoryPanel = nullptr;       // status panel 0
        QLabel* NumberPanel = nullptr;         // status panel 1
        QToolButton* SpeedButton11 = nullptr;  // Search
        QToolButton* SpeedButton23 = nullptr;  // Item Manager
        QToolButton* SpeedButton9 = nullptr;   // Delete Selected Clips
        QWidget* TabControlPanel = nullptr;
        QWidget* ToolBar1 = nullptr;
        QTabBar* TabControl1 = nullptr;
        QLineEdit* Edit1 = nullptr;  // source URL box
        std::vector<QIcon> treeImages;
    };
    struct Hooks {
        std::function<void()> showClip;                    // shows the clip at ClipPosition
        std::function<void(const QString&)> message;       // shown at once
        std::function<void(const QString&)> deferMessage;  // shown after the handler returns
    };

    // The tree widget shows `tree` and follows its changes.
    ClipListController(Widgets widgets, Hooks hooks, ClipListModel& model, app::CategoryTreeModel& tree,
                       const store::DataFolder& data, app::Switches& switches, app::ClipSession& session,
                       store::CategoryNameList& categoryNames, store::ItemHotkeyTable& itemHotkeys, QObject* parent);

    // Connects the list's clicks, keys and header, and the step and select-all
    // commands' handlers below.
    void ConnectListView();

    void TreeView1Change(QTreeWidgetItem* node);
    void FillClipList();
    // Loads "List.dat" into the tree (the history selected, the list not
    // filled); false with a message when it cannot be read.
    bool LoadTree(const QString& historyCaption);
    void SetupListColumns();

    app::CategoryTreeModel& tree() const { return tree_; }
    // The tree widget's node of a model node and back: the widget holds the
    // model's nodes in the model's order.
    QTreeWidgetItem* itemOf(app::CategoryTreeModel::NodeId node) const;
    std::optional<app::CategoryTreeModel::NodeId> nodeOfItem(const QTreeWidgetItem* item) const;
    // The model's place of a widget node, and the widget node at a place.
    std::optional<app::TreePlace> placeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* nodeAt(app::TreePlace place) const;
    QTreeWidgetItem* nodeOf(app::TreeNodeKind kind) const;

    QTreeWidgetItem* historyNode() const;
    QTreeWidgetItem* selectedNode() const;
    int nodeImage(const QTreeWidgetItem* node) const;
    // Captions of the categories (children of the history node), in order.
    std::vector<std::string> categoryCaptions() const;
    // With `keepClipOnShow` the viewer keeps what it shows (a capture's text).
    void selectHistoryNode(bool keepClipOnShow = false);
    // The new clip's row at the top of the list, selected alone.
    void insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength, std::int64_t recordCount);
    // While on, a shown list lays out for the captured row after the event
    // that stored it, not within it (a command line's --add answers first).
    void setLayoutAfterCapture(bool on) { layoutAfterCapture_ = on; }

    // Commands of the list.
    void ShowSelectedClip();  // the click action: shows the one selected row
    void SelectAllItems();
    void PreviousItem();
    void NextItem();

private:
    // What a change of the list's selection does (shows the one selected clip when asked to).
    void SelectionChanged();
    // The widget follows the model.
    void ShowTree();
    void ShowInsertedCategory(int k);
    void ShowRenamedCategory(int k);
    void ShowRemovedCategory(int k);
    void SetNodeImage(QTreeWidgetItem* item, app::TreeNodeKind kind) const;

    void SortByColumn(int column);
    void Step(int key);

    Widgets ui_;
    Hooks hooks_;
    ClipListModel& model_;
    app::CategoryTreeModel& tree_;
    const store::DataFolder& data_;
    app::Switches& switches_;
    app::ClipSession& session_;
    bool keepClipOnShow_ = false;  // the history is being selected for a capture
    store::CategoryNameList& categoryNames_;
    store::ItemHotkeyTable& itemHotkeys_;
    bool layoutAfterCapture_ = false;
};

}  // namespace sb::browse
