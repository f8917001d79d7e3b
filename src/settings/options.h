#pragma once
// The settings kept in "option.ini", with their defaults in one place.
#include "store/ini_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sb::settings {

struct GlobalHotkey {
    std::int32_t Modifiers = -1;   // 1 Alt + 2 Ctrl + 4 Shift; 0 or less: none
    std::uint16_t VirtualKey = 0;  // Windows virtual-key code
};

// Slot roles: 0 capture on/off, 1 show or hide, 2 next clip, 3 previous clip.
using GlobalHotkeyTable = std::array<GlobalHotkey, 4>;

struct Options {
    bool SaveWinState = false;
    bool CapturePlay = false;
    std::string CaptureWav = "None";
    bool DisablePlay = false;
    std::string DisableWav = "Default";
    GlobalHotkeyTable GlobalHotkeys{{{2, 81}, {2, 80}, {-1, 0}, {-1, 0}}};
    // Texts shown after the captions of the tray items MoveDownClip1,
    // MoveUp1, Disable1 and Show1 (section "Menu").
    std::string MenuMoveDownClip1 = "      Ctrl + =  ";
    std::string MenuMoveUp1 = "    Ctrl + - ";
    std::string MenuDisable1 = "            Ctrl + Q";
    std::string MenuShow1 = "      Ctrl + W";
    // Whether option.ini holds a section "Menu" (the Option dialog has ended
    // with OK at least once). Without it the texts above name combinations
    // that are not the hotkeys, so the tray shows the real ones instead.
    bool MenuSaved = false;
    // Section "Links": where Help > "Visit Our Website" and "Support" go.
    // Read only; a user or an installer may point them elsewhere.
    std::string WebSiteAddress = "https://scrapbinder.org/";
    std::string SupportAddress = "support@scrapbinder.org";
    // Section "Capture": a copy larger than this many megabytes is not
    // stored (the user is told). Read only.
    std::int32_t MaxClipMB = 64;
};

struct WindowState {
    std::int32_t Form1Width = 744;
    std::int32_t Form1Height = 528;
    std::int32_t Form1Top = 44;
    std::int32_t Form1Left = 38;
    std::int32_t TreeViewWidth = 121;
    bool AutoGrabOn1 = true;
};

// Missing or damaged values take their defaults.
Options LoadOptions(const store::IniFile& ini);
WindowState LoadWindowState(const store::IniFile& ini);

// Each save replaces the file once, atomically: either all its keys land or
// the file is left as it was. Other sections and keys are kept.
// Section "Option".
store::Status SaveOptions(store::Env& env, const std::filesystem::path& file, const Options& options);
// Sections "Option" and "Menu" together, as the Option dialog's OK writes them.
store::Status SaveOptionsAndMenu(store::Env& env, const std::filesystem::path& file, const Options& options);
// Section "WinState".
store::Status SaveWindowState(store::Env& env, const std::filesystem::path& file, const WindowState& state);

// The same on the IniFile's file through the program's Env; `ini` is
// re-read afterwards.
store::Status SaveOptions(store::IniFile& ini, const Options& options);
store::Status SaveWindowState(store::IniFile& ini, const WindowState& state);

}  // namespace sb::settings
