#pragma once
// What start-up and exit take from and give to the option file and the
// hotkey table: the window's place and size, the tray menu's labels, and the
// hotkeys registered on the keyboard.
#include "settings/options.h"
#include "store/hotkey_file.h"

#include <QString>

#include <filesystem>

class QAction;
class QMainWindow;
class QSplitter;
class QWidget;

namespace sb::platform {
class Hotkeys;
}

namespace sb::shell {

struct WindowStateWidgets {
    QMainWindow* window = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel3 = nullptr;  // the tree's side
    QAction* AutoGrabOn1 = nullptr;
};

struct MenuLabelItems {
    QAction* MoveDownClip1 = nullptr;
    QAction* MoveUp1 = nullptr;
    QAction* Disable1 = nullptr;
    QAction* Show1 = nullptr;
};

void RestoreWindowState(const WindowStateWidgets& w, const std::filesystem::path& optionFile);
// The error's text when option.ini cannot be written, else empty.
QString SaveWindowState(const WindowStateWidgets& w, const std::filesystem::path& optionFile);
// The tray menu's captions with the hotkeys' names.
void ApplyMenuLabels(const MenuLabelItems& items, const settings::Options& options);
// Item hotkeys by number from 4; an entry without a modifier has no hotkey,
// and a combination taken by another program just does not fire.
void RegisterItemHotkeys(platform::Hotkeys& hotkeys, const store::ItemHotkeyTable& table);
// Global hotkeys 0-3 from the options.
void RegisterGlobalHotkeys(platform::Hotkeys& hotkeys, const settings::Options& options);

}  // namespace sb::shell
