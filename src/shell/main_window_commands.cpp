// Commands of the menus, tool bars, tray and global hotkeys that belong to
// the program as a whole: exit, the switches, showing and hiding.
#include "main_window.h"

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "shell/about_box.h"
#include "store/index_paths.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace sb::shell {

// Binds the commands that belong to the whole program; the three exit commands, both magic paste
// entries, both clipboard-emptying entries and both about entries each share a single handler.
void TForm1::ConnectCommands() {
    connect(ui_.SpeedButton10, &QToolButton::clicked, this, &TForm1::ExitProgram);
    connect(ui_.Exit1, &QAction::triggered, this, &TForm1::ExitProgram);
    connect(ui_.Exit2, &QAction::triggered, this, &TForm1::ExitProgram);

    connect(ui_.CaptureOn1, &QAction::triggered, this, [this] {
        // The action flips its own mark; the switch decides from Disable1.
        ui_.CaptureOn1->setChecked(ui_.Disable1->isChecked());
        SetCaptureSwitch();
    });
    // The action has already flipped its own mark when this runs, so the mark is put back first
    // and SetCaptureSwitch then sets it from the switch.
    connect(ui_.Disable1, &QAction::triggered, this, [this] {
        ui_.Disable1->setChecked(!ui_.Disable1->isChecked());
        SetCaptureSwitch();
    });
    // One flag drives both entries, so their marks always agree: with MagicPasteOn false,
    // triggering N17 makes it true and checks N16 as well.
    auto toggleMagicPaste = [this] {
        state_.MagicPasteOn = !state_.MagicPasteOn;
        ui_.N16->setChecked(state_.MagicPasteOn);
        ui_.N17->setChecked(state_.MagicPasteOn);
    };
    connect(ui_.N16, &QAction::triggered, this, toggleMagicPaste);
    connect(ui_.N17, &QAction::triggered, this, toggleMagicPaste);
    auto emptyClipboard = [this] { platform_.clipboard->clear(); };
    connect(ui_.N22, &QAction::triggered, this, emptyClipboard);
    connect(ui_.N24, &QAction::triggered, this, emptyClipboard);
    connect(ui_.Show1, &QAction::triggered, this, &TForm1::ShowMainWindow);
    auto about = [this] {
        // The box is modeless and deletes itself when closed; repaint paints it at once instead of
        // waiting for the event loop.
        auto* box = new TAboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        box->repaint();
    };
    connect(ui_.About1, &QAction::triggered, this, about);
    connect(ui_.About2, &QAction::triggered, this, about);

    connect(ui_.TabControl1, &QTabBar::currentChanged, this, [this](int) { TabControl1Change(); });

    // A left click toggles the window: ShownInFront decides between hiding it and bringing it
    // forward.
    connect(platform_.tray.get(), &platform::Tray::leftPressed, this, [this] {
        if (state_.ShownInFront) {
            HideToTray();
        } else {
            ShowMainWindow();
            state_.ShownInFront = true;
        }
    });
    connect(platform_.tray.get(), &platform::Tray::rightPressed, this,
            [this](const QPoint& at) { ui_.PopupMenu1->popup(at); });
    connect(platform_.hotkeys.get(), &platform::Hotkeys::pressed, this, &TForm1::OnHotkey);
    // ShownInFront is true only while the application is active and the window is visible, so a
    // window left behind others is brought forward by the next click rather than hidden.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        state_.ShownInFront = s == Qt::ApplicationActive && isVisible();
    });
}

void TForm1::SetCaptureSwitch() {
    // The switch itself decides, not the menu mark: edit mode clears the marks.
    if (state_.Switches.CaptureEnabled) {
        state_.Switches.CaptureEnabled = false;
        ui_.Disable1->setChecked(false);
        // If the icon file cannot be read, the icon has no sizes and the fallback below is used.
        QIcon disabled(QString::fromStdString((state_.DataFolder / "data" / "disableicon.ico").string()));
        // Without the delivered picture the switch still works; the tray must
        // not lose its icon.
        if (disabled.availableSizes().isEmpty()) disabled = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        platform_.tray->modify(disabled, QStringLiteral("Scrapbinder Disabled"));
    } else {
        state_.Switches.CaptureEnabled = true;
        ui_.Disable1->setChecked(true);
        platform_.clipboard->clear();
        platform_.tray->modify(windowIcon(), QStringLiteral("Scrapbinder"));
    }
    // CaptureOn1 mirrors Disable1, which is checked while capture is enabled.
    ui_.CaptureOn1->setChecked(ui_.Disable1->isChecked());
}

void TForm1::ShowMainWindow() {
    show();
    // Only the minimized bit is cleared, so a maximized or full-screen window keeps that state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TForm1::HideToTray() {
    hide();
    // With the flag cleared, the next tray click or hotkey 1 shows the window again.
    state_.ShownInFront = false;
}

void TForm1::OnHotkey(int number) {
    // Hotkey 0 flips capture and hotkey 1 toggles the window the way a tray click does; all other
    // numbers are ignored here.
    switch (number) {
    case 0:
        SetCaptureSwitch();
        break;
    case 1:
        if (!state_.ShownInFront) {
            ShowMainWindow();
            state_.ShownInFront = true;
        } else {
            HideToTray();
        }
        break;
    default:
        break;  // next/previous clip and item hotkeys arrive with the paste commands
    }
}

}  // namespace sb::shell
