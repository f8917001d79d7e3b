#include "organize/category_controller.h"

#include "browse/clip_list_controller.h"
#include "organize/category_dialog.h"
#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/data_upgrade.h"
#include "platform/desktop.h"
#include "shell/dialogs.h"
#include "store/index_paths.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace sb::organize {
namespace {

const QString kDuplicateName =
    QStringLiteral("You had already setuped a category with the same name, please change the cagegory name!");

}  // namespace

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
    // The new category's (empty) index file, so that its view lists nothing.
    warnIfFailed(CreateCategoryIndex(*c_.data, kNewCategoryName));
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
    // The file made for it stays, as an empty index nobody names.
    delete setupNode_;
    setupNode_ = nullptr;
    RemoveLastEntry(*c_.categoryTable);
}

void CategoryController::FinishNew(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    const int count = CountCategoriesNamed(c_.listController->categoryCaptions(), name);
    if (NameIsDuplicate(count, d.nameChanged(), true)) {
        c_.dialogs->warn(QStringLiteral(" ") + kDuplicateName);
        RemoveAddedNode();
        return;
    }
    if (name.empty() || !store::IsSafeCategoryName(name)) {
        c_.dialogs->warn(QStringLiteral("\"%1\" cannot be a category's name: it must be usable as a file name "
                                        "(no \"/\", not empty, not \".\" or \"..\").")
                             .arg(QString::fromStdString(name)));
        RemoveAddedNode();
        return;
    }
    store::CategoryTable table = *c_.categoryTable;
    const auto k = static_cast<std::size_t>(setupNode_->parent()->indexOfChild(setupNode_));
    const store::LineList rule = d.StoreRuleDialog();
    std::copy(rule.begin(), rule.end(), table.begin() + static_cast<std::ptrdiff_t>(store::RuleBlockStart(k)));
    store::CategoryNameList names = *c_.categoryNames;
    names.push_back(name);
    setupNode_->setText(0, QString::fromStdString(name));
    const store::Status s = SaveAddedCategory(*c_.data, name, {treeLines(), names, table});
    if (!s) {
        c_.dialogs->warn(QString::fromStdString(s.message()));
        RemoveAddedNode();
        return;
    }
    *c_.categoryTable = std::move(table);
    *c_.categoryNames = std::move(names);
    // The view on show now names the category's (new) file and caption.
    if (c_.listController->selectedNode() == setupNode_) c_.listController->TreeView1Change(setupNode_);
}

void CategoryController::FinishExisting(const TForm2& d) {
    const std::string name = CategoryNameFromField(d.nameText().toStdString());
    const int count = CountCategoriesNamed(c_.listController->categoryCaptions(), name);
    if (NameIsDuplicate(count, d.nameChanged(), false)) {
        c_.dialogs->warn(kDuplicateName);
        return;
    }
    if (name.empty() || !store::IsSafeCategoryName(name)) {
        c_.dialogs->warn(QStringLiteral("\"%1\" cannot be a category's name: it must be usable as a file name "
                                        "(no \"/\", not empty, not \".\" or \"..\").")
                             .arg(QString::fromStdString(name)));
        return;
    }
    const std::string oldName = setupNode_->text(0).toStdString();
    const auto k = static_cast<std::size_t>(setupNode_->parent()->indexOfChild(setupNode_));
    store::CategoryTable table = *c_.categoryTable;
    if (table.size() < store::RuleBlockStart(k + 1)) table.resize(store::RuleBlockStart(k + 1), "-1");
    const store::LineList rule = d.StoreRuleDialog();
    std::copy(rule.begin(), rule.end(), table.begin() + static_cast<std::ptrdiff_t>(store::RuleBlockStart(k)));
    store::CategoryNameList names = *c_.categoryNames;
    if (name != oldName) RenameCategoryLine(names, oldName, name);
    setupNode_->setText(0, QString::fromStdString(name));
    const RenameResult r = SaveRenamedCategory(*c_.data, oldName, name, {treeLines(), names, table});
    if (!r.status) {
        setupNode_->setText(0, QString::fromStdString(oldName));
        c_.dialogs->warn(QString::fromStdString(r.status.message()));
        return;
    }
    *c_.categoryTable = std::move(table);
    *c_.categoryNames = std::move(names);
    // The view on show now names the category's (new) file and caption.
    if (c_.listController->selectedNode() == setupNode_) c_.listController->TreeView1Change(setupNode_);
}

void CategoryController::DeleteThisList1Click() {
    QTreeWidgetItem* node = c_.listController->selectedNode();
    if (dialog_ || !isCategory(node)) return;
    if (!c_.dialogs->confirm(QStringLiteral("Do you really want to delete this category?"))) return;
    const shell::ScopedBusy busy(*c_.switches);
    QTreeWidgetItem* history = node->parent();
    const int i = history->indexOfChild(node);
    const std::string name = node->text(0).toStdString();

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
    store::CategoryNameList names = *c_.categoryNames;
    MarkCategoryLineDeleted(names, name);
    store::CategoryTable table = *c_.categoryTable;
    RemoveEntry(table, static_cast<std::size_t>(i));

    {
        // The node goes without a fill of its (disappearing) view.
        const QSignalBlocker quiet(c_.tree);
        delete node;
    }
    const store::Status s = SaveDeletedCategory(*c_.data, name, {treeLines(), names, table});
    if (!s) {
        // Nothing was lost: put the node back as it was.
        QTreeWidgetItem* back = AddCategoryNode(QString::fromStdString(name));
        history->removeChild(back);
        history->insertChild(i, back);
        c_.dialogs->warn(QString::fromStdString(s.message()));
        c_.tree->setCurrentItem(back);
        return;
    }
    *c_.categoryNames = std::move(names);
    *c_.categoryTable = std::move(table);
    for (int e : cleared) c_.hotkeys->unregisterHotkey(e + 4);
    *c_.itemHotkeys = std::move(hotkeys);
    warnIfFailed(c_.data->SaveHotkeys(*c_.itemHotkeys));
    for (int k = 0; k < history->childCount(); ++k) {
        history->child(k)->setData(0, Qt::UserRole, static_cast<int>(browse::niCategory));
        if (c_.treeImages.size() > browse::niCategory) history->child(k)->setIcon(0, c_.treeImages[browse::niCategory]);
    }
    // The last category stays selected (the history when none is left).
    QTreeWidgetItem* select = history->childCount() > 0 ? history->child(history->childCount() - 1) : history;
    c_.tree->setCurrentItem(nullptr);
    c_.tree->setCurrentItem(select);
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
