#include "shell/window_settings.h"

#include "paste/hotkey_text.h"
#include "platform/desktop.h"
#include "store/ini_file.h"

#include <QAction>
#include <QMainWindow>
#include <QSplitter>

namespace sb::shell {

void RestoreWindowState(const WindowStateWidgets& w, const std::filesystem::path& optionFile) {
    const settings::WindowState s = settings::LoadWindowState(store::IniFile(optionFile));
    w.window->resize(s.Form1Width, s.Form1Height);
    w.window->move(s.Form1Left, s.Form1Top);
    QList<int> sizes = w.Splitter1->sizes();
    if (sizes.size() == 2) {
        const int total = sizes[0] + sizes[1];
        w.Splitter1->setSizes({s.TreeViewWidth, std::max(0, total - s.TreeViewWidth)});
    }
    w.AutoGrabOn1->setChecked(s.AutoGrabOn1);
}

QString SaveWindowState(const WindowStateWidgets& w, const std::filesystem::path& optionFile) {
    settings::WindowState s;
    s.Form1Width = w.window->width();
    s.Form1Height = w.window->height();
    s.Form1Top = w.window->y();
    s.Form1Left = w.window->x();
    s.TreeViewWidth = w.Panel3->width();
    s.AutoGrabOn1 = w.AutoGrabOn1->isChecked();
    store::IniFile ini(optionFile);
    if (store::Status status = settings::SaveWindowState(ini, s); !status)
        return QString::fromStdString(status.message());
    return {};
}

void ApplyMenuLabels(const MenuLabelItems& items, const settings::Options& o) {
    items.MoveDownClip1->setText(QStringLiteral(" Select Next Item      ") + QString::fromStdString(o.MenuMoveDownClip1));
    items.MoveUp1->setText(QStringLiteral(" Select Previous Item  ") + QString::fromStdString(o.MenuMoveUp1));
    items.Disable1->setText(QStringLiteral(" Capture On            ") + QString::fromStdString(o.MenuDisable1));
    items.Show1->setText(QStringLiteral(" Show Scrapbinder      ") + QString::fromStdString(o.MenuShow1));
}

void RegisterItemHotkeys(platform::Hotkeys& hotkeys, const store::ItemHotkeyTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const store::ItemHotkey& e = table[i];
        const int id = static_cast<int>(i) + 4;
        const auto modifiers = paste::ItemHotkeyModifierValue(e.ModifierIndex);
        const auto key = paste::ItemHotkeyVirtualKey(e.KeyIndex);
        if (!modifiers || !key) continue;  // modifier index -1: no hotkey
        (void)hotkeys.registerHotkey(id, *modifiers, *key);
    }
}

void RegisterGlobalHotkeys(platform::Hotkeys& hotkeys, const settings::Options& options) {
    for (int s = 0; s < 4; ++s) {
        const auto& h = options.GlobalHotkeys[static_cast<std::size_t>(s)];
        if (h.Modifiers > 0) (void)hotkeys.registerHotkey(s, h.Modifiers, h.VirtualKey);
    }
}

}  // namespace sb::shell
