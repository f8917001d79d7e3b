/*
 * Runs the Search... command. SpeedButton11Click opens the rule dialog with its scope panel and
 * holds the busy switch. When the dialog finishes, Finish runs the search if it was accepted,
 * clears the viewer and releases the busy switch. Run scans the chosen index files in steps under
 * a progress box, saves what it found and shows the Search Results node.
 */
#include "organize/search_controller.h"

#include "browse/clip_list_controller.h"
#include "organize/category_dialog.h"
#include "organize/search_scan.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTreeWidget>

namespace sb::organize {

TForm2* SearchController::dialog() const { return dialog_.data(); }

SearchController::SearchController(OrganizeContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

void SearchController::SpeedButton11Click() {
    // Run turns the event loop, so the button could be clicked again during a scan or while the
    // dialog is open.
    if (dialog_ || running_) return;
    QTreeWidgetItem* node = c_.listController->selectedNode();
    busy_.emplace(*c_.switches);
    dialog_ = new TForm2(c_.data->CategoryFolder() / "1.bmp", c_.window);
    // The dialog deletes itself on close; dialog_ is a QPointer, so it reads null once the dialog
    // is gone.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->LoadRuleDialog(store::NewCategoryBlock(), node ? node->text(0) : QString());
    dialog_->showScopePanel();
    connect(dialog_, &QDialog::finished, this, &SearchController::Finish);
    dialog_->show();
}

void SearchController::Finish(int result) {
    // Run is synchronous, so the rule and scope are taken, and the whole search runs, before the
    // busy switch is released below.
    if (dialog_ && result == QDialog::Accepted) Run(dialog_->StoreRuleDialog(), dialog_->searchAllCategories());
    c_.clearViewer();
    busy_.reset();
}

void SearchController::Run(const store::LineList& rule, bool allCategories) {
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SearchSource> sources;
    if (allCategories) {
        sources = AllCategorySources(*c_.data, c_.listController->categoryCaptions(), *c_.categoryNames);
    } else {
        QTreeWidgetItem* node = c_.listController->selectedNode();
        // Without a selected node, or with a node that has no parent, the current view's index is
        // searched. A category whose name is not a plain file name yields no sources at all.
        const bool category = node && node->parent();
        // A category whose name is no plain file name has no index file.
        if (!category || store::IsSafeCategoryName(node->text(0).toStdString()))
            sources.push_back({c_.data->IndexOfPrefix(c_.session->view().IndexPrefix).path(), false});
    }
    SearchScan scan(c_.data->env(), c_.data->File(store::kBufferFile), std::move(sources), SearchRule(rule));

    QProgressDialog progress(QStringLiteral("Searching..."), QStringLiteral("Stop"), 0, 1000, c_.window);
    progress.setWindowTitle(QStringLiteral("Search"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(200);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    // Step returns true once the scan is done; each call looks at up to stepRecords_ records, 4096
    // unless set.
    while (!scan.Step(stepRecords_)) {
        if (scan.total() > 0)
            progress.setValue(static_cast<int>(scan.scanned() * 1000 / std::max<std::int64_t>(1, scan.total())));
        progress.setLabelText(QStringLiteral("Searching... %1 found").arg(scan.matches()));
        QApplication::processEvents();
        if (progress.wasCanceled()) break;  // what was found so far is kept
    }
    progress.close();
    QApplication::restoreOverrideCursor();
    // Saved even after Stop, so the partial results are kept.
    const store::Status saved = SaveSearchResults(*c_.data, scan.results());
    running_ = false;
    if (!saved) c_.dialogs->warn(QString::fromStdString(saved.message()));
    // Only the first unreadable file is named.
    if (!scan.unreadable().empty())
        c_.dialogs->warn(QStringLiteral("The search skipped \"%1\", which cannot be read.")
                             .arg(QString::fromStdString(scan.unreadable().front())));
    QTreeWidgetItem* results = c_.listController->nodeOf(app::TreeNodeKind::SearchResults);
    if (!results) return;
    // Selecting the node that is already current changes nothing, so the list is refilled
    // directly.
    if (c_.tree->currentItem() == results)
        c_.listController->FillClipList();
    else
        c_.tree->setCurrentItem(results);
}

}  // namespace sb::organize
