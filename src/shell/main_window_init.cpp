// Start-up of the main window: loading the data folder into the window.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "paste/hotkey_text.h"
#include "platform/desktop.h"
#include "shell/data_folder_setup.h"
#include "store/category_tree.h"
#include "store/file_io.h"
#include "store/index_paths.h"
#include "store/ini_file.h"
#include "store/line_list.h"

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

namespace sb::shell {
namespace {

QString FileText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

bool TForm1::InitialiseMainWindow() {
    // 1. Initial values and the buttons that wait for a clip.
    state_.Switches = {};
    state_.MagicPasteOn = true;
    state_.Locked = true;
    state_.View = {};
    for (QToolButton* b : {ui_.SpeedButton1, ui_.SpeedButton23, ui_.SpeedButton31, ui_.SpeedButton32,
                           ui_.SpeedButton33, ui_.SpeedButton37})
        b->setEnabled(false);

    // 3. The data folder is the working folder.
    const auto& df = state_.DataFolder;
    state_.View.IndexPrefix = store::IndexPrefixFor(df, store::ViewRole::History);
    if (::chdir(df.c_str()) != 0) {
        showMessage(QStringLiteral("Cannot open the data folder \"%1\".").arg(FileText(df)));
        return false;
    }
    // Missing rule files and folders get their defaults; nothing is replaced.
    if (const SetupResult setup = CreateMissingDataFiles(df); !setup.status) {
        showMessage(QString::fromStdString(setup.status.message()));
        return false;
    }

    // 4. Item hotkeys.
    store::Status hotkeyStatus;
    state_.ItemHotkeyTable = store::LoadItemHotkeys(df / store::kHotkeyFile, &hotkeyStatus);
    if (!hotkeyStatus) {
        showMessage(QString::fromStdString(hotkeyStatus.message()));
        return false;
    }
    // 5. A lost history starts again from nothing.
    if (store::Status s = StartNewHistoryIfLost(df); !s) {
        showMessage(QString::fromStdString(s.message()));
        return false;
    }
    // 6. An older tree file gains "Search Results". A damaged one is left
    // exactly as it is: step 7 reports it and works with a plain tree.
    const auto treeLines = store::LoadLineList(df / store::kTreeFile);
    const bool treeReadable = treeLines && store::ParseTreeLines(*treeLines).error.empty();
    if (!treeLines || (treeReadable && !store::CompleteTreeFile(df / store::kTreeFile).status)) {
        showMessage(QStringLiteral("Cannot open \"%1\".").arg(FileText(df / store::kTreeFile)));
        return false;
    }
    // 7. The tree, with the history selected (the list is filled at step 10).
    if (!LoadTree()) return false;
    // 8. Category names.
    const auto names = store::LoadLineList(df / store::kCategoryNameFile);
    if (!names) {
        showMessage(QStringLiteral("Cannot open \"%1\".").arg(FileText(df / store::kCategoryNameFile)));
        return false;
    }
    state_.CategoryNameList = *names;
    // 9. and 10. The list's columns, then the history.
    SetupListColumns();
    FillClipList();
    // 11. The buffer's end.
    buffer_.Open();
    // 12. Rule tables.
    for (auto [name, table] : {std::pair{store::kKeywordFile, &state_.CategoryTable},
                               std::pair{store::kTitleSetupFile, &state_.TitleRuleTable},
                               std::pair{store::kExtensionFile, &state_.ExtensionList}}) {
        const auto lines = store::LoadLineList(df / name);
        if (!lines) {
            showMessage(QStringLiteral("Cannot open \"%1\".").arg(FileText(df / name)));
            return false;
        }
        *table = *lines;
    }
    // 13. Item hotkeys on the keyboard.
    RegisterItemHotkeys();
    // 14. The caption the capture recognises as this window.
    setWindowTitle(QString::fromLatin1(capture::kMainCaption));
    // 15. The tray icon. Without a notification area the program would be
    // unreachable, so the window is shown instead.
    if (platform_.tray->available()) {
        platform_.tray->add(windowIcon(), QStringLiteral("Scrapbinder"));
    } else {
        ShowMainWindow();
    }
    // 16. Start at log-on.
    state_.StartAtLogon = platform_.autostart->isEnabledFor(df / "Scrapbinder");
    // 17. Data already in the current form needs no upgrade.
    if (store::CategoryTableMatches(state_.CategoryTable, categoryCaptions().size())) ui_.BETA21->setEnabled(false);
    // 18. Options and the tray captions.
    state_.Options = settings::LoadOptions(store::IniFile(df / store::kOptionFile));
    ApplyMenuLabels();
    // 19. Global hotkeys.
    RegisterGlobalHotkeys();
    // 20. Window state.
    if (state_.Options.SaveWinState) RestoreWindowState();
    return true;
}

bool TForm1::LoadTree() {
    const auto path = state_.DataFolder / store::kTreeFile;
    const auto lines = store::LoadLineList(path);
    if (!lines) {
        showMessage(QStringLiteral("Cannot open \"%1\".").arg(FileText(path)));
        return false;
    }
    store::ParsedTree tree = store::ParseTreeLines(*lines);
    if (!tree.error.empty() || tree.nodes.empty()) {
        // The file is left as it is; the session works with a plain tree.
        showMessage(QStringLiteral("\"%1\" is damaged (%2). Scrapbinder shows a plain tree instead and leaves the "
                                   "file unchanged.")
                        .arg(FileText(path),
                             QString::fromStdString(tree.error.empty() ? "it is empty" : tree.error)));
        tree = store::ParseTreeLines(store::DefaultTreeLines(kHistoryCaption));
    }
    QTreeWidget* t = ui_.TreeView1;
    const QSignalBlocker block(t);
    t->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const auto& node : tree.nodes) {
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.caption)});
        parents.resize(static_cast<std::size_t>(node.depth));
        if (parents.empty()) {
            t->addTopLevelItem(item);
        } else {
            parents.back()->addChild(item);
        }
        parents.push_back(item);
    }
    // Pictures by position: the history, its categories, then the trash and
    // the search results.
    auto setImage = [this](QTreeWidgetItem* item, int image) {
        item->setData(0, Qt::UserRole, image);
        if (image >= 0 && static_cast<std::size_t>(image) < ui_.treeImages.size())
            item->setIcon(0, ui_.treeImages[static_cast<std::size_t>(image)]);
    };
    if (QTreeWidgetItem* history = t->topLevelItem(0)) {
        setImage(history, niHistory);
        for (int i = 0; i < history->childCount(); ++i) setImage(history->child(i), niCategory);
        if (QTreeWidgetItem* trash = t->topLevelItem(1)) setImage(trash, niTrash);
        if (QTreeWidgetItem* search = t->topLevelItem(2)) setImage(search, niSearchResults);
        t->expandAll();
        t->setCurrentItem(history);
    }
    // The selection handler without the fill: start-up fills once, at step 10.
    const bool refill = state_.View.RefillOnSelect;
    state_.View.RefillOnSelect = false;
    TreeView1Change(t->currentItem());
    state_.View.RefillOnSelect = refill;
    return true;
}

void TForm1::SetupListColumns() {
    static constexpr int kWidths[] = {245, 44, 100, 45, 65, 93, 110, 85};
    QHeaderView* header = ui_.ListView1->header();
    header->setStretchLastSection(false);
    for (int c = 0; c < 8; ++c) header->resizeSection(c, kWidths[c]);
}

void TForm1::RegisterItemHotkeys() {
    for (std::size_t i = 0; i < state_.ItemHotkeyTable.size(); ++i) {
        const store::ItemHotkey& e = state_.ItemHotkeyTable[i];
        const int id = static_cast<int>(i) + 4;
        const auto modifiers = paste::ItemHotkeyModifierValue(e.ModifierIndex);
        const auto key = paste::ItemHotkeyVirtualKey(e.KeyIndex);
        if (!modifiers || !key) continue;  // modifier index -1: no hotkey
        platform_.hotkeys->registerHotkey(id, *modifiers, *key);  // a taken combination just does not fire
    }
}

void TForm1::RegisterGlobalHotkeys() {
    for (int s = 0; s < 4; ++s) {
        const auto& h = state_.Options.GlobalHotkeys[static_cast<std::size_t>(s)];
        if (h.Modifiers > 0) platform_.hotkeys->registerHotkey(s, h.Modifiers, h.VirtualKey);
    }
}

void TForm1::ApplyMenuLabels() {
    const auto& o = state_.Options;
    ui_.MoveDownClip1->setText(QStringLiteral(" Select Next Item      ") + QString::fromStdString(o.MenuMoveDownClip1));
    ui_.MoveUp1->setText(QStringLiteral(" Select Previous Item  ") + QString::fromStdString(o.MenuMoveUp1));
    ui_.Disable1->setText(QStringLiteral(" Capture On            ") + QString::fromStdString(o.MenuDisable1));
    ui_.Show1->setText(QStringLiteral(" Show Scrapbinder      ") + QString::fromStdString(o.MenuShow1));
}

void TForm1::RestoreWindowState() {
    const settings::WindowState w =
        settings::LoadWindowState(store::IniFile(state_.DataFolder / store::kOptionFile));
    resize(w.Form1Width, w.Form1Height);
    move(w.Form1Left, w.Form1Top);
    QList<int> sizes = ui_.Splitter1->sizes();
    if (sizes.size() == 2) {
        const int total = sizes[0] + sizes[1];
        ui_.Splitter1->setSizes({w.TreeViewWidth, std::max(0, total - w.TreeViewWidth)});
    }
    ui_.AutoGrabOn1->setChecked(w.AutoGrabOn1);
}

void TForm1::SaveWindowState() {
    settings::WindowState w;
    w.Form1Width = width();
    w.Form1Height = height();
    w.Form1Top = y();
    w.Form1Left = x();
    w.TreeViewWidth = ui_.Panel3->width();
    w.AutoGrabOn1 = ui_.AutoGrabOn1->isChecked();
    store::IniFile ini(state_.DataFolder / store::kOptionFile);
    if (store::Status s = settings::SaveWindowState(ini, w); !s) showMessage(QString::fromStdString(s.message()));
}

}  // namespace sb::shell
