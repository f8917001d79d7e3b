#pragma once
// The category tree ("List.dat") as the window's one model of it: the nodes
// in pre-order, what each node is, and the one encoding of a node's place
// that the item hotkeys store and the drop rules compare. The tree widget
// only shows this model (see browse/clip_list_controller.h); the category
// commands change it through the organising store functions, whose write
// orders keep the files consistent after a crash.
#include "app/tree_place.h"
#include "organize/category_commands.h"
#include "store/category_tree.h"
#include "store/data_folder.h"
#include "store/rule_tables.h"
#include "store/status.h"

#include <QObject>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sb::app {

enum class TreeNodeKind {
    History,        // the first node of the tree
    Category,       // a node directly under the history
    Trash,          // the second top-level node
    SearchResults,  // the third top-level node
    Other,          // anything else a hand-edited file holds
};

class CategoryTreeModel : public QObject {
    Q_OBJECT
public:
    // A node: its position in pre-order, counting from 0.
    using NodeId = std::size_t;

    explicit CategoryTreeModel(QObject* parent = nullptr);

    // Takes a parsed tree whole (start-up, a damaged file's plain tree).
    void reset(std::vector<store::TreeLine> nodes);

    const std::vector<store::TreeLine>& nodes() const { return nodes_; }
    std::size_t size() const { return nodes_.size(); }
    TreeNodeKind kindOf(NodeId node) const;
    std::string captionOf(NodeId node) const;

    // The one encoding of a tree position: level 0 with the position among
    // the top-level nodes (history, trash, search results), or level 1 with
    // the position among the history's categories. Nodes deeper down, or
    // under another top-level node, have none.
    std::optional<TreePlace> placeOf(NodeId node) const;
    std::optional<NodeId> nodeAt(TreePlace place) const;
    TreeNodeKind kindAt(TreePlace place) const;

    // The history, the trash and the search results, wherever the file has them.
    std::optional<NodeId> nodeOf(TreeNodeKind kind) const;
    std::optional<TreePlace> placeOfKind(TreeNodeKind kind) const;

    std::string historyCaption() const;
    // The categories' captions, in tree order (a category being set up
    // that is not stored yet included).
    std::vector<std::string> categories() const;
    std::size_t categoryCount() const { return categories().size(); }
    // Captions of the top-level nodes after the history.
    std::vector<std::string> otherTopLevel() const;

    // What the category commands work on: the stored categories with the
    // rule tables handed in (a category being set up left out).
    organize::CategorySet categorySet(const store::CategoryNameList& names, const store::CategoryTable& table) const;

    // New Category: a category shown at the end under `caption` while its
    // dialog is open, stored by AddCategory or dropped by DropNewCategory.
    // Returns its category index.
    std::size_t BeginNewCategory(const std::string& caption);
    std::optional<std::size_t> newCategory() const { return pending_; }
    void DropNewCategory();
    // Stores the category begun with BeginNewCategory (the set from
    // categorySet); on failure nothing changes and it is still pending.
    store::Status AddCategory(const store::DataFolder& data, organize::CategorySet& set, const std::string& name,
                              const store::LineList& rule);
    store::Status RenameCategory(const store::DataFolder& data, organize::CategorySet& set, std::size_t k,
                                 const std::string& newName, const store::LineList& rule);
    // Deletes category k; the node goes whenever the files changed at all
    // (a failure left only an emptied file behind), as the result's set shows.
    organize::DeleteCategoryResult DeleteCategory(const store::DataFolder& data, organize::CategorySet& set,
                                                  std::size_t k);

signals:
    void modelReset();
    void categoryInserted(int k);
    void categoryRenamed(int k);
    void categoryRemoved(int k);
    // After every change above.
    void changed();

private:
    std::optional<NodeId> categoryNode(std::size_t k) const;
    NodeId insertionPointForCategory() const;

    std::vector<store::TreeLine> nodes_;
    std::optional<std::size_t> pending_;  // category index of a category being set up
};

}  // namespace sb::app
