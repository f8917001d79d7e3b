#include "platform/desktop/qt_tray.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace sb::platform {

QtTray::QtTray(QObject* parent) : Tray(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left press arrives as Trigger, a right press as Context; the
        // double click that may follow a Trigger is not a press of its own.
        if (reason == QSystemTrayIcon::Trigger) emit leftPressed();
        // With a menu set, the icon or the tray shows it by itself.
        if (reason == QSystemTrayIcon::Context && !hasMenu_) emit rightPressed(QCursor::pos());
    });
}

void QtTray::setMenu(QMenu* menu) {
    icon_->setContextMenu(menu);
    hasMenu_ = menu != nullptr;
}

bool QtTray::iconShown() const { return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTray::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::add(const QIcon& icon, const QString& tip) {
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->show();
}

void QtTray::modify(const QIcon& icon, const QString& tip) {
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
}

void QtTray::remove() { icon_->hide(); }

void QtTray::showMessage(const QString& title, const QString& text) {
    if (icon_->isVisible()) icon_->showMessage(title, text, QSystemTrayIcon::Information);
}

}  // namespace sb::platform
