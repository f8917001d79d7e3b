#pragma once
// Moving list rows onto a tree node: dragging them onto the tree, or the
// list pop-up's "Move to Category" submenu (the categories, the Trash and
// the Search Results), which use the same checks and the same move.
#include "organize/clip_moves.h"
#include "organize/organize_context.h"

#include <QObject>

class QMenu;
class QTreeWidgetItem;

namespace sb::organize {

class ClipDropController : public QObject {
    Q_OBJECT
public:
    ClipDropController(OrganizeContext context, QObject* parent);

    // Lets the tree take drops of list rows and adds the submenu to the
    // list's pop-up menu.
    void Connect(QMenu* listPopup);

    // TreeView1DragOver: whether rows may go onto the node.
    bool TreeView1DragOver(const QTreeWidgetItem* node) const;
    // TreeView1DragDrop: moves (or, onto Search Results, copies) the rows at
    // `positions` (list order) onto the node.
    void TreeView1DragDrop(QTreeWidgetItem* node, const std::vector<std::int64_t>& positions);

    QMenu* moveMenu() const { return moveMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<NodePlace> placeOf(const QTreeWidgetItem* node) const;
    void FillMoveMenu();

    OrganizeContext c_;
    QMenu* moveMenu_ = nullptr;
};

}  // namespace sb::organize
