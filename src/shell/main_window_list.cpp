// The category tree's selection and the clip list: which view is on show,
// filling and sorting the list, and turning clicks and keys into shows.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "browse/clip_rows.h"
#include "store/index_paths.h"
#include "store/line_list.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace sb::shell {

// LoadTree adds the history as top-level item 0, so this is the history node; it is null while the
// tree is empty.
QTreeWidgetItem* TForm1::historyNode() const { return ui_.TreeView1->topLevelItem(0); }

QTreeWidgetItem* TForm1::selectedNode() const { return ui_.TreeView1->currentItem(); }

// Reads the picture number that LoadTree's setImage stores under Qt::UserRole in column 0. A null
// node, or data that does not convert to int, gives -1, which TreeView1Change handles in its
// default branch as the history.
int TForm1::nodeImage(const QTreeWidgetItem* node) const {
    if (!node) return -1;
    bool ok = false;
    const int image = node->data(0, Qt::UserRole).toInt(&ok);
    return ok ? image : -1;
}

// Runs on each change of the tree's current item, connected in ConnectListView, and once from
// LoadTree with RefillOnSelect cleared. It saves a pending edit, clears the viewer, points the
// view's index prefix and image folder at the node's store, refills the list if allowed and shows
// the caption in status panel 0.
void TForm1::TreeView1Change(QTreeWidgetItem* node) {
    if (!node) return;
    // Busy stays true for the whole switch; there is no return between here and the reset at the
    // end.
    state_.Switches.Busy = true;
    ui_.SpeedButton11->setEnabled(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ToolBar1->setVisible(true);
    ui_.SpeedButton23->setEnabled(false);
    ui_.SpeedButton9->setEnabled(false);
    // This comes before the index prefix changes below, so the saved edit still goes to the view
    // that is being left.
    if (ui_.SpeedButton28->isChecked()) SpeedButton28Click();  // saves an edit into the view being left
    // While a capture selects the history its clip stays in the viewer.
    if (!state_.Switches.CaptureInProgress) {
        // Tab 1 is the HTML tab, the second caption added to TabControl1, so the HTML view is
        // cleared only when it is the one on show.
        if (ui_.TabControl1->currentIndex() == 1) ClearHtmlView();
        ui_.Memo1->clear();
        SetViewerText({});
    }

    const auto& df = state_.DataFolder;
    // The node's picture chooses the store. A history child marked niCategory uses its own caption
    // for the prefix; niHistory and the -1 of a node without a picture both reach the default
    // branch and show the history.
    switch (nodeImage(node)) {
    case niCategory:
    case niCategorySelected:
        state_.View.IndexPrefix = store::IndexPrefixFor(df, store::ViewRole::Category, node->text(0).toStdString());
        state_.View.ImageFolder = store::ImageFolderFor(df, store::ViewRole::Category);
        break;
    case niTrash:
        state_.View.IndexPrefix = store::IndexPrefixFor(df, store::ViewRole::Trash);
        state_.View.ImageFolder = store::ImageFolderFor(df, store::ViewRole::Trash);
        break;
    case niSearchResults:
        state_.View.IndexPrefix = store::IndexPrefixFor(df, store::ViewRole::SearchResults);
        state_.View.ImageFolder = store::ImageFolderFor(df, store::ViewRole::SearchResults);
        // Search is turned off while the search results themselves are on show; every other branch
        // leaves it on from the start of the method.
        ui_.SpeedButton11->setEnabled(false);
        break;
    default:
        state_.View.IndexPrefix = store::IndexPrefixFor(df, store::ViewRole::History);
        state_.View.ImageFolder = store::ImageFolderFor(df, store::ViewRole::History);
        break;
    }
    // With RefillOnSelect false, as LoadTree sets it during start-up, the list keeps its old rows
    // and only the prefix and folder change.
    if (state_.View.RefillOnSelect) FillClipList();
    ui_.StatusPanels[0]->setText(QStringLiteral("Category:  ") + node->text(0));
    state_.Switches.Busy = false;
}

// Reloads the category names on each fill so names changed since start-up are used, describes the
// selected node as a browse::ViewNode (caption, row under its parent or among the top-level items,
// level 0 or 1) and loads that view's rows into the model.
void TForm1::FillClipList() {
    state_.View.ShownPosition = -1;
    state_.ClipInViewer = false;
    ui_.Edit1->clear();
    // When the names file cannot be read the list already held is kept.
    if (auto names = store::LoadLineList(state_.DataFolder / store::kCategoryNameFile)) state_.CategoryNameList = *names;

    QTreeWidgetItem* node = selectedNode();
    browse::ViewNode view;
    if (node) {
        view.text = node->text(0).toStdString();
        const QTreeWidgetItem* parent = node->parent();
        view.index = static_cast<std::uint32_t>(parent ? parent->indexOfChild(node)
                                                       : ui_.TreeView1->indexOfTopLevelItem(node));
        // Any node with a parent counts as level 1; only top-level nodes are level 0.
        view.level = parent ? 1u : 0u;
    }
    const std::filesystem::path indexPath = store::IndexPathFromPrefix(state_.View.IndexPrefix);
    // A category name that is not a plain file name has no index of its own.
    const bool usable = view.level == 0 || store::IsSafeCategoryName(view.text);
    browse::LoadedRows loaded;
    if (usable) loaded = browse::LoadRows(indexPath, view, state_.CategoryNameList, state_.ItemHotkeyTable);
    // fill runs even after a failed load, so rows of the view that was left never stay on show
    // under the new caption.
    listModel_->fill(std::move(loaded.rows));
    if (!loaded.status) DeferMessage(QString::fromStdString(loaded.status.message()));
    // The count is read from the model after the fill, so it is 0 when nothing could be loaded.
    ui_.StatusPanels[1]->setText(QStringLiteral("Number: %1").arg(listModel_->rowCount()));
}

// Wires the tree's current-item change to TreeView1Change and clicks, keys, header clicks and the
// select and step commands to showing clips. Each call adds another set of connections and another
// event filter, so it is meant to run once.
void TForm1::ConnectListView() {
    QTreeView* list = ui_.ListView1;
    connect(ui_.TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });

    // Acts only when exactly one row is selected; none or several show nothing. The row goes
    // through the model's recordPosition, so the right clip is shown whatever order the rows are
    // sorted in.
    auto clickAction = [this] {
        const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
        if (rows.size() != 1) return;
        state_.View.ClipPosition = listModel_->recordPosition(rows.front().row());
        ShowClip();
    };
    // A click shows the clip once the click has changed the selection.
    connect(list, &QTreeView::clicked, this, [clickAction](const QModelIndex&) { clickAction(); });
    // A selection change shows the clip only while AutoShowOnSelect is set; otherwise only clicks
    // and keys do.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, clickAction] {
        if (state_.View.AutoShowOnSelect) clickAction();
    });

    // Filters mouse presses on the list's viewport, where they arrive, and key releases on the
    // list itself. It never consumes an event, so the view still moves the selection as usual.
    class ListEvents : public QObject {
    public:
        ListEvents(TForm1* window, std::function<void()> click) : QObject(window), window_(window), click_(click) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* me = static_cast<QMouseEvent*>(event);
                QTreeView* list = window_->ui().ListView1;
                // The zero-delay single shot runs click_ after this press has been let through and
                // the view has changed the selection.
                if (me->button() == Qt::RightButton) {
                    // Right press: the row under the pointer joins the selection the
                    // way the view does it, then the click action runs.
                    QTimer::singleShot(0, window_, click_);
                } else if (me->button() == Qt::LeftButton && (me->modifiers() & Qt::ControlModifier)) {
                    // A Ctrl-click can leave several rows selected, which the click action
                    // refuses, so the clip under the pointer is shown directly from its row.
                    const QModelIndex at = list->indexAt(me->position().toPoint());
                    if (at.isValid()) {
                        window_->state().View.ClipPosition = window_->listModel().recordPosition(at.row());
                        window_->ShowClip();
                    }
                }
            } else if (event->type() == QEvent::KeyRelease) {
                // Every step of a held arrow key (auto-repeat releases too) shows the
                // clip it reaches.
                auto* ke = static_cast<QKeyEvent*>(event);
                // The release comes after the press has moved the current row, so the click action
                // sees the row the key reached.
                if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) click_();
            }
            // The base filter returns false, so the view still handles the event.
            return QObject::eventFilter(watched, event);
        }

    private:
        TForm1* window_;
        std::function<void()> click_;
    };
    // The filter's QObject parent is the window, which owns and deletes it.
    auto* filter = new ListEvents(this, clickAction);
    list->viewport()->installEventFilter(filter);
    list->installEventFilter(filter);

    // Re-sorts by the clicked column and keeps the same clips selected. The direction flips first,
    // so a click on column 7 or with nothing selected still changes the direction of the next
    // sort.
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        state_.View.SortAscending = !state_.View.SortAscending;
        const QModelIndexList selected = ui_.ListView1->selectionModel()->selectedRows();
        if (column == 7 || selected.isEmpty()) return;
        // Rows move during the sort, so the selection is kept as record positions and looked up
        // again afterwards.
        std::vector<std::int64_t> positions;
        for (const QModelIndex& i : selected) positions.push_back(listModel_->recordPosition(i.row()));
        const std::int64_t current = listModel_->recordPosition(ui_.ListView1->currentIndex().row());
        listModel_->sortByColumn(column, state_.View.SortAscending);
        // The same clips stay selected, and the first of them in view.
        QItemSelection selection;
        for (std::int64_t p : positions) {
            const int row = listModel_->rowOfPosition(p);
            // Each row is selected from column 0 to column 7, the whole width of the eight columns
            // SetupListColumns sizes.
            if (row >= 0) selection.select(listModel_->index(row, 0), listModel_->index(row, 7));
        }
        ui_.ListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate sets the current row without changing the selection just restored; a position
        // no longer found gives -1 and the current row is left alone.
        const int currentRow = listModel_->rowOfPosition(current);
        if (currentRow >= 0)
            ui_.ListView1->selectionModel()->setCurrentIndex(listModel_->index(currentRow, 0),
                                                             QItemSelectionModel::NoUpdate);
        if (!selection.isEmpty()) ui_.ListView1->scrollTo(selection.indexes().front());
    });
    list->header()->setSectionsClickable(true);
    // With sorting off the view never sorts the model by itself; only the header handler above
    // does.
    list->setSortingEnabled(false);  // the header click sorts by the program's own rules

    // Records where the list was shown from, selects row 0 and runs the click action, which shows
    // the first clip only if row 0 is then the sole selected row, then selects every row. The
    // selection change from selectAll leaves several rows selected, so the click action does
    // nothing more.
    connect(ui_.SelectAllItems1, &QAction::triggered, this, [this, clickAction] {
        QTreeWidgetItem* node = selectedNode();
        if (node) {
            state_.View.ShownFromIndex =
                node->parent() ? node->parent()->indexOfChild(node) : ui_.TreeView1->indexOfTopLevelItem(node);
            state_.View.ShownFromLevel = node->parent() ? 1 : 0;
        }
        // On an empty list the node is still recorded but nothing is selected.
        if (listModel_->rowCount() == 0) return;
        ui_.ListView1->setFocus();
        ui_.ListView1->selectionModel()->select(listModel_->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        clickAction();
        ui_.ListView1->selectAll();
    });
    // Sends an arrow-key press and release straight to the list: the press moves the current row
    // and the release reaches the event filter, which shows the clip there. Without any selection
    // nothing happens.
    auto step = [this](Qt::Key key) {
        if (!ui_.ListView1->selectionModel()->hasSelection()) return;
        ui_.ListView1->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(ui_.ListView1, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(ui_.ListView1, &release);
    };
    // The two viewer buttons and the tray menu's next and previous items all share the same step.
    connect(ui_.SpeedButton29, &QToolButton::clicked, this, [step] { step(Qt::Key_Up); });
    connect(ui_.SpeedButton30, &QToolButton::clicked, this, [step] { step(Qt::Key_Down); });
    connect(ui_.MoveUp1, &QAction::triggered, this, [step] { step(Qt::Key_Up); });
    connect(ui_.MoveDownClip1, &QAction::triggered, this, [step] { step(Qt::Key_Down); });
}

}  // namespace sb::shell
