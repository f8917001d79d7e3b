/*
 * Holds the category tree as a flat list of lines with depths, in which the first top-level line
 * is the history, its depth-1 children are the categories, and the later top-level lines are trash
 * and search results by position. Nodes are addressed either by index into that list or by a
 * TreePlace of ordinal and level, and placeOf and nodeAt convert between the two by walking the
 * list from its start. A category being created lives as a placeholder whose ordinal is kept in
 * pending_: BeginNewCategory inserts it, then AddCategory names it on success or DropNewCategory
 * removes it. Renames and deletes go to the organize layer first, and the list changes only once
 * that layer has applied them, with a specific signal followed by changed().
 */
#include "app/category_tree_model.h"

#include <utility>

namespace sb::app {

CategoryTreeModel::CategoryTreeModel(QObject* parent) : QObject(parent) {}

void CategoryTreeModel::reset(std::vector<store::TreeLine> nodes) {
    nodes_ = std::move(nodes);
    // The pending ordinal refers to the old list, so it cannot survive a reset.
    pending_.reset();
    emit modelReset();
    emit changed();
}

TreeNodeKind CategoryTreeModel::kindOf(NodeId node) const {
    if (node >= nodes_.size()) return TreeNodeKind::Other;
    const auto place = placeOf(node);
    if (!place) return TreeNodeKind::Other;
    // Every counted depth-1 node under the history is a category, whatever its ordinal.
    if (place->level == 1) return TreeNodeKind::Category;
    // Top-level kinds go by position: first History, second Trash, third SearchResults, any later
    // one Other.
    switch (place->index) {
    case 0: return TreeNodeKind::History;
    case 1: return TreeNodeKind::Trash;
    case 2: return TreeNodeKind::SearchResults;
    default: return TreeNodeKind::Other;
    }
}

std::string CategoryTreeModel::captionOf(NodeId node) const {
    return node < nodes_.size() ? nodes_[node].caption : std::string();
}

std::optional<TreePlace> CategoryTreeModel::placeOf(NodeId node) const {
    if (node >= nodes_.size()) return std::nullopt;
    // With [H depth 0, A 1, a1 2, B 1, T 0], node 3 (B) gives ordinal 1 at level 1 and node 4 (T)
    // ordinal 1 at level 0. Node 2 gives nullopt because depth-2 lines are never counted, and so
    // do depth-1 lines under any top-level node but the first.
    int topLevel = -1;     // ordinal of the top-level node the walk is under
    int underHistory = 0;  // categories met so far
    for (NodeId i = 0; i <= node; ++i) {
        const int depth = nodes_[i].depth;
        if (depth == 0) {
            ++topLevel;
            if (i == node) return TreePlace{topLevel, 0};
        } else if (depth == 1 && topLevel == 0) {
            if (i == node) return TreePlace{underHistory, 1};
            ++underHistory;
        }
    }
    return std::nullopt;
}

// Uses the same counters as placeOf, so each counted node maps back to its own index; a negative
// index, or a level other than 0 or 1, finds nothing.
std::optional<CategoryTreeModel::NodeId> CategoryTreeModel::nodeAt(TreePlace place) const {
    if (place.index < 0) return std::nullopt;
    int topLevel = -1;
    int underHistory = 0;
    for (NodeId i = 0; i < nodes_.size(); ++i) {
        const int depth = nodes_[i].depth;
        if (depth == 0) {
            ++topLevel;
            if (place.level == 0 && topLevel == place.index) return i;
        } else if (depth == 1 && topLevel == 0) {
            if (place.level == 1 && underHistory == place.index) return i;
            ++underHistory;
        }
    }
    return std::nullopt;
}

TreeNodeKind CategoryTreeModel::kindAt(TreePlace place) const {
    const auto node = nodeAt(place);
    return node ? kindOf(*node) : TreeNodeKind::Other;
}

// Only the three special kinds have a fixed place; Category and Other give nullopt.
std::optional<CategoryTreeModel::NodeId> CategoryTreeModel::nodeOf(TreeNodeKind kind) const {
    switch (kind) {
    case TreeNodeKind::History: return nodeAt({0, 0});
    case TreeNodeKind::Trash: return nodeAt({1, 0});
    case TreeNodeKind::SearchResults: return nodeAt({2, 0});
    default: return std::nullopt;
    }
}

std::optional<TreePlace> CategoryTreeModel::placeOfKind(TreeNodeKind kind) const {
    const auto node = nodeOf(kind);
    return node ? placeOf(*node) : std::nullopt;
}

std::string CategoryTreeModel::historyCaption() const { return nodes_.empty() ? std::string() : nodes_[0].caption; }

std::vector<std::string> CategoryTreeModel::categories() const { return store::CategoryCaptions(nodes_); }

std::vector<std::string> CategoryTreeModel::otherTopLevel() const {
    std::vector<std::string> out;
    bool first = true;
    for (const store::TreeLine& n : nodes_) {
        // The first top-level line is the history and is left out.
        if (n.depth != 0) continue;
        if (!first) out.push_back(n.caption);
        first = false;
    }
    return out;
}

organize::CategorySet CategoryTreeModel::categorySet(const store::CategoryNameList& names,
                                                     const store::CategoryTable& table) const {
    organize::CategorySet set;
    if (!nodes_.empty()) set.historyCaption = historyCaption();
    set.captions = categories();
    // The placeholder is hidden so the organize layer sees only committed categories.
    if (pending_ && *pending_ < set.captions.size())
        set.captions.erase(set.captions.begin() + static_cast<std::ptrdiff_t>(*pending_));
    set.otherTopLevel = otherTopLevel();
    set.names = names;
    set.table = table;
    return set;
}

std::optional<CategoryTreeModel::NodeId> CategoryTreeModel::categoryNode(std::size_t k) const {
    return nodeAt({static_cast<int>(k), 1});
}

CategoryTreeModel::NodeId CategoryTreeModel::insertionPointForCategory() const {
    // After the history's last descendant, before the next top-level node.
    NodeId i = nodes_.empty() ? 0 : 1;
    while (i < nodes_.size() && nodes_[i].depth > 0) ++i;
    return i;
}

std::size_t CategoryTreeModel::BeginNewCategory(const std::string& caption) {
    // Only one placeholder exists at a time; a second Begin removes the first.
    if (pending_) DropNewCategory();
    // Read before the insertion and used as the new node's ordinal.
    const std::size_t k = categoryCount();
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(insertionPointForCategory()), {1, caption});
    pending_ = k;
    emit categoryInserted(static_cast<int>(k));
    emit changed();
    return k;
}

void CategoryTreeModel::DropNewCategory() {
    if (!pending_) return;
    const std::size_t k = *pending_;
    pending_.reset();
    const auto node = categoryNode(k);
    if (!node) return;
    NodeId end = *node + 1;
    while (end < nodes_.size() && nodes_[end].depth > 1) ++end;
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(*node), nodes_.begin() + static_cast<std::ptrdiff_t>(end));
    emit categoryRemoved(static_cast<int>(k));
    emit changed();
}

store::Status CategoryTreeModel::AddCategory(const store::DataFolder& data, organize::CategorySet& set,
                                             const std::string& name, const store::LineList& rule) {
    store::Status s = organize::AddCategory(data, set, name, rule);
    // On failure the placeholder stays pending, so the caller can still drop it; with no
    // placeholder a success leaves the list untouched.
    if (!s || !pending_) return s;
    const std::size_t k = *pending_;
    pending_.reset();
    if (const auto node = categoryNode(k)) nodes_[*node].caption = name;
    // The row was already announced by BeginNewCategory, so naming it is reported as a rename.
    emit categoryRenamed(static_cast<int>(k));
    emit changed();
    return s;
}

store::Status CategoryTreeModel::RenameCategory(const store::DataFolder& data, organize::CategorySet& set,
                                                std::size_t k, const std::string& newName,
                                                const store::LineList& rule) {
    store::Status s = organize::RenameCategory(data, set, k, newName, rule);
    if (!s) return s;
    if (const auto node = categoryNode(k)) nodes_[*node].caption = newName;
    emit categoryRenamed(static_cast<int>(k));
    emit changed();
    return s;
}

organize::DeleteCategoryResult CategoryTreeModel::DeleteCategory(const store::DataFolder& data,
                                                                 organize::CategorySet& set, std::size_t k) {
    const std::size_t before = set.captions.size();
    organize::DeleteCategoryResult r = organize::DeleteCategory(data, set, k);
    // Nothing applied: the category stays as it was.
    if (!r.status && set.captions.size() == before) return r;
    const auto node = categoryNode(k);
    if (!node) return r;
    NodeId end = *node + 1;
    while (end < nodes_.size() && nodes_[end].depth > 1) ++end;
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(*node), nodes_.begin() + static_cast<std::ptrdiff_t>(end));
    // Removing a category before the placeholder moves the placeholder's ordinal down by one.
    if (pending_ && *pending_ > k) --*pending_;
    emit categoryRemoved(static_cast<int>(k));
    emit changed();
    return r;
}

}  // namespace sb::app
