#include "organize/trash_controller.h"

#include "browse/clip_list_controller.h"
#include "browse/clip_list_model.h"
#include "organize/trash.h"
#include "paste/item_hotkey_entries.h"
#include "platform/desktop.h"
#include "shell/dialogs.h"
#include "store/index_paths.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace sb::organize {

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

void TrashController::warnIfFailed(const store::Status& status) {
    if (!status) c_.dialogs->warn(QString::fromStdString(status.message()));
}

static store::ViewRole RoleOfView(const OrganizeContext& c) {
    switch (c.listController->nodeImage(c.listController->selectedNode())) {
    case browse::niCategory:
    case browse::niCategorySelected: return store::ViewRole::Category;
    case browse::niTrash: return store::ViewRole::Trash;
    case browse::niSearchResults: return store::ViewRole::SearchResults;
    default: return store::ViewRole::History;
    }
}

void TrashController::SpeedButton9Click() {
    const store::ViewRole role = RoleOfView(c_);
    if (role == store::ViewRole::SearchResults) return;  // deleting is not offered there
    if (role == store::ViewRole::History && *c_.clipInViewer && c_.currentRecord->IsFiled()) {
        c_.dialogs->warn(QStringLiteral("Please use Purge Clip History to delete categoized clips from Clip History."));
        return;
    }
    const std::vector<std::int64_t> positions = selectedPositions();
    if (positions.empty()) return;
    const shell::ScopedBusy busy(*c_.switches);
    const auto index = store::IndexPathFromPrefix(c_.view->IndexPrefix);
    DeleteResult r = MoveClipsToTrash(*c_.data, index, role, positions, *c_.itemHotkeys);
    if (!r.clearedHotkeys.empty()) {
        for (int h : r.clearedHotkeys) c_.hotkeys->unregisterHotkey(h + 4);
        warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    }
    c_.clearViewer();
    // One fill for all the rows, however many were deleted.
    c_.listController->FillClipList();
    warnIfFailed(r.status);
    if (r.keptFiled > 0)
        c_.dialogs->warn(QStringLiteral("Please use Purge Clip History to delete categoized clips from Clip History."));
}

void TrashController::SpeedButton20Click() {
    if (!c_.dialogs->confirm(QStringLiteral("Do you want to empty Trash?"))) return;
    const shell::ScopedBusy busy(*c_.switches);
    const EmptyTrashResult r = EmptyTrash(*c_.data, PosixFolderCleaner());
    if (c_.listController->nodeImage(c_.listController->selectedNode()) == browse::niTrash)
        c_.listController->FillClipList();
    c_.clearViewer();
    warnIfFailed(r.status);
    if (!r.skipped.empty())
        c_.dialogs->warn(QStringLiteral("Empty Trash left %1 file(s) alone that lie outside the data folder or are "
                                        "symbolic links (first: \"%2\").")
                             .arg(r.skipped.size())
                             .arg(QString::fromStdString(r.skipped.front())));
}

void TrashController::PachData1Click() {
    if (!c_.dialogs->confirm(QStringLiteral("Clear the categorized clips from Clip History?"))) return;
    const shell::ScopedBusy busy(*c_.switches);
    const PurgeResult r = PurgeHistory(*c_.data);
    // The history's clips have new numbers; the hotkeys of the removed ones go.
    if (r.purged) {
        for (std::int32_t h : paste::RenumberHistoryHotkeys(*c_.itemHotkeys, r.newPositions))
            c_.hotkeys->unregisterHotkey(paste::ItemHotkeyNumber(h));
        warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    }
    warnIfFailed(r.status);
    // The history is listed again (positions changed; the next fill points
    // the item hotkeys at them).
    QTreeWidgetItem* history = c_.listController->historyNode();
    if (c_.listController->selectedNode() == history)
        c_.listController->FillClipList();
    else
        c_.listController->selectHistoryNode();
}

}  // namespace sb::organize
