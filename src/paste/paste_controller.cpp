/*
 * Drives pasting from the clip list into another program's window. It follows the active window to
 * keep target_, the window pastes go to, and names it in the status panel. Each paste is a list of
 * PasteActions run by the PasteRunner, and the paste key table is read again before every run.
 * Quick paste, form paste and item hotkeys build those lists from the list's selection or the item
 * hotkey table; a form paste is stopped when rows change, because its plan is made of row
 * positions. Connect must be called once to start following windows and list changes.
 */
#include "paste/paste_controller.h"

#include "browse/category_tree_items.h"
#include "browse/clip_list_model.h"
#include "paste/hotkey_text.h"
#include "platform/clipboard.h"
#include "platform/key_sender.h"
#include "app/dialogs.h"
#include "store/index_paths.h"
#include "store/ini_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace sb::paste {
namespace {

// The main window's caption, and the caption the application window carries:
// a merged text put on the clipboard under the latter is captured as a new clip.
constexpr const char* kMainWindowCaption = "Scrapbinder";
constexpr const char* kApplicationTitle = "Scrapbinder 4.0";

}  // namespace

// The tracker is given IsOwnWindow so that it can tell this program's windows apart. runner_ is a
// child QObject of the controller and is destroyed with it.
PasteController::PasteController(Widgets widgets, Services services, Hooks hooks, browse::ClipListModel& model,
                                 const app::CategoryTreeModel& tree, const store::DataFolder& data, store::ClipBuffer& buffer, app::ClipSession& session,
                                 store::ItemHotkeyTable& itemHotkeys, QObject* parent)
    : QObject(parent), ui_(widgets), services_(services), hooks_(std::move(hooks)), model_(model), tree_(tree), data_(data),
      buffer_(buffer), session_(session), itemHotkeys_(itemHotkeys), runner_(new PasteRunner(this)),
      tracker_(services.windows,
               [this](platform::WindowId w, const std::string& title) { return IsOwnWindow(w, title); }) {}

// Installs an empty active-window callback in place of the one Connect set, which calls into this
// object.
PasteController::~PasteController() { services_.windows.watchActiveWindow({}); }

void PasteController::Connect() {
    // When this program becomes active again, the target is taken afresh from the tracker.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) FindPasteTarget();
    });
    // The window in front at start, then every window the user goes to.
    FollowActiveWindow(services_.windows.activeWindow());
    services_.windows.watchActiveWindow([this](platform::WindowId w) { FollowActiveWindow(w); });
    // Positions in the list mean nothing once it is filled anew.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // StopFormPasteOnRowChange runs first, while the runner may still be running, so a form
        // paste reports why it stopped; Cancel then also stops any other sequence.
        StopFormPasteOnRowChange();
        Cancel();
    });
    // Inserted or removed rows stop only a form paste; a quick paste holds no row positions.
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { StopFormPasteOnRowChange(); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { StopFormPasteOnRowChange(); });
}

void PasteController::FollowActiveWindow(platform::WindowId window) {
    tracker_.ActiveWindowChanged(window);
    // The status bar names the target as soon as the user works somewhere else.
    if (const auto choice =
            PasteCandidate(services_.windows, window,
                           [this](platform::WindowId w, const std::string& t) { return IsOwnWindow(w, t); })) {
        // target_ and the panel change only when PasteCandidate gives a choice; otherwise the last
        // target stays.
        target_ = choice->window;
        ui_.TargetPanel->setText(QString::fromStdString(PasteTargetText(choice->title)));
    }
}

void PasteController::StopFormPasteOnRowChange() {
    if (!formPaste_ || !runner_->running()) return;
    Cancel();
    ShowFailure(FormPasteRowsChangedText());
}

bool PasteController::IsOwnWindow(platform::WindowId window, const std::string& title) const {
    // Captions are matched first, which works on every platform. Only under xcb are native window
    // ids compared as well.
    if (title == kMainWindowCaption || title == kApplicationTitle) return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // Widgets that have no native window yet are skipped, because calling winId() on them
        // would create one.
        if (w->testAttribute(Qt::WA_WState_Created) && static_cast<platform::WindowId>(w->winId()) == window)
            return true;
    }
    return false;
}

void PasteController::FindPasteTarget() {
    const auto choice = tracker_.Target();
    if (!choice) return;
    target_ = choice->window;
    ui_.TargetPanel->setText(QString::fromStdString(PasteTargetText(choice->title)));
}

// --- the list's selection ---------------------------------------------------------------

std::vector<int> PasteController::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : ui_.ListView1->selectionModel()->selectedRows()) rows.push_back(i.row());
    // Sorted because the selection model gives rows in no fixed list order; MagicFormPaste and the
    // merges rely on ascending order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PasteController::ClearSelection() {
    // The setting is put back afterwards exactly as it was, on or off.
    const bool autoShow = session_.view().AutoShowOnSelect;
    session_.SetAutoShowOnSelect(false);  // a deselection shows nothing
    ui_.ListView1->selectionModel()->clearSelection();
    session_.SetAutoShowOnSelect(autoShow);
}

void PasteController::SelectOnly(int row) {
    QItemSelectionModel* sel = ui_.ListView1->selectionModel();
    // A row out of range, such as the -1 that MagicFormPaste passes after its last shown row,
    // clears the selection instead.
    if (row < 0 || row >= model_.rowCount()) {
        ClearSelection();
        return;
    }
    const QModelIndex index = model_.index(row, 0);
    // The current index moves without touching the selection; ClearAndSelect then makes the whole
    // row the only one selected.
    sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    sel->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui_.ListView1->scrollTo(index);
}

// --- sequences ------------------------------------------------------------------------

void PasteController::ReloadPasteKeys() {
    store::Env& env = data_.env();
    // The option file is read on every run, so edited paste keys take effect at the next paste. A
    // missing or unreadable file passes empty text to ReadPasteKeys together with the defaults.
    const auto text = store::ReadIniText(env, env.ResolveCaseInsensitive(data_.root(), store::kOptionFile));
    keyTable_ = ReadPasteKeys(text ? *text : std::string(), DefaultPasteKeys());
}

void PasteController::ShowFailure(const QString& text) { ui_.TargetPanel->setText(text); }

void PasteController::Run(std::vector<PasteAction> actions, std::function<void()> after) {
    ReloadPasteKeys();
    // Every run starts as a plain paste; MagicFormPaste sets formPaste_ only after starting its
    // own run.
    formPaste_ = false;
    runner_->start(std::move(actions),
                   [this, after = std::move(after)](PasteRunner::Ending ending, const QString& failure) {
                       // The after callback runs for any ending, before a failure text is shown.
                       if (after) after();
                       if (ending == PasteRunner::Ending::Failed) ShowFailure(failure);
                   });
}

void PasteController::Cancel() { runner_->cancel(); }

void PasteController::SendPasteKeys() {
    const PasteServices s = services();
    // There is no raise step: the keystroke goes to the window in front.
    Run({WaitForModifierRelease(s), SendPasteKeystroke(s)});
}

void PasteController::QuickPaste1Click() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    // Two or more rows are merged onto the clipboard first; with one row, the clipboard is left as
    // it is.
    if (rows.size() > 1) {
        const std::string text = CollectSelectedText();
        hooks_.writeOwnClipboard([&] { services_.clipboard.setText(text); });
    }
    const PasteServices s = services();
    // Raises the target, waits until the hotkey's modifiers are let go, then sends the keystroke
    // suited to the window in front.
    Run({RaiseTarget(s, target_), WaitForModifierRelease(s), SendPasteKeystroke(s)});
}

void PasteController::MagicFormPaste(int n) {
    const std::vector<int> rows = selectedRows();
    if (rows.empty() || n < 1) return;
    // The first selected row and the rows shown after it, in list order:
    // rows the filter box hides are stepped over. One more than is pasted,
    // for the row selected after the last paste.
    std::vector<int> shown;
    // Collects up to n + 1 shown rows. Example: first selected row 3, n = 2, row 4 hidden, 10
    // rows. shown is then 3, 5, 6, so the clips of rows 3 and 5 are pasted and row 6 is left
    // selected.
    for (int row = rows.front(); row < model_.rowCount() && static_cast<int>(shown.size()) <= n; ++row) {
        if (!ui_.ListView1->isRowHidden(row, QModelIndex())) shown.push_back(row);
    }
    // Fewer shown rows than n shrink n. With only rows 3 and 5 shown and n = 5, n becomes 2, and
    // the last select gets -1, which clears the selection.
    n = std::min<int>(n, static_cast<int>(shown.size()));
    // n is 0 here only when no row from the first selected one onwards is shown.
    if (n < 1) return;
    const PasteServices s = services();
    auto t0 = std::make_shared<platform::Clock::TimePoint>();
    // t0 is marked before the raise, so the first pause also counts the time the raise took.
    std::vector<PasteAction> actions{MarkTime(s, t0), RaiseTarget(s, target_),
                                     Do("auto show on", [this] { session_.SetAutoShowOnSelect(true); })};
    for (int k = 1; k <= n; ++k) {
        actions.push_back(WaitForModifierRelease(s));
        // The user may have gone to another window meanwhile.
        actions.push_back(CheckFocus(s, target_));
        actions.push_back(SendPasteKeystroke(s));
        actions.push_back(SendTab(s));
        // ClearSelection holds auto show off while it clears, so the deselection shows nothing.
        actions.push_back(Do("deselect", [this] { ClearSelection(); }));
        actions.push_back(WaitSince(s, t0, kFormPasteSpacing));
        // The next clip is shown, and so put on the clipboard by magic paste.
        const int next = k < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(k)] : -1;
        actions.push_back(Do("select next", [this, next] { SelectOnly(next); }));
        actions.push_back(MarkTime(s, t0));
    }
    (void)services_.hotkeys.registerHotkey(kCancelPasteHotkey, 0, 27);  // Esc
    // The end callback runs for any ending and undoes the cancel hotkey, auto show and the
    // form-paste flag.
    Run(std::move(actions), [this] {
        formPaste_ = false;
        session_.SetAutoShowOnSelect(false);
        services_.hotkeys.unregisterHotkey(kCancelPasteHotkey);
    });
    // Set after the start; it is false if the runner is no longer running at this point.
    formPaste_ = runner_->running();
}

// --- collecting, merge and copy -------------------------------------------------------

std::string PasteController::CollectSelectedText() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return {};
    std::vector<std::int64_t> records;
    // Records are gathered in ascending row order, so the merged text follows the list order.
    for (int row : rows) records.push_back(model_.recordPosition(row));
    // Collecting a selection also clears it, with auto show held off.
    ClearSelection();
    const CollectedText collected = CollectClipTexts(data_.IndexOfPrefix(session_.view().IndexPrefix), buffer_, records);
    if (collected.unreadable > 0)
        services_.dialogs.warn(
            QStringLiteral("%1 of the selected clips could not be read from \"%2\"; each gave an empty line.")
                .arg(collected.unreadable)
                .arg(QString::fromStdString(buffer_.path().string())));
    return collected.text;
}

void PasteController::ToNewClp1Click() {
    // Merging needs at least two selected clips.
    if (selectedRows().size() < 2) return;
    const std::string text = CollectSelectedText();
    hooks_.storeOwnTextAsClip(text, kApplicationTitle);
}

void PasteController::ToFile1Click() {
    if (selectedRows().size() < 2) return;
    const std::string text = CollectSelectedText();
    const auto file = services_.dialogs.saveFile(QStringLiteral("Save As"), "Mergeclip",
                                                 QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!file) return;
    // Lines are written with CR LF and the file is replaced atomically. A failed write gives a
    // warning naming the file and the reason.
    const store::Status status = data_.env().ReplaceFileAtomically(*file, WithCrLf(text));
    if (!status)
        services_.dialogs.warn(QStringLiteral("Cannot write the merged clips to \"%1\": %2")
                                   .arg(QString::fromStdString(file->string()),
                                        QString::fromStdString(status.message())));
}

void PasteController::CopySelectClips1Click() {
    // Unlike the merges, one selected clip is enough here.
    if (selectedRows().empty()) return;
    const std::string text = CollectSelectedText();
    hooks_.writeOwnClipboard([&] { services_.clipboard.setText(text); });
}

// --- item hotkeys -----------------------------------------------------------------------

void PasteController::RegisterItemHotkeys() {
    // Entries past 108 name no clip the list or the Item Manager shows.
    const std::size_t entries = std::min<std::size_t>(itemHotkeys_.size(), store::kMaxItemHotkeyIndex + 1);
    // Entry i uses hotkey number kFirstItemHotkey + i, which OnHotkey maps back to i.
    for (std::size_t i = 0; i < entries; ++i) {
        const store::ItemHotkey& e = itemHotkeys_[i];
        const auto modifiers = ItemHotkeyModifierValue(e.ModifierIndex);
        const auto key = ItemHotkeyVirtualKey(e.KeyIndex);
        // An index that maps to no modifier value or no key means the entry has no hotkey.
        if (!modifiers || !key) continue;  // no hotkey
        services_.hotkeys.describe(kFirstItemHotkey + static_cast<int>(i),
                                   "Paste the clip of item hotkey " + std::to_string(i));
        const platform::HotkeyRegistration r =
            services_.hotkeys.registerHotkey(kFirstItemHotkey + static_cast<int>(i), *modifiers, *key);
        // A successful registration moves on. A failed one is reported only the first time its
        // modifier and key pair fails, because toldTaken_ keeps every reported pair for the
        // controller's life.
        if (r || !toldTaken_.insert({*modifiers, *key}).second) continue;
        const QString combo = QString::fromStdString(ItemHotkeyText(e));
        if (r.failure == platform::HotkeyFailure::TakenByAnotherProgram) {
            hooks_.notify(QStringLiteral("The item hotkey %1 is held by another program, so it does not work.")
                              .arg(combo));
        } else if (r.failure == platform::HotkeyFailure::TakenByThisProgram) {
            hooks_.notify(
                QStringLiteral("The item hotkey %1 is already one of Scrapbinder's hotkeys, so it does not work.")
                    .arg(combo));
        }
    }
}

bool PasteController::SelectTreeNode(std::uint32_t index, std::uint32_t level) {
    // The entry holds the node's place as the tree model encodes it (the
    // position among its siblings, and its level).
    if (index > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return false;
    const auto node = tree_.nodeAt({static_cast<int>(index), level == 0 ? 0 : 1});
    QTreeWidget* tree = ui_.TreeView1;
    QTreeWidgetItem* item = node ? browse::TreeItemOf(tree, *node) : nullptr;
    // If there is no node, or no tree item for it, the result is false and the caller pastes
    // nothing.
    if (!item) return false;
    if (tree->currentItem() != item) tree->setCurrentItem(item);
    return true;
}

void PasteController::OnHotkey(int number) {
    if (number == kCancelPasteHotkey) {
        Cancel();
        return;
    }
    // Item hotkey numbers start at kFirstItemHotkey, so number kFirstItemHotkey + 5 is entry 5.
    const int i = number - kFirstItemHotkey;
    if (!IsItemHotkeyEntry(itemHotkeys_, i)) return;
    const store::ItemHotkey e = itemHotkeys_[static_cast<std::size_t>(i)];
    // A negative modifier index marks an entry that has no hotkey.
    if (e.ModifierIndex < 0) return;
    const QString combo = QString::fromStdString(ItemHotkeyText(e));
    // The entry names its clip by view and record; the record must still be
    // the clip the hotkey was given to, or another clip would be pasted.
    std::optional<store::ClipRecord> record;
    // The node is selected first, and the record is then read through the session's current view
    // prefix. If the selection fails, record stays empty.
    if (SelectTreeNode(e.NodeIndex, e.NodeLevel)) record = data_.IndexOfPrefix(session_.view().IndexPrefix).Read(e.RecordNumber);
    if (!record || !RecordCarriesItemHotkey(*record, i)) {
        ShowFailure(QStringLiteral("The clip of the hotkey %1 is gone; nothing was pasted.").arg(combo));
        return;
    }
    // ClearSelection keeps auto show off while it clears, so only loadClip puts a clip on the
    // clipboard.
    ClearSelection();
    // Its own clip goes on the clipboard even with Magic Paste off: the
    // hotkey never pastes whatever the clipboard happened to hold.
    if (!hooks_.loadClip(e.RecordNumber, true)) {
        ShowFailure(QStringLiteral("The clip of the hotkey %1 cannot be read; nothing was pasted.").arg(combo));
        return;
    }
    // The paste goes to the window in front: there is no raise of target_, only the modifier wait
    // and the keystroke.
    SendPasteKeys();
}

}  // namespace sb::paste
