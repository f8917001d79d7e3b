#include "shell/tray_controller.h"

#include "platform/clipboard.h"
#include "platform/desktop.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace sb::shell {

TrayController::TrayController(Widgets widgets, const std::filesystem::path& dataFolder, platform::Tray& tray,
                               platform::Clipboard& clipboard, Switches& switches, bool& shownInFront)
    : QObject(widgets.window), ui_(widgets), dataFolder_(dataFolder), tray_(tray), clipboard_(clipboard),
      switches_(switches), shownInFront_(shownInFront) {}

void TrayController::Connect() {
    // The icon offers the menu itself, so that trays which show an
    // exported menu (StatusNotifierItem) have one.
    tray_.setMenu(ui_.PopupMenu1);
    connect(&tray_, &platform::Tray::leftPressed, this, [this] { ShowOrHide(); });
    connect(&tray_, &platform::Tray::rightPressed, this, [this](const QPoint& at) { ui_.PopupMenu1->popup(at); });
    connect(qApp, &QApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { shownInFront_ = s == Qt::ApplicationActive && ui_.window->isVisible(); });
    ui_.window->installEventFilter(this);
}

bool TrayController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.window && event->type() == QEvent::WindowStateChange && ui_.window->isMinimized() &&
        tray_.iconShown()) {
        // After the state change has been handled: hide. The minimised
        // state is cleared when the window is shown again: clearing it now
        // would have X11 map the hidden window back onto the screen.
        QTimer::singleShot(0, this, [this] {
            if (ui_.window->isMinimized()) HideToTray();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TrayController::Notify(const QString& text) {
    if (tray_.iconShown()) {
        tray_.showMessage(QStringLiteral("Scrapbinder"), text);
    } else {
        ui_.window->statusBar()->showMessage(text, 30000);
    }
}

void TrayController::SetCaptureSwitch() {
    if (switches_.CaptureEnabled) {
        switches_.CaptureEnabled = false;
        ui_.Disable1->setChecked(false);
        QIcon disabled(QString::fromStdString((dataFolder_ / "data" / "disableicon.ico").string()));
        // Without the delivered picture the switch still works; the tray must
        // not lose its icon.
        if (disabled.availableSizes().isEmpty())
            disabled = ui_.window->style()->standardIcon(QStyle::SP_MessageBoxWarning);
        tray_.modify(disabled, QStringLiteral("Scrapbinder Disabled"));
    } else {
        switches_.CaptureEnabled = true;
        ui_.Disable1->setChecked(true);
        clipboard_.clear();
        tray_.modify(ui_.window->windowIcon(), QStringLiteral("Scrapbinder"));
    }
    ui_.CaptureOn1->setChecked(ui_.Disable1->isChecked());
}

void TrayController::ShowMainWindow() {
    QMainWindow* w = ui_.window;
    w->show();
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}

void TrayController::HideToTray() {
    ui_.window->hide();
    shownInFront_ = false;
}

void TrayController::ShowOrHide() {
    // A minimised window is not in front, whatever the last activation said.
    if (shownInFront_ && ui_.window->isVisible() && !ui_.window->isMinimized()) {
        HideToTray();
    } else {
        ShowMainWindow();
        shownInFront_ = true;
    }
}

}  // namespace sb::shell
