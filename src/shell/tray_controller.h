#pragma once
// The capture switch with its marks and tray icon, and showing and hiding
// the main window from the tray, the menus and the hotkeys.
#include "app/switches.h"

#include <QObject>

#include <filesystem>

class QAction;
class QMainWindow;
class QMenu;

namespace sb::platform {
class Clipboard;
class Tray;
}  // namespace sb::platform

namespace sb::shell {

using app::Switches;

class TrayController : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QMainWindow* window = nullptr;
        QAction* Disable1 = nullptr;    // "Capture On" in the tray menu
        QAction* CaptureOn1 = nullptr;  // "Capture On" in the Tools menu
        QMenu* PopupMenu1 = nullptr;    // the tray menu
    };

    TrayController(Widgets widgets, const std::filesystem::path& dataFolder, platform::Tray& tray,
                   platform::Clipboard& clipboard, Switches& switches, bool& shownInFront);

    // Connects the tray's presses and the application's activation, and
    // watches the window for minimising.
    void Connect();
    // Capture on or off: the switch decides, not the menu mark (edit mode
    // clears the marks).
    void SetCaptureSwitch();
    void ShowMainWindow();
    void HideToTray();
    // The window in front is hidden, any other state shows it.
    void ShowOrHide();
    // A message that does not stop the program: a balloon from the tray
    // icon, or the status bar when there is no notification area.
    void Notify(const QString& text);

protected:
    // Minimising hides into the tray while the icon is shown there. Without
    // it the window is minimised as usual and stays reachable from the
    // taskbar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Widgets ui_;
    const std::filesystem::path& dataFolder_;
    platform::Tray& tray_;
    platform::Clipboard& clipboard_;
    Switches& switches_;
    bool& shownInFront_;
};

}  // namespace sb::shell
