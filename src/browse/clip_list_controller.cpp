#include "browse/clip_list_controller.h"

#include "browse/category_tree_items.h"
#include "browse/clip_list_model.h"
#include "browse/clip_rows.h"
#include "store/category_tree.h"
#include "store/index_paths.h"
#include "store/line_list.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace sb::browse {

using app::niCategory;
using app::niCategorySelected;
using app::niHistory;
using app::niSearchResults;
using app::niTrash;
namespace {

constexpr int kColumns = 8;
constexpr int kHotkeyColumn = 7;  // not sorted

// Right presses, Ctrl+left presses and arrow-key releases of the list.
class ListEvents : public QObject {
public:
    ListEvents(ClipListController* list, QTreeView* view, ClipListModel& model, app::ClipSession& session,
               std::function<void()> showClip)
        : QObject(list), list_(list), view_(view), model_(model), session_(session), showClip_(std::move(showClip)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                // Right press: the row under the pointer joins the selection the
                // way the view does it, then the click action runs.
                QTimer::singleShot(0, list_, [list = list_] { list->ShowSelectedClip(); });
            } else if (me->button() == Qt::LeftButton && (me->modifiers() & Qt::ControlModifier)) {
                const QModelIndex at = view_->indexAt(me->position().toPoint());
                if (at.isValid()) {
                    session_.SetClipPosition(model_.recordPosition(at.row()));
                    showClip_();
                }
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // Every step of a held arrow key (auto-repeat releases too) shows the
            // clip it reaches.
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) list_->ShowSelectedClip();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ClipListController* list_;
    QTreeView* view_;
    ClipListModel& model_;
    app::ClipSession& session_;
    std::function<void()> showClip_;
};

QString FileText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

ClipListController::ClipListController(Widgets widgets, Hooks hooks, ClipListModel& model,
                                       app::CategoryTreeModel& tree, const store::DataFolder& data,
                                       app::Switches& switches, app::ClipSession& session,
                                       store::CategoryNameList& categoryNames, store::ItemHotkeyTable& itemHotkeys,
                                       QObject* parent)
    : QObject(parent), ui_(std::move(widgets)), hooks_(std::move(hooks)), model_(model), tree_(tree), data_(data),
      switches_(switches), session_(session), categoryNames_(categoryNames),
      itemHotkeys_(itemHotkeys) {
    connect(&tree_, &app::CategoryTreeModel::modelReset, this, &ClipListController::ShowTree);
    connect(&tree_, &app::CategoryTreeModel::categoryInserted, this, &ClipListController::ShowInsertedCategory);
    connect(&tree_, &app::CategoryTreeModel::categoryRenamed, this, &ClipListController::ShowRenamedCategory);
    connect(&tree_, &app::CategoryTreeModel::categoryRemoved, this, &ClipListController::ShowRemovedCategory);
}

// --- the tree widget over the tree model ---------------------------------------------

QTreeWidgetItem* ClipListController::itemOf(app::CategoryTreeModel::NodeId node) const {
    return TreeItemOf(ui_.TreeView1, node);
}

std::optional<app::CategoryTreeModel::NodeId> ClipListController::nodeOfItem(const QTreeWidgetItem* item) const {
    return TreeNodeOf(ui_.TreeView1, item);
}

std::optional<app::TreePlace> ClipListController::placeOf(const QTreeWidgetItem* item) const {
    const auto node = nodeOfItem(item);
    return node ? tree_.placeOf(*node) : std::nullopt;
}

QTreeWidgetItem* ClipListController::nodeAt(app::TreePlace place) const {
    const auto node = tree_.nodeAt(place);
    return node ? itemOf(*node) : nullptr;
}

QTreeWidgetItem* ClipListController::nodeOf(app::TreeNodeKind kind) const {
    const auto node = tree_.nodeOf(kind);
    return node ? itemOf(*node) : nullptr;
}

void ClipListController::SetNodeImage(QTreeWidgetItem* item, app::TreeNodeKind kind) const {
    int image = -1;
    switch (kind) {
    case app::TreeNodeKind::History: image = niHistory; break;
    case app::TreeNodeKind::Category: image = niCategory; break;
    case app::TreeNodeKind::Trash: image = niTrash; break;
    case app::TreeNodeKind::SearchResults: image = niSearchResults; break;
    case app::TreeNodeKind::Other: return;  // no role: listed as the history is
    }
    item->setData(0, Qt::UserRole, image);
    if (static_cast<std::size_t>(image) < ui_.treeImages.size())
        item->setIcon(0, ui_.treeImages[static_cast<std::size_t>(image)]);
}

void ClipListController::ShowTree() {
    QTreeWidget* t = ui_.TreeView1;
    const QSignalBlocker block(t);
    t->clear();
    std::vector<QTreeWidgetItem*> parents;
    const auto& nodes = tree_.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(nodes[i].caption)});
        parents.resize(static_cast<std::size_t>(nodes[i].depth));
        if (parents.empty()) {
            t->addTopLevelItem(item);
        } else {
            parents.back()->addChild(item);
        }
        parents.push_back(item);
        SetNodeImage(item, tree_.kindOf(i));
    }
    t->expandAll();
}

void ClipListController::ShowInsertedCategory(int k) {
    QTreeWidgetItem* history = historyNode();
    const auto node = tree_.nodeAt({k, 1});
    if (!history || !node) return;
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(tree_.captionOf(*node))});
    SetNodeImage(item, app::TreeNodeKind::Category);
    history->insertChild(k, item);
}

void ClipListController::ShowRenamedCategory(int k) {
    QTreeWidgetItem* item = nodeAt({k, 1});
    if (item) item->setText(0, QString::fromStdString(tree_.captionOf(*tree_.nodeAt({k, 1}))));
}

void ClipListController::ShowRemovedCategory(int k) {
    QTreeWidgetItem* history = historyNode();
    if (!history || k < 0 || k >= history->childCount()) return;
    // Not quietly: when it was the node on show, the node that takes its
    // place is listed (Delete Category blocks the tree's signals around this
    // and selects a node itself).
    delete history->child(k);
    for (int i = 0; i < history->childCount(); ++i) SetNodeImage(history->child(i), app::TreeNodeKind::Category);
}

QTreeWidgetItem* ClipListController::historyNode() const { return nodeOf(app::TreeNodeKind::History); }

QTreeWidgetItem* ClipListController::selectedNode() const { return ui_.TreeView1->currentItem(); }

int ClipListController::nodeImage(const QTreeWidgetItem* node) const {
    if (!node) return -1;
    bool ok = false;
    const int image = node->data(0, Qt::UserRole).toInt(&ok);
    return ok ? image : -1;
}

void ClipListController::TreeView1Change(QTreeWidgetItem* node) {
    if (!node) return;
    // An edit is saved into the view being left, before anything changes.
    session_.Leave();
    const app::ScopedBusy busy(switches_);
    ui_.SpeedButton11->setEnabled(true);
    ui_.TabControlPanel->setVisible(true);
    ui_.ToolBar1->setVisible(true);
    ui_.SpeedButton23->setEnabled(false);
    ui_.SpeedButton9->setEnabled(false);
    store::ViewRole role = store::ViewRole::History;
    std::string category;
    const int image = nodeImage(node);
    switch (image) {
    case niCategory:
    case niCategorySelected:
        role = store::ViewRole::Category;
        category = node->text(0).toStdString();
        break;
    case niTrash: role = store::ViewRole::Trash; break;
    case niSearchResults:
        role = store::ViewRole::SearchResults;
        ui_.SpeedButton11->setEnabled(false);
        break;
    default: break;
    }
    const auto& df = data_.root();
    // While a capture selects the history its clip stays in the viewer.
    session_.SelectView(store::IndexPrefixFor(df, role, category), store::ImageFolderFor(df, role), placeOf(node),
                        image, node->text(0).toStdString(), keepClipOnShow_);
    if (session_.view().RefillOnSelect) FillClipList();
    ui_.CategoryPanel->setText(QStringLiteral("Category:  ") + node->text(0));
}

void ClipListController::FillClipList() {
    session_.Clear();
    ui_.Edit1->clear();
    if (auto names = data_.LoadList(store::kCategoryNameFile)) categoryNames_ = *names;

    QTreeWidgetItem* node = selectedNode();
    ViewNode view;
    if (node) {
        view.text = node->text(0).toStdString();
        const app::TreePlace place = placeOf(node).value_or(app::TreePlace{});
        view.index = static_cast<std::uint32_t>(place.index);
        view.level = static_cast<std::uint32_t>(place.level);
        const int role = nodeImage(node);
        view.holdsItemHotkeys = role != niTrash && role != niSearchResults;
    }
    const std::filesystem::path indexPath = data_.IndexOfPrefix(session_.view().IndexPrefix).path();
    // A category name that is not a plain file name has no index of its own.
    const bool usable = view.level == 0 || store::IsSafeCategoryName(view.text);
    LoadedRows loaded;
    if (usable) loaded = LoadRows(data_.env(), indexPath, view, categoryNames_, itemHotkeys_);
    model_.fill(std::move(loaded.rows));
    if (!loaded.status) hooks_.deferMessage(QString::fromStdString(loaded.status.message()));
    ui_.NumberPanel->setText(QStringLiteral("Number: %1").arg(model_.allRowCount()));
}

bool ClipListController::LoadTree(const QString& historyCaption) {
    const auto path = data_.File(store::kTreeFile);
    store::Status tooLarge;
    const auto lines = data_.LoadList(store::kTreeFile, &tooLarge);
    if (!lines) {
        hooks_.message(QStringLiteral("Cannot open \"%1\".").arg(FileText(path)));
        return false;
    }
    store::ParsedTree tree = store::ParseTreeLines(*lines);
    if (!tree.error.empty() || tree.nodes.empty()) {
        // The file is left as it is; the session works with a plain tree.
        hooks_.message(
            !tooLarge ? QString::fromStdString(tooLarge.message()) :
            QStringLiteral("\"%1\" is damaged (%2). Scrapbinder shows a plain tree instead and leaves the "
                           "file unchanged.")
                .arg(FileText(path), QString::fromStdString(tree.error.empty() ? "it is empty" : tree.error)));
        tree = store::ParseTreeLines(store::DefaultTreeLines(historyCaption.toStdString()));
    }
    tree_.reset(std::move(tree.nodes));  // the widget follows, quietly
    if (QTreeWidgetItem* history = historyNode()) {
        const QSignalBlocker block(ui_.TreeView1);
        ui_.TreeView1->setCurrentItem(history);
    }
    // The selection handler without the fill: start-up fills once, later.
    const bool refill = session_.view().RefillOnSelect;
    session_.SetRefillOnSelect(false);
    TreeView1Change(ui_.TreeView1->currentItem());
    session_.SetRefillOnSelect(refill);
    return true;
}

void ClipListController::SetupListColumns() {
    // The designed widths, widened where today's fonts need more room for a
    // typical value or the caption, so that sizes, dates with their time,
    // numbers and hotkeys are not cut.
    static constexpr int kWidths[kColumns] = {245, 44, 100, 45, 65, 93, 110, 85};
    static const char* const kTypical[kColumns] = {
        "",  // titles are cut anyway
        "1000000", "00/00/0000  00:00:00 PM", "99999", "Clip History", "", "", "Ctrl + Shift + W",
    };
    QTreeView* list = ui_.ListView1;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    const QFontMetrics rows(list->font());
    const QFontMetrics captions(header->font());
    // Room around the text: the cell's margins, and the sort mark a style may draw.
    const int padding = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 12;
    // Told of a resized column, the tree view lays out every row on its next
    // turn, hidden or not: at start-up, with the history just filled, that
    // is every row of it before the tray icon is docked. The header keeps
    // the widths without telling; a hidden list is laid out once start-up is
    // over, so that showing it first costs no more than before.
    {
        const QSignalBlocker quiet(header);
        for (int c = 0; c < kColumns; ++c) {
            const int value = rows.horizontalAdvance(QString::fromLatin1(kTypical[c]));
            const int caption = captions.horizontalAdvance(ClipColumnCaption(c));
            header->resizeSection(c, std::max({kWidths[c], value + padding, caption + padding}));
        }
    }
    constexpr int kAfterStartUpMs = 300;
    QTimer::singleShot(kAfterStartUpMs, list, [list] {
        if (!list->isVisible()) list->doItemsLayout();
    });
}

std::vector<std::string> ClipListController::categoryCaptions() const { return tree_.categories(); }

void ClipListController::selectHistoryNode(bool keepClipOnShow) {
    QTreeWidgetItem* history = historyNode();
    if (!history || ui_.TreeView1->currentItem() == history) return;
    const bool was = keepClipOnShow_;
    keepClipOnShow_ = keepClipOnShow;
    ui_.TreeView1->setCurrentItem(history);
    keepClipOnShow_ = was;
}

void ClipListController::insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength,
                                           std::int64_t recordCount) {
    session_.RenameView(data_.IndexPrefix(store::ViewRole::History));
    model_.insertTop(MakeCapturedRow(record, contentLength, recordCount, categoryNames_));
    QTreeView* list = ui_.ListView1;
    const QModelIndex first = model_.index(0, 0);
    // Told of the new selection and current row, a shown tree view works out
    // their places on the spot and so lays out every row of the history
    // inside the capture. For a clip from the command line that would come
    // before its --add is answered: there the view is not told (its own
    // list handler is called instead) and lays out right after, once, with
    // the row on top, painting the selection and the current row as they are
    // then. An open editor (to be committed) or a screen reader (told of the
    // new row) hears of the change at once all the same.
    const auto editing = [list] {
        const auto children = list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return std::any_of(children.begin(), children.end(), [](const QWidget* w) { return w->isVisible(); });
    };
    if (layoutAfterCapture_ && list->isVisible() && !editing() && !QAccessible::isActive()) {
        {
            const QSignalBlocker quiet(list->selectionModel());
            list->clearSelection();
            list->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        }
        list->setAttribute(Qt::WA_InputMethodEnabled, (first.flags() & Qt::ItemIsEditable) != 0);
        SelectionChanged();
        // Before the next paint: left to it, the layout would ask for a second one.
        QMetaObject::invokeMethod(
            list, [list] { (void)list->visualRect(list->model()->index(0, 0)); }, Qt::QueuedConnection);
    } else {
        list->clearSelection();
        list->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A hidden list (the program lives in the tray) has nothing to
        // repaint for its new current row; told of it, the tree view would
        // lay out every row of the history for each captured clip. It lays
        // out once when it is shown.
        const QSignalBlocker quiet(list->isVisible() ? nullptr : list->selectionModel());
        list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    list->scrollToTop();
    ui_.NumberPanel->setText(QStringLiteral("Number: %1").arg(model_.allRowCount()));
}

// --- clicks, keys and the header ---------------------------------------------------

void ClipListController::SelectionChanged() {
    if (session_.view().AutoShowOnSelect) ShowSelectedClip();
}

void ClipListController::ShowSelectedClip() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    session_.SetClipPosition(model_.recordPosition(rows.front().row()));
    hooks_.showClip();
}

void ClipListController::ConnectListView() {
    QTreeView* list = ui_.ListView1;
    connect(ui_.TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    // A click shows the clip once the click has changed the selection.
    connect(list, &QTreeView::clicked, this, [this](const QModelIndex&) { ShowSelectedClip(); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
    auto* filter = new ListEvents(this, list, model_, session_, hooks_.showClip);
    list->viewport()->installEventFilter(filter);
    list->installEventFilter(filter);

    connect(list->header(), &QHeaderView::sectionClicked, this, &ClipListController::SortByColumn);
    // The header click sorts by the program's own rules. Turning the view's
    // sorting off also makes the header unclickable, so that comes first.
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
}

void ClipListController::SortByColumn(int column) {
    const bool ascending = session_.ToggleSortDirection();
    QTreeView* list = ui_.ListView1;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (column == kHotkeyColumn || selected.isEmpty()) return;
    std::vector<std::int64_t> positions;
    for (const QModelIndex& i : selected) positions.push_back(model_.recordPosition(i.row()));
    const std::int64_t current = model_.recordPosition(list->currentIndex().row());
    model_.sortByColumn(column, ascending);
    // The same clips stay selected, and the first of them in view.
    QItemSelection selection;
    for (std::int64_t p : positions) {
        const int row = model_.rowOfPosition(p);
        if (row >= 0) selection.select(model_.index(row, 0), model_.index(row, kColumns - 1));
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const int currentRow = model_.rowOfPosition(current);
    if (currentRow >= 0)
        list->selectionModel()->setCurrentIndex(model_.index(currentRow, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty()) list->scrollTo(selection.indexes().front());
}

void ClipListController::SelectAllItems() {
    if (const auto place = placeOf(selectedNode())) session_.SetShownFrom(*place);
    if (model_.rowCount() == 0) return;
    QTreeView* list = ui_.ListView1;
    list->setFocus();
    list->selectionModel()->select(model_.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ShowSelectedClip();
    list->selectAll();
}

void ClipListController::Step(int key) {
    QTreeView* list = ui_.ListView1;
    if (!list->selectionModel()->hasSelection()) return;
    list->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
}

void ClipListController::PreviousItem() { Step(Qt::Key_Up); }

void ClipListController::NextItem() { Step(Qt::Key_Down); }

}  // namespace sb::browse
