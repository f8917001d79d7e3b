#pragma once
// Tools > Option: opens TForm7 on the current settings and applies what it
// gives back (log-on start, the option file, the hotkeys, the tray menu's
// labels, the paste keystroke table); registers the global hotkeys and tells the user, once per
// combination, which ones another program holds.
#include "platform/desktop.h"
#include "settings/option_dialog.h"
#include "settings/options.h"
#include "store/env.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <set>
#include <utility>

class QAction;
class QWidget;

namespace sb::settings {

class OptionController final : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window = nullptr;  // the dialog's parent
        QAction* Disable1 = nullptr;
        QAction* Show1 = nullptr;
        QAction* MoveDownClip1 = nullptr;
        QAction* MoveUp1 = nullptr;
    };
    struct Services {
        platform::Hotkeys& hotkeys;
        platform::Autostart& autostart;
        platform::Sound& sound;
        // A message that must not stop the program (tray balloon or status bar).
        std::function<void(const QString&)> notify;
        // A message box.
        std::function<void(const QString&)> warn;
    };

    // option.ini is read and written through `env`.
    OptionController(Widgets widgets, Services services, Options& options, bool& startAtLogon, store::Env& env,
                     std::filesystem::path dataFolder, QObject* parent);

    // Opens the dialog (modal, without a nested event loop: the result is
    // applied when it closes). The global hotkeys are off while it is open.
    void Option1Click();
    // The open dialog, or null.
    TForm7* dialog() const { return dialog_; }
    // The file chooser of the sound rows; empty: the desktop's.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> chooseSound;

    // The four captions of the tray menu from the settings.
    void ApplyMenuLabels();
    // Registers slots 0-3; a combination that cannot be had is told once.
    void RegisterGlobalHotkeys();
    // The log-on start entry now; StartAtLogon follows it.
    void ReadStartAtLogon();
    // What the log-on entry starts: this program on this data folder, as
    // the caller (main) found it; until then the data folder's
    // "Scrapbinder".
    const platform::LogonCommand& logonCommand() const { return logonCommand_; }
    void setLogonCommand(platform::LogonCommand command) { logonCommand_ = std::move(command); }

    // First start (no option file yet): tells which combinations were taken
    // and where to change them, and writes section "Option" so that it is
    // told only once.
    void TellAboutTakenHotkeys();

private:
    void Finish(int result);
    void ApplyOk(const OptionDialogResult& r);
    // Sets log-on start to `on`; a failed write is told and the setting
    // keeps the state the entry really has.
    void StartOnBoot1Click(bool on);

    Widgets ui_;
    Services services_;
    Options& options_;
    bool& startAtLogon_;
    store::Env& env_;
    std::filesystem::path dataFolder_;
    platform::LogonCommand logonCommand_;
    QPointer<TForm7> dialog_;
    // Section "PasteKeys" as the dialog opened on it: OK writes only what
    // the user changed from it.
    paste::PasteKeyTable pasteKeysAtOpen_;
    std::set<std::pair<int, int>> reported_;  // combinations already told as taken
};

}  // namespace sb::settings
