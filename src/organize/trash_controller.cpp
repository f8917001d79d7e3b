/*
 * Runs the main window's trash commands: Delete Selected Clips, Restore from Trash, Empty Trash
 * and Purge Clip History. Each handler reads the list selection and the selected tree node through
 * the shared OrganizeContext. It asks or refuses through its dialogs, then calls the file work in
 * organize/trash while a ScopedBusy guard is held. Afterwards it keeps the item hotkey table in
 * step by unregistering the numbers of cleared entries and saving the table, clears the viewer,
 * refills the clip list and reports a failed status last. The Restore action exists only after
 * Connect has run; until then restoreAction() returns null.
 */
#include "organize/trash_controller.h"

#include "browse/clip_list_controller.h"
#include "browse/clip_list_model.h"
#include "organize/trash.h"
#include "paste/item_hotkey_entries.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace sb::organize {

// Sorting and then unique keep each row once and in top-to-bottom order, even where ranges
// overlap. Hidden rows are dropped even when selected, and each kept row is mapped to its record
// number by the model. Example: ranges 2-4 and 3-5 with row 4 hidden give rows 2, 3 and 5.
std::vector<std::int64_t> SelectedPositions(const QTreeView* list, const browse::ClipListModel& model) {
    // Rows from the selection's ranges: linear in the rows, however many.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::int64_t> out;
    out.reserve(rows.size());
    for (int r : rows)
        if (!list->isRowHidden(r, QModelIndex())) out.push_back(model.recordPosition(r));
    return out;
}

TrashController::TrashController(OrganizeContext context, QObject* parent) : QObject(parent), c_(std::move(context)) {}

std::vector<std::int64_t> TrashController::selectedPositions() const { return SelectedPositions(c_.list, *c_.model); }

// A successful status stays silent; only a failure shows its message.
void TrashController::warnIfFailed(const store::Status& status) {
    if (!status) c_.dialogs->warn(QString::fromStdString(status.message()));
}

// A category node counts as Category whether or not its image is the selected one, and any image
// not named here falls to History.
static store::ViewRole RoleOfView(const OrganizeContext& c) {
    switch (c.listController->nodeImage(c.listController->selectedNode())) {
    case app::niCategory:
    case app::niCategorySelected: return store::ViewRole::Category;
    case app::niTrash: return store::ViewRole::Trash;
    case app::niSearchResults: return store::ViewRole::SearchResults;
    default: return store::ViewRole::History;
    }
}

// Built anew on each call from the category names and the list controller's captions, so it
// reflects the categories as they stand when the command runs.
FiledLines TrashController::filedLines() const {
    return FiledLines(*c_.categoryNames, c_.listController->categoryCaptions());
}

void TrashController::Connect(QMenu* listPopup) {
    // The window is the action's parent, so Qt deletes it with the window; the controller keeps
    // only the pointer.
    restore_ = new QAction(QStringLiteral("&Restore from Trash"), c_.window);
    restore_->setObjectName(QStringLiteral("RestoreFromTrash1"));
    restore_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // WindowShortcut lets Ctrl+R work anywhere in the window, not only while the list has focus.
    restore_->setShortcutContext(Qt::WindowShortcut);
    c_.window->addAction(restore_);
    if (listPopup) listPopup->addAction(restore_);
    connect(restore_, &QAction::triggered, this, &TrashController::RestoreClick);
    // Offered only while the Trash is listed.
    auto update = [this] {
        restore_->setEnabled(c_.listController->nodeImage(c_.listController->selectedNode()) == app::niTrash);
    };
    connect(c_.tree, &QTreeWidget::currentItemChanged, this, update);
    // currentItemChanged fires only on later changes, so the enabled state is set once here.
    update();
}

void TrashController::RestoreClick() {
    // Checked again because the slot is public and can be reached without going through the
    // enabled action.
    if (c_.listController->nodeImage(c_.listController->selectedNode()) != app::niTrash) return;
    const std::vector<std::int64_t> positions = selectedPositions();
    if (positions.empty()) return;
    const app::ScopedBusy busy(*c_.switches);
    const RestoreResult r = RestoreFromTrash(*c_.data, positions, *c_.categoryNames,
                                             c_.listController->categoryCaptions(), *c_.itemHotkeys);
    // The table is saved only when restoring changed a hotkey entry, and a save failure is shown
    // before the list is refilled.
    if (r.hotkeysChanged) warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    c_.clearViewer();
    c_.listController->FillClipList();
    // The restore's own status comes after the refill, so the list is refreshed even when
    // restoring failed.
    warnIfFailed(r.status);
}

// Delete Selected Clips does nothing in the search results or with an empty selection. In the
// history it refuses when the viewer shows a clip whose category index the filed lines list, and
// it points to Purge Clip History instead.
void TrashController::SpeedButton9Click() {
    const store::ViewRole role = RoleOfView(c_);
    if (role == store::ViewRole::SearchResults) return;  // deleting is not offered there
    const FiledLines filed = filedLines();
    if (role == store::ViewRole::History && c_.session->clipInViewer() && filed.Files(c_.session->record().CategoryIndex)) {
        c_.dialogs->warn(QStringLiteral("Please use Purge Clip History to delete categoized clips from Clip History."));
        return;
    }
    const std::vector<std::int64_t> positions = selectedPositions();
    if (positions.empty()) return;
    const app::ScopedBusy busy(*c_.switches);
    // The file the list shows, in whatever spelling it has.
    const auto index = c_.data->IndexOfPrefix(c_.session->view().IndexPrefix).path();
    // Where the view lies in the tree: what item hotkey entries name.
    const auto place = c_.listController->placeOf(c_.listController->selectedNode());
    if (!place) return;
    // The records are addressed by the listed view's index file and tree place, which lets the
    // entries naming them be found and cleared.
    DeleteResult r = MoveClipsToTrash(*c_.data, index, *place, positions, *c_.itemHotkeys, filed);
    if (!r.clearedHotkeys.empty()) {
        // Entry i of the table is hotkey number i + 4, as ItemHotkeyNumber gives; entry 0 is
        // number 4.
        for (int h : r.clearedHotkeys) c_.hotkeys->unregisterHotkey(h + 4);
        warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    }
    c_.clearViewer();
    // One fill for all the rows, however many were deleted.
    c_.listController->FillClipList();
    warnIfFailed(r.status);
    // Filed clips kept in the history are reported after the other rows were deleted and the list
    // refilled.
    if (r.keptFiled > 0)
        c_.dialogs->warn(QStringLiteral("Please use Purge Clip History to delete categoized clips from Clip History."));
}

void TrashController::SpeedButton20Click() {
    // Counted before asking so the question can give the numbers. The success message also takes
    // its clip count from here, while pictures and pages come from the result.
    const TrashCount count = CountTrash(*c_.data);
    if (!c_.dialogs->confirm(QStringLiteral("Do you want to empty Trash?\n\n%1 clip(s) will be removed for good, "
                                            "with up to %2 picture(s) and %3 web page(s) of theirs (those another "
                                            "clip still uses stay).")
                                 .arg(count.clips)
                                 .arg(count.pictures)
                                 .arg(count.pages)))
        return;
    const app::ScopedBusy busy(*c_.switches);
    const EmptyTrashResult r = EmptyTrash(*c_.data, PosixFolderCleaner());
    if (c_.listController->nodeImage(c_.listController->selectedNode()) == app::niTrash)
        c_.listController->FillClipList();
    c_.clearViewer();
    // On failure only the error is shown; the summary appears only when emptying succeeded.
    if (!r.status) {
        warnIfFailed(r.status);
    } else {
        c_.dialogs->warn(QStringLiteral("Trash emptied: %1 clip(s), %2 picture(s) and %3 web page(s) removed.")
                             .arg(count.clips)
                             .arg(r.picturesRemoved)
                             .arg(r.pageFoldersRemoved));
    }
    // Skipped files are reported whether or not emptying succeeded, naming only the first of them.
    if (!r.skipped.empty())
        c_.dialogs->warn(QStringLiteral("Empty Trash left %1 file(s) alone that lie outside the data folder or are "
                                        "symbolic links (first: \"%2\").")
                             .arg(r.skipped.size())
                             .arg(QString::fromStdString(r.skipped.front())));
}

void TrashController::PachData1Click() {
    const FiledLines filed = filedLines();
    // The count is taken before confirming and only feeds the question; the message after purging
    // uses the result's own removed and kept numbers.
    const std::int64_t count = CountPurgeable(*c_.data, filed);
    if (!c_.dialogs->confirm(QStringLiteral("Clear the categorized clips from Clip History?\n\n%1 clip(s) leave Clip "
                                            "History; their copies stay in their categories. Clips whose category "
                                            "was deleted stay in Clip History.")
                                 .arg(count)))
        return;
    const app::ScopedBusy busy(*c_.switches);
    const PurgeResult r = PurgeHistory(*c_.data, filed);
    // The history's clips have new numbers; the hotkeys of the removed ones go.
    if (r.purged) {
        // Entries whose history record was removed are cleared; their numbers are unregistered
        // before the renumbered table is saved.
        for (std::int32_t h : paste::RenumberHistoryHotkeys(*c_.itemHotkeys, r.newPositions))
            c_.hotkeys->unregisterHotkey(paste::ItemHotkeyNumber(h));
        warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    }
    // The summary is shown only when the status is good and something was purged.
    if (!r.status)
        warnIfFailed(r.status);
    else if (r.purged)
        c_.dialogs->warn(QStringLiteral("Clip History purged: %1 categorized clip(s) removed, %2 clip(s) kept.")
                             .arg(r.removed)
                             .arg(r.kept));
    // The history is listed again (positions changed; the next fill points
    // the item hotkeys at them).
    QTreeWidgetItem* history = c_.listController->historyNode();
    // An already listed history is refilled in place; otherwise the history node is selected
    // instead.
    if (c_.listController->selectedNode() == history)
        c_.listController->FillClipList();
    else
        c_.listController->selectHistoryNode();
}

}  // namespace sb::organize
