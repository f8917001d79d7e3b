#pragma once
// The Option dialog TForm7: page "General" (log-on start, window state, the
// two sounds), page "Globe Hotkeys" (the four key boxes) and page "Paste
// Keys" (the paste keystroke by window class). It takes the
// settings as plain values and gives the edited ones back; it changes
// nothing itself (the option controller applies the result).
#include "paste/paste_keys.h"
#include "settings/global_hotkeys.h"
#include "settings/options.h"

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace sb::settings {

class PasteKeysPage;

struct OptionValues {
    bool StartAtLogon = false;
    bool SaveWinState = false;
    bool CapturePlay = false;
    std::string CaptureWav;
    bool DisablePlay = false;
    std::string DisableWav;
    GlobalHotkeyTable GlobalHotkeys{};
    // Section "PasteKeys" as read, and its lines that could not be read.
    paste::PasteKeyTable PasteKeys = paste::DefaultPasteKeys();
    std::vector<std::string> PasteKeysUnread;
    // The command lines to bind in the desktop's shortcut settings where
    // the hotkeys do not reach every window (Wayland); empty elsewhere.
    std::vector<std::string> ShortcutCommands;

    static OptionValues From(const Options& options, bool startAtLogon);
};

struct OptionDialogResult {
    OptionValues values;
    HotkeyBoxes boxes;  // texts and pending combinations of Edit3-Edit6
};

// A key box: every key press and release goes to the hotkey logic instead
// of being typed (Tab still moves on).
class HotkeyEdit final : public QLineEdit {
    Q_OBJECT
public:
    HotkeyEdit(HotkeyBox& box, QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    HotkeyBox& box_;
};

class TForm7 final : public QDialog {
    Q_OBJECT
public:
    struct Services {
        // Plays a sound file without waiting.
        std::function<void(const std::string&)> play;
        // Chooses a sound file starting in `folder`; nullopt when cancelled.
        // Empty: the desktop's file chooser.
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder)> chooseSound;
        std::filesystem::path dataFolder;
    };

    TForm7(const OptionValues& values, Services services, QWidget* parent = nullptr);

    // What the dialog holds now (read after OK).
    OptionDialogResult result() const;

    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    std::array<HotkeyEdit*, 4> HotkeyEdits{};  // Edit3..Edit6, slots 0..3
    QLabel* ShortcutCommandsLabel = nullptr;   // only with ShortcutCommands
    PasteKeysPage* PasteKeys = nullptr;
    QPushButton* Button5 = nullptr;  // OK
    QPushButton* Button6 = nullptr;  // Cancel

private:
    void CheckBox3Click();
    void CheckBox4Click();
    void ChooseSoundInto(QLineEdit* edit);

    Services services_;
    GlobalHotkeyTable hotkeys_;
    HotkeyBoxes boxes_;
};

}  // namespace sb::settings
