#include "platform/desktop/qt_tray.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace sb::platform {

QtTray::QtTray(QObject* parent) : Tray(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left press arrives as Trigger, a right press as Context; the
        // double click that may follow a Trigger is not a press of its own.
        if (reason == QSystemTrayIcon::Trigger) emit leftPressed();
        if (reason == QSystemTrayIcon::Context) emit rightPressed(QCursor::pos());
    });
}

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
