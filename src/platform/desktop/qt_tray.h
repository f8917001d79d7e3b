#pragma once
// The notification-area icon through QSystemTrayIcon: XEmbed on X11 (Qt
// docks the icon again when a tray appears later), StatusNotifierItem
// over D-Bus when a watcher was registered when the program started.
#include "platform/desktop.h"

class QSystemTrayIcon;

namespace sb::platform {

class QtTray final : public Tray {
    Q_OBJECT
public:
    explicit QtTray(QObject* parent = nullptr);

    bool available() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void setMenu(QMenu* menu) override;
    bool iconShown() const override;
    void modify(const QIcon& icon, const QString& tip) override;
    void remove() override;
    void showMessage(const QString& title, const QString& text) override;

private:
    QSystemTrayIcon* icon_;  // child of this object
    bool hasMenu_ = false;
};

}  // namespace sb::platform
