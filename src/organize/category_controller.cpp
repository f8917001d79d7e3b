#include "organize/category_controller.h"

#include "browse/clip_list_controller.h"
#include "organize/category_commands.h"
#include "organize/category_dialog.h"
#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/data_upgrade.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace sb::organize {
TForm2* CategoryController::dialog() const { return dialog_.data(); }

CategoryController::CategoryController(OrganizeContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

bool CategoryController::isCategory(const QTreeWidgetItem* node) const {
    const int image = c_.listController->nodeImage(node);
    return node && node->parent() && (image == browse::niCategory || image == browse::niCategorySelected);
}

void CategoryController::warnIfFailed(const store::Status& status) {
    if (!status) c_.dialogs->warn(QString::fromStdString(status.message()));
}

QTreeWidgetItem* CategoryController::AddCategoryNode(const QString& name) {
    QTreeWidgetItem* history = c_.listController->historyNode();
    auto* node = new QTreeWidgetItem(QStringList{name});
    node->setData(0, Qt::UserRole, static_cast<int>(browse::niCategory));
    if (c_.treeImages.size() > browse::niCategory) node->setIcon(0, c_.treeImages[browse::niCategory]);
    history->addChild(node);
    return node;
}

store::LineList CategoryController::treeLines() const {
    QTreeWidgetItem* history = c_.listController->historyNode();
    std::vector<std::string> others;
    for (int i = 1; i < c_.tree->topLevelItemCount(); ++i)
        others.push_back(c_.tree->topLevelItem(i)->text(0).toStdString());
    return TreeFileLines(history ? history->text(0).toStdString() : std::string(),
                         c_.listController->categoryCaptions(), others);
}

void CategoryController::AddNewList1Click() {
    if (dialog_ || !c_.listController->historyNode()) return;
    setupIsForExisting_ = false;
    QTreeWidgetItem* node = AddCategoryNode(QString::fromLatin1(kNewCategoryName));
    AppendNewEntry(*c_.categoryTable);
    // Nothing is written until OK: a category already named "New Category"
    // keeps its file and clips whatever the dialog ends with.
    c_.tree->setCurrentItem(node);
    SetTheKeyword1Click();
}

void CategoryController::SpeedButton17Click() {
    if (dialog_ || !isCategory(c_.listController->selectedNode())) return;
    setupIsForExisting_ = true;
    SetTheKeyword1Click();
}

void CategoryController::SetTheKeyword1Click() {
    QTreeWidgetItem* node = c_.listController->selectedNode();
    if (!isCategory(node)) return;
    busy_.emplace(*c_.switches);
    setupNode_ = node;
    const auto k = static_cast<std::size_t>(node->parent()->indexOfChild(node));
    store::LineList entry(store::kLinesPerCategory, "-1");
    const std::size_t start = store::RuleBlockStart(k);
    for (std::size_t i = 0; i < store::kLinesPerCategory && start + i < c_.categoryTable->size(); ++i)
        entry[i] = (*c_.categoryTable)[start + i];
    dialog_ = new TForm2(c_.data->CategoryFolder() / "1.bmp", c_.window);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->Edit1->setEnabled(true);
    dialog_->LoadRuleDialog(entry, node->text(0));
    connect(dialog_, &QDialog::finished, this, &CategoryController::Finish);
    dialog_->show();
}

void CategoryController::Finish(int result) {
    TForm2* d = dialog_;
    if (d && setupNode_) {
        if (result == QDialog::Accepted) {
            if (setupIsForExisting_)
                FinishExisting(*d);
            else
                FinishNew(*d);
        } else if (!setupIsForExisting_) {
            RemoveAddedNode();
        }
    }
    setupNode_ = nullptr;
    busy_.reset();
}

void CategoryController::RemoveAddedNode() {
    delete setupNode_;
    setupNode_ = nullptr;
    RemoveLastEntry(*c_.categoryTable);
}

CategorySet CategoryController::currentSet(const QTreeWidgetItem* leaveOut) const {
    CategorySet set;
    QTreeWidgetItem* history = c_.listController->historyNode();
    if (history) {
        set.historyCaption = history->text(0).toStdString();
        for (int i = 0; i < history->childCount(); ++i)
            if (history->child(i) != leaveOut) set.captions.push_back(history->child(i)->text(0).toStdString());
    }
    for (int i = 1; i < c_.tree->topLevelItemCount(); ++i)
        set.otherTopLevel.push_back(c_.tree->topLevelItem(i)->text(0).toStdString());
    set.names = *c_.categoryNames;
    set.table = *c_.categoryTable;
    return set;
}

void CategoryController::FinishNew(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    CategorySet set = currentSet(setupNode_);
    RemoveLastEntry(set.table);  // the block the open dialog added
    const store::Status s = AddCategory(*c_.data, set, name, d.StoreRuleDialog());
    if (!s) {
        // The duplicate message of a new category starts with a blank.
        c_.dialogs->warn((s.message() == kDuplicateNameMessage ? QStringLiteral(" ") : QString()) +
                         QString::fromStdString(s.message()));
        RemoveAddedNode();
        return;
    }
    setupNode_->setText(0, QString::fromStdString(name));
    *c_.categoryTable = std::move(set.table);
    *c_.categoryNames = std::move(set.names);
    // The view on show now names the category's file and caption.
    if (c_.listController->selectedNode() == setupNode_) c_.listController->TreeView1Change(setupNode_);
}

void CategoryController::FinishExisting(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    const auto k = static_cast<std::size_t>(setupNode_->parent()->indexOfChild(setupNode_));
    CategorySet set = currentSet();
    const store::Status s = RenameCategory(*c_.data, set, k, name, d.StoreRuleDialog());
    if (!s) {
        c_.dialogs->warn(QString::fromStdString(s.message()));
        return;
    }
    setupNode_->setText(0, QString::fromStdString(name));
    *c_.categoryTable = std::move(set.table);
    *c_.categoryNames = std::move(set.names);
    // The view on show now names the category's (new) file and caption.
    if (c_.listController->selectedNode() == setupNode_) c_.listController->TreeView1Change(setupNode_);
}

void CategoryController::DeleteThisList1Click() {
    QTreeWidgetItem* node = c_.listController->selectedNode();
    if (dialog_ || !isCategory(node)) return;
    QTreeWidgetItem* history = node->parent();
    const int i = history->indexOfChild(node);
    CategorySet set = currentSet();
    const CategoryClipCount count = CountCategoryClips(*c_.data, set, static_cast<std::size_t>(i));
    if (!c_.dialogs->confirm(QStringLiteral("Do you really want to delete this category?\n\n"
                                            "It holds %1 clip(s). %2 of them are kept only here and go back to "
                                            "Clip History; the others stay in Clip History, where they already are.")
                                 .arg(count.clips)
                                 .arg(count.onlyHere)))
        return;
    const app::ScopedBusy busy(*c_.switches);

    store::ItemHotkeyTable hotkeys = *c_.itemHotkeys;
    std::vector<int> cleared;
    for (std::size_t e = 0; e < hotkeys.size(); ++e) {
        store::ItemHotkey& h = hotkeys[e];
        if (h.NodeLevel != 1) continue;
        if (static_cast<int>(h.NodeIndex) == i) {
            h.ModifierIndex = -1;
            cleared.push_back(static_cast<int>(e));
        } else if (static_cast<int>(h.NodeIndex) > i) {
            // The categories after it move up one place in the tree.
            --h.NodeIndex;
        }
    }
    const DeleteCategoryResult r = DeleteCategory(*c_.data, set, static_cast<std::size_t>(i));
    if (!r.status && set.captions.size() == static_cast<std::size_t>(history->childCount())) {
        // Nothing was applied: the category stays as it was.
        c_.dialogs->warn(QString::fromStdString(r.status.message()));
        return;
    }
    {
        // The node goes without a fill of its (disappearing) view.
        const QSignalBlocker quiet(c_.tree);
        delete node;
    }
    *c_.categoryNames = set.names;
    *c_.categoryTable = set.table;
    for (int e : cleared) c_.hotkeys->unregisterHotkey(e + 4);
    *c_.itemHotkeys = std::move(hotkeys);
    warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    warnIfFailed(r.status);  // only the emptied file was left behind
    for (int k = 0; k < history->childCount(); ++k) {
        history->child(k)->setData(0, Qt::UserRole, static_cast<int>(browse::niCategory));
        if (c_.treeImages.size() > browse::niCategory) history->child(k)->setIcon(0, c_.treeImages[browse::niCategory]);
    }
    // The last category stays selected (the history when none is left).
    QTreeWidgetItem* select = history->childCount() > 0 ? history->child(history->childCount() - 1) : history;
    c_.tree->setCurrentItem(nullptr);
    c_.tree->setCurrentItem(select);
    if (r.returned > 0)
        c_.dialogs->warn(
            QStringLiteral("The category was deleted. %1 clip(s) kept only there are back in Clip History.")
                .arg(r.returned));
}

bool CategoryController::BETA21Click() {
    const std::size_t n = c_.listController->categoryCaptions().size();
    c_.dialogs->warn(QString::fromUtf8(kUpgradeMessage));
    const UpgradeResult r = UpgradeCategoryTable(*c_.categoryTable, n);
    if (!r.ok) {
        c_.dialogs->warn(QString::fromStdString(r.error));
        return false;
    }
    const store::Status s = SaveRules(*c_.data, r.table);
    if (!s) {
        c_.dialogs->warn(QString::fromStdString(s.message()));
        return false;
    }
    *c_.categoryTable = r.table;
    return true;
}

}  // namespace sb::organize
