#pragma once
// The category commands of the main window: New Category, Category Setup
// (through the Category Manager TForm2), Delete Category and the upgrade of
// an old rule file.
#include "organize/organize_context.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QTreeWidgetItem;

namespace sb::organize {

class TForm2;
struct CategorySet;

class CategoryController : public QObject {
    Q_OBJECT
public:
    CategoryController(OrganizeContext context, QObject* parent);

    // SpeedButton5Click / AddNewList1Click: a category named "New Category",
    // then its setup dialog.
    void AddNewList1Click();
    // SpeedButton17Click: the setup dialog of the selected category.
    void SpeedButton17Click();
    // DeleteThisList1Click.
    void DeleteThisList1Click();
    // BETA21Click: true when the rule file was brought to the current form
    // (the command is then disabled).
    bool BETA21Click();

    // The dialog while it is open (for the tests and the end-to-end run).
    TForm2* dialog() const;

    // Saves the tree to List.dat as it is shown.
    store::LineList treeLines() const;

private:
    void SetTheKeyword1Click();
    void Finish(int result);
    void FinishNew(const TForm2& d);
    void FinishExisting(const TForm2& d);
    void RemoveAddedNode();
    // The stored categories of the tree model (a new one being set up left
    // out) and the rule tables in memory.
    CategorySet currentSet() const;
    // The category index of a tree node; none for any other node.
    std::optional<std::size_t> categoryOf(const QTreeWidgetItem* node) const;
    bool isCategory(const QTreeWidgetItem* node) const { return categoryOf(node).has_value(); }
    bool setupCategoryIsSelected() const;
    void warnIfFailed(const store::Status& status);

    OrganizeContext c_;
    bool setupIsForExisting_ = false;
    QPointer<TForm2> dialog_;
    std::optional<std::size_t> setupCategory_;  // the category the dialog is for
    std::optional<app::ScopedBusy> busy_;
};

}  // namespace sb::organize
