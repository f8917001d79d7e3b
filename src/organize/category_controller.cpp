/*
 * Carries out the category commands of the main window on the tree view, the rule dialog and the
 * shared category tables. New Category and Category Setup first open a TForm2 on the selected
 * category, and the edits are applied when the dialog finishes. Until then the other commands are
 * refused, and the busy switch is held. Each change is made on a CategorySet taken from the tree's
 * model, and the controller's copies of the name list and the rule table are replaced only when
 * the tree reports success.
 */
#include "organize/category_controller.h"

#include "browse/clip_list_controller.h"
#include "organize/category_commands.h"
#include "organize/category_dialog.h"
#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/data_upgrade.h"
#include "paste/item_hotkey_entries.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace sb::organize {
TForm2* CategoryController::dialog() const { return dialog_.data(); }

CategoryController::CategoryController(OrganizeContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

// Only nodes whose place is a category give an index, so the history, the trash and the search
// results give none.
std::optional<std::size_t> CategoryController::categoryOf(const QTreeWidgetItem* node) const {
    const auto place = c_.listController->placeOf(node);
    if (!place || !place->isCategory()) return std::nullopt;
    return static_cast<std::size_t>(place->index);
}

bool CategoryController::setupCategoryIsSelected() const {
    // An empty setupCategory_ makes this false even though the selected node may be no category at
    // all.
    return setupCategory_ && categoryOf(c_.listController->selectedNode()) == setupCategory_;
}

void CategoryController::warnIfFailed(const store::Status& status) {
    if (!status) c_.dialogs->warn(QString::fromStdString(status.message()));
}

store::LineList CategoryController::treeLines() const {
    const app::CategoryTreeModel& tree = c_.listController->tree();
    return TreeFileLines(tree.historyCaption(), tree.categories(), tree.otherTopLevel());
}

void CategoryController::AddNewList1Click() {
    // Refused while a dialog is open or when the tree has no history node to add under.
    if (dialog_ || !c_.listController->historyNode()) return;
    setupIsForExisting_ = false;
    const std::size_t k = c_.listController->tree().BeginNewCategory(kNewCategoryName);
    // The rule table gets a placeholder block for the new place, and RemoveAddedNode takes it out
    // again on cancel.
    AppendNewEntry(*c_.categoryTable);
    // Nothing is written until OK: a category already named "New Category"
    // keeps its file and clips whatever the dialog ends with.
    c_.tree->setCurrentItem(c_.listController->nodeAt({static_cast<int>(k), 1}));
    SetTheKeyword1Click();
}

void CategoryController::SpeedButton17Click() {
    if (dialog_ || !isCategory(c_.listController->selectedNode())) return;
    setupIsForExisting_ = true;
    SetTheKeyword1Click();
}

void CategoryController::SetTheKeyword1Click() {
    QTreeWidgetItem* node = c_.listController->selectedNode();
    const auto k = categoryOf(node);
    if (!k) return;
    // The busy switch is held until Finish resets it, for as long as the dialog is open.
    busy_.emplace(*c_.switches);
    setupCategory_ = k;
    store::LineList entry(store::kLinesPerCategory, "-1");
    const std::size_t start = store::RuleBlockStart(*k);
    // Lines past the end of a short table keep "-1", so the dialog always gets a full block.
    for (std::size_t i = 0; i < store::kLinesPerCategory && start + i < c_.categoryTable->size(); ++i)
        entry[i] = (*c_.categoryTable)[start + i];
    dialog_ = new TForm2(c_.data->CategoryFolder() / "1.bmp", c_.window);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->Edit1->setEnabled(true);
    dialog_->LoadRuleDialog(entry, node->text(0));
    // Whether the dialog ends with OK or cancel, Finish runs and clears the setup state.
    connect(dialog_, &QDialog::finished, this, &CategoryController::Finish);
    dialog_->show();
}

void CategoryController::Finish(int result) {
    TForm2* d = dialog_;
    if (d && setupCategory_) {
        // A cancelled Setup of an existing category needs no undo, because nothing was written
        // when the dialog opened.
        if (result == QDialog::Accepted) {
            if (setupIsForExisting_)
                FinishExisting(*d);
            else
                FinishNew(*d);
        } else if (!setupIsForExisting_) {
            RemoveAddedNode();
        }
    }
    setupCategory_.reset();
    busy_.reset();
}

// Undoes both steps of AddNewList1Click: the tree node and the placeholder rule block.
void CategoryController::RemoveAddedNode() {
    c_.listController->tree().DropNewCategory();
    RemoveLastEntry(*c_.categoryTable);
}

CategorySet CategoryController::currentSet() const {
    return c_.listController->tree().categorySet(*c_.categoryNames, *c_.categoryTable);
}

void CategoryController::FinishNew(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    CategorySet set = currentSet();
    // The placeholder block is dropped because AddCategory puts the dialog's block at the new
    // place itself.
    RemoveLastEntry(set.table);  // the block the open dialog added
    const store::Status s = c_.listController->tree().AddCategory(*c_.data, set, name, d.StoreRuleDialog());
    if (!s) {
        // The duplicate message of a new category starts with a blank.
        c_.dialogs->warn((s.message() == kDuplicateNameMessage ? QStringLiteral(" ") : QString()) +
                         QString::fromStdString(s.message()));
        // On failure the new node is removed, so the tree again matches the files.
        RemoveAddedNode();
        return;
    }
    *c_.categoryTable = std::move(set.table);
    *c_.categoryNames = std::move(set.names);
    // The view on show now names the category's file and caption.
    if (setupCategoryIsSelected()) c_.listController->TreeView1Change(c_.listController->selectedNode());
}

void CategoryController::FinishExisting(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    CategorySet set = currentSet();
    const store::Status s =
        c_.listController->tree().RenameCategory(*c_.data, set, *setupCategory_, name, d.StoreRuleDialog());
    // A refused rename leaves the node, the caption and the tables as they were, while the dialog
    // is closed anyway.
    if (!s) {
        c_.dialogs->warn(QString::fromStdString(s.message()));
        return;
    }
    *c_.categoryTable = std::move(set.table);
    *c_.categoryNames = std::move(set.names);
    // The view on show now names the category's (new) file and caption.
    if (setupCategoryIsSelected()) c_.listController->TreeView1Change(c_.listController->selectedNode());
}

void CategoryController::DeleteThisList1Click() {
    QTreeWidgetItem* node = c_.listController->selectedNode();
    const auto k = categoryOf(node);
    if (dialog_ || !k) return;
    const int i = static_cast<int>(*k);
    CategorySet set = currentSet();
    const CategoryClipCount count = CountCategoryClips(*c_.data, set, *k);
    if (!c_.dialogs->confirm(QStringLiteral("Do you really want to delete this category?\n\n"
                                            "It holds %1 clip(s). %2 of them are kept only here and go back to "
                                            "Clip History; the others stay in Clip History, where they already are.")
                                 .arg(count.clips)
                                 .arg(count.onlyHere)))
        return;
    const app::ScopedBusy busy(*c_.switches);

    // The hotkeys are changed on a copy and applied only once the deletion has gone through.
    store::ItemHotkeyTable hotkeys = *c_.itemHotkeys;
    const std::vector<std::int32_t> cleared = paste::ForgetCategoryHotkeys(hotkeys, static_cast<std::uint32_t>(i));
    app::CategoryTreeModel& tree = c_.listController->tree();
    const std::size_t before = tree.categoryCount();
    DeleteCategoryResult r;
    {
        // The node goes without a fill of its (disappearing) view.
        const QSignalBlocker quiet(c_.tree);
        r = tree.DeleteCategory(*c_.data, set, *k);
    }
    // Success is judged by the category count and not by the status, because the status can report
    // a failure after the category is already gone.
    if (tree.categoryCount() == before) {
        // Nothing was applied: the category stays as it was.
        c_.dialogs->warn(QString::fromStdString(r.status.message()));
        return;
    }
    *c_.categoryNames = set.names;
    *c_.categoryTable = set.table;
    // The global hotkeys of the category's items are released before the new table is saved.
    for (std::int32_t e : cleared) c_.hotkeys->unregisterHotkey(paste::ItemHotkeyNumber(e));
    *c_.itemHotkeys = std::move(hotkeys);
    warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    warnIfFailed(r.status);  // only the emptied file was left behind
    // The last category stays selected (the history when none is left).
    const std::size_t left = tree.categoryCount();
    QTreeWidgetItem* select = left > 0 ? c_.listController->nodeAt({static_cast<int>(left - 1), 1})
                                       : c_.listController->historyNode();
    // Clearing the selection first makes the next call a real change, so the view is refilled even
    // when `select` was already current.
    c_.tree->setCurrentItem(nullptr);
    c_.tree->setCurrentItem(select);
    if (r.returned > 0)
        c_.dialogs->warn(
            QStringLiteral("The category was deleted. %1 clip(s) kept only there are back in Clip History.")
                .arg(r.returned));
}

bool CategoryController::BETA21Click() {
    const std::size_t n = c_.listController->categoryCaptions().size();
    // The upgrade message is shown before the upgrade runs, and the upgrade is built for the
    // current number of categories.
    c_.dialogs->warn(QString::fromUtf8(kUpgradeMessage));
    const UpgradeResult r = UpgradeCategoryTable(*c_.categoryTable, n);
    if (!r.ok) {
        c_.dialogs->warn(QString::fromStdString(r.error));
        return false;
    }
    // The upgraded table is saved before it replaces the one in memory, so a failed save leaves
    // the old table in use. The result is true only when both the upgrade and the save succeed.
    const store::Status s = SaveRules(*c_.data, r.table);
    if (!s) {
        c_.dialogs->warn(QString::fromStdString(s.message()));
        return false;
    }
    *c_.categoryTable = r.table;
    return true;
}

}  // namespace sb::organize
