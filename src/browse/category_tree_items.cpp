/*
 * Maps model nodes to tree widget items and back by walking the widget depth-first, top-level
 * items in order, counting each item in pre-order. This relies on the widget holding exactly the
 * model's nodes in the model's order. Each lookup may walk the whole tree.
 */
#include "browse/category_tree_items.h"

#include <QTreeWidget>

#include <functional>

namespace sb::browse {

QTreeWidgetItem* TreeItemOf(const QTreeWidget* tree, app::CategoryTreeModel::NodeId node) {
    if (!tree) return nullptr;
    std::size_t n = 0;
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        // Each item is counted before its children: with the history, two categories under it and
        // then the trash, the trash is node 3.
        if (n++ == node) return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* found = walk(item->child(i))) return found;
        return nullptr;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = walk(tree->topLevelItem(i))) return found;
    return nullptr;
}

std::optional<app::CategoryTreeModel::NodeId> TreeNodeOf(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    if (!tree || !item) return std::nullopt;
    std::size_t n = 0;
    std::function<bool(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* at) {
        if (at == item) return true;
        // Only items before the target are counted, across all top-level items, so n ends as the
        // target's pre-order position.
        ++n;
        for (int i = 0; i < at->childCount(); ++i)
            if (walk(at->child(i))) return true;
        return false;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (walk(tree->topLevelItem(i))) return n;
    return std::nullopt;
}

}  // namespace sb::browse
