#pragma once
// What start-up and exit take from and give to the option file and the
// hotkey table: the window's place and size, and the item hotkeys on the
// keyboard.
#include "settings/options.h"
#include "store/env.h"
#include "store/hotkey_file.h"

#include <QList>
#include <QRect>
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

// A saved frame placed on the screens there are now: it goes wholly onto
// the screen it overlaps most (the first screen when it overlaps none, as
// when its monitor is gone), shrunk to that screen when it is larger.
// `screens` are the screens' available areas, the primary one first.
QRect ClampToScreens(const QRect& saved, const QList<QRect>& screens);

// Reads section "WinState" into the window, clamped to the screens.
void RestoreWindowState(const WindowStateWidgets& w, store::Env& env, const std::filesystem::path& optionFile);
// The error's text when option.ini cannot be written, else empty.
QString SaveWindowState(const WindowStateWidgets& w, store::Env& env, const std::filesystem::path& optionFile);
// Item hotkeys by number from 4; an entry without a modifier has no hotkey,
// and a combination taken by another program just does not fire.
void RegisterItemHotkeys(platform::Hotkeys& hotkeys, const store::ItemHotkeyTable& table);
// "Clear User Hotkey": every entry loses its modifier (the entries stay, so
// the clips' indexes keep pointing at them), its number is unregistered,
// and "Hotkey.dat" is saved. The error's text when it cannot be, else empty.
QString ClearItemHotkeys(platform::Hotkeys& hotkeys, store::ItemHotkeyTable& table, store::Env& env,
                         const std::filesystem::path& dataFolder);

}  // namespace sb::shell
