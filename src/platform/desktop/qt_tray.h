#pragma once
// The notification-area icon through QSystemTrayIcon.
#include "platform/desktop.h"

class QSystemTrayIcon;

namespace sb::platform {

class QtTray final : public Tray {
    Q_OBJECT
public:
    explicit QtTray(QObject* parent = nullptr);

    bool available() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void modify(const QIcon& icon, const QString& tip) override;
    void remove() override;
    void showMessage(const QString& title, const QString& text) override;

private:
    QSystemTrayIcon* icon_;  // child of this object
};

}  // namespace sb::platform
