#pragma once
// The tree widget's items of the category tree model's nodes and back: the
// widget holds the model's nodes in the model's pre-order, nothing else.
#include "app/category_tree_model.h"

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace sb::browse {

QTreeWidgetItem* TreeItemOf(const QTreeWidget* tree, app::CategoryTreeModel::NodeId node);
std::optional<app::CategoryTreeModel::NodeId> TreeNodeOf(const QTreeWidget* tree, const QTreeWidgetItem* item);

}  // namespace sb::browse
