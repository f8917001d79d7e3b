/*
 * Moves clips from the shown clip list to a tree node, either by drag and drop or through the
 * "Move to Category" submenu of the list's popup. An event filter on the tree's viewport lets drag
 * moves pass only onto nodes that DropAccepted allows for the current selection and viewer state.
 * On a drop, RowsOf reads the dragged record positions and the prefix of the list they came from;
 * a drop whose prefix differs from the list now shown is refused. TreeView1DragDrop then resolves
 * the target's index file, runs MoveClips while the app is marked busy, updates item hotkeys, and
 * refills the list.
 */
#include "organize/clip_drop_controller.h"

#include "browse/clip_list_controller.h"
#include "browse/clip_list_model.h"
#include "organize/category_lines.h"
#include "organize/trash_controller.h"
#include "paste/item_hotkey_entries.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>
#include <QTreeWidget>

#include <optional>
#include <string>

namespace sb::organize {
namespace {

struct DraggedRows {
    std::optional<std::string> source;  // the list they come from
    std::vector<std::int64_t> positions;
};

// Each payload line is either the source line or one record position. Lines that do not parse as
// an integer, such as an empty trailing line, are skipped. Without a source line, source stays
// empty and the drop is refused.
DraggedRows RowsOf(const QMimeData* mime) {
    DraggedRows out;
    const QByteArray data = mime->data(QString::fromLatin1(browse::ClipListModel::kPositionsMimeType));
    const QByteArray sourceLine(browse::ClipListModel::kSourceLine);
    for (const QByteArray& line : data.split('\n')) {
        if (line.startsWith(sourceLine)) {
            out.source = line.mid(sourceLine.size()).toStdString();
            continue;
        }
        bool ok = false;
        const qlonglong p = line.trimmed().toLongLong(&ok);
        if (ok) out.positions.push_back(p);
    }
    return out;
}

}  // namespace

ClipDropController::ClipDropController(OrganizeContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

void ClipDropController::Connect(QMenu* listPopup) {
    // Drag events are delivered to the viewport, so it accepts drops too and carries the event
    // filter.
    c_.tree->setAcceptDrops(true);
    c_.tree->viewport()->setAcceptDrops(true);
    c_.tree->viewport()->installEventFilter(this);
    // Record numbers mean something only in the list they come from.
    c_.model->setDragSource([this] { return c_.session->view().IndexPrefix; });
    // Without a popup, no menu is made and FillMoveMenu is never called.
    if (listPopup) {
        moveMenu_ = listPopup->addMenu(QStringLiteral("&Move to Category"));
        moveMenu_->setObjectName(QStringLiteral("MoveToCategory1"));
        connect(moveMenu_, &QMenu::aboutToShow, this, &ClipDropController::FillMoveMenu);
        // Filled once now as well, so that its items exist before it is first shown.
        FillMoveMenu();
    }
}

std::optional<NodePlace> ClipDropController::placeOf(const QTreeWidgetItem* node) const {
    return c_.listController->placeOf(node);
}

bool ClipDropController::TreeView1DragOver(const QTreeWidgetItem* node) const {
    DropCheck check;
    check.target = placeOf(node);
    // With no selected node, or one that has no place, the check keeps its default source.
    if (auto source = placeOf(c_.listController->selectedNode())) check.source = *source;
    check.shownFrom = c_.session->view().ShownFrom;
    check.clipOnShow = c_.session->clipInViewer();
    check.shownCategoryIndex = c_.session->record().CategoryIndex;
    return DropAccepted(check);
}

void ClipDropController::TreeView1DragDrop(QTreeWidgetItem* node, const std::vector<std::int64_t>& positions) {
    // Checked again here because the menu actions call this directly, without a preceding drag
    // move.
    if (!TreeView1DragOver(node) || positions.empty()) return;
    const auto target = placeOf(node);
    const auto source = placeOf(c_.listController->selectedNode());
    if (!target || !source) return;
    MoveRequest request;
    // The file the list shows, in whatever spelling it has.
    request.sourceIndex = c_.data->IndexOfPrefix(c_.session->view().IndexPrefix).path();
    request.filed = FiledLines(*c_.categoryNames, c_.listController->categoryCaptions());
    request.positions = positions;
    request.sourcePlace = *source;
    request.target = *target;
    const store::DataFolder& data = *c_.data;
    if (target->isTrash()) {
        request.targetIndex = data.Trash().path();
    } else if (target->isSearchResults()) {
        request.targetIndex = data.SearchResults().path();
    } else {
        const std::string name = node->text(0).toStdString();
        const auto index = data.Category(name);
        // A category whose name is not a plain file name has no index; the move stops here, before
        // anything is touched.
        if (!index) {
            c_.dialogs->warn(QStringLiteral("The category \"%1\" has no file of its own (its name is not a plain "
                                            "file name); nothing was moved.")
                                 .arg(node->text(0)));
            return;
        }
        request.targetIndex = index->path();
        // The line the capture uses for this category's name.
        if (const auto line = CategoryLine(*c_.categoryNames, name))
            request.categoryLine = static_cast<std::int32_t>(*line);
    }
    // Kept for the rest of the function, so the move, the hotkey updates and the list refill all
    // run while busy.
    const app::ScopedBusy busy(*c_.switches);
    const MoveResult r = MoveClips(data, request, *c_.itemHotkeys);
    // Hotkeys MoveClips cleared are unregistered from the system. The hotkey table is saved only
    // when it changed, and a save failure is only warned about.
    for (std::int32_t h : r.clearedHotkeys) c_.hotkeys->unregisterHotkey(paste::ItemHotkeyNumber(h));
    if (r.hotkeysChanged) {
        if (store::Status s = data.SaveHotkeys(*c_.itemHotkeys); !s)
            c_.dialogs->warn(QString::fromStdString(s.message()));
    }
    // The viewer is cleared and the list refilled whatever the move's status, before any warning
    // appears.
    c_.clearViewer();
    c_.listController->FillClipList();
    if (!r.status) c_.dialogs->warn(QString::fromStdString(r.status.message()));
    if (r.keptFiled > 0)
        c_.dialogs->warn(QStringLiteral("%1 filed clip(s) stayed in Clip History: a filed clip leaves it only for "
                                        "the Trash.")
                             .arg(r.keptFiled));
}

bool ClipDropController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != c_.tree->viewport()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const bool rows = e->mimeData()->hasFormat(QString::fromLatin1(browse::ClipListModel::kPositionsMimeType));
        QTreeWidgetItem* node = c_.tree->itemAt(e->position().toPoint());
        // Every row payload is accepted on entry so the drag-move events keep arriving; whether
        // each node accepts is decided on those moves.
        if (event->type() == QEvent::DragEnter && rows) {
            e->acceptProposedAction();  // the moves over the nodes decide
            return true;
        }
        if (rows && TreeView1DragOver(node)) {
            e->acceptProposedAction();
        } else {
            e->ignore();
        }
        // Returning true keeps the tree's own drag handling out of row drags; any other payload is
        // also ignored here.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // A payload without clip rows goes back to the tree's normal handling.
        if (!e->mimeData()->hasFormat(QString::fromLatin1(browse::ClipListModel::kPositionsMimeType))) return false;
        QTreeWidgetItem* node = c_.tree->itemAt(e->position().toPoint());
        // A drop onto empty space or a refused node is ignored, just as during the move.
        if (!TreeView1DragOver(node)) {
            e->ignore();
            return true;
        }
        const DraggedRows rows = RowsOf(e->mimeData());
        // Rows of another list (one refilled during the drag, or another
        // program's data folder) would name other clips here.
        if (rows.source != c_.session->view().IndexPrefix) {
            e->ignore();
            c_.dialogs->warn(QStringLiteral("The clips were dragged from a list that is no longer on show; nothing "
                                            "was moved. Drag them again."));
            return true;
        }
        e->acceptProposedAction();
        TreeView1DragDrop(node, rows.positions);
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

void ClipDropController::FillMoveMenu() {
    // Rebuilt each time the menu opens, so each item's enabled state follows the current selection
    // and viewer.
    moveMenu_->clear();
    auto add = [this](QTreeWidgetItem* node) {
        QAction* a = moveMenu_->addAction(node->text(0));
        a->setEnabled(TreeView1DragOver(node));
        // The node is found again by its place when the item is chosen.
        const NodePlace place = *placeOf(node);
        connect(a, &QAction::triggered, this, [this, place] {
            if (QTreeWidgetItem* target = c_.listController->nodeAt(place))
                TreeView1DragDrop(target, SelectedPositions(c_.list, *c_.model));
        });
    };
    const app::CategoryTreeModel& tree = c_.listController->tree();
    const std::size_t categories = tree.categoryCount();
    for (std::size_t k = 0; k < categories; ++k) add(c_.listController->nodeAt({static_cast<int>(k), 1}));
    // The separator follows the categories only when there was at least one.
    if (moveMenu_->actions().size() > 0) moveMenu_->addSeparator();
    // The other top-level nodes: the trash, the search results.
    for (int i = 1; QTreeWidgetItem* node = c_.listController->nodeAt({i, 0}); ++i) add(node);
}

}  // namespace sb::organize
