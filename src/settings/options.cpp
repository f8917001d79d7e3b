#include "options.h"

namespace sb::settings {
namespace {
constexpr const char* kOption = "Option";
constexpr const char* kMenu = "Menu";
constexpr const char* kWinState = "WinState";
}  // namespace

Options LoadOptions(const store::IniFile& ini) {
    const Options d;
    Options o;
    o.SaveWinState = ini.ReadBool(kOption, "SaveWinState", d.SaveWinState);
    o.CapturePlay = ini.ReadBool(kOption, "CapturePlay", d.CapturePlay);
    o.CaptureWav = ini.ReadString(kOption, "CaptureWav", d.CaptureWav);
    o.DisablePlay = ini.ReadBool(kOption, "DisablePlay", d.DisablePlay);
    o.DisableWav = ini.ReadString(kOption, "DisableWav", d.DisableWav);
    for (int s = 0; s < 4; ++s) {
        const std::string n = std::to_string(s);
        o.GlobalHotkeys[s].Modifiers = ini.ReadInteger(kOption, "Shiftkey" + n, d.GlobalHotkeys[s].Modifiers);
        o.GlobalHotkeys[s].VirtualKey =
            static_cast<std::uint16_t>(ini.ReadInteger(kOption, "Key" + n, d.GlobalHotkeys[s].VirtualKey));
    }
    o.MenuMoveDownClip1 = ini.ReadString(kMenu, "MoveDownClip1", d.MenuMoveDownClip1);
    o.MenuMoveUp1 = ini.ReadString(kMenu, "MoveUp1", d.MenuMoveUp1);
    o.MenuDisable1 = ini.ReadString(kMenu, "Disable1", d.MenuDisable1);
    o.MenuShow1 = ini.ReadString(kMenu, "Show1", d.MenuShow1);
    return o;
}

store::Status SaveOptions(store::IniFile& ini, const Options& o) {
    store::Status s;
    auto keep = [&s](store::Status next) {
        if (s && !next) s = next;
    };
    keep(ini.WriteBool(kOption, "SaveWinState", o.SaveWinState));
    keep(ini.WriteBool(kOption, "CapturePlay", o.CapturePlay));
    keep(ini.WriteString(kOption, "CaptureWav", o.CaptureWav));
    keep(ini.WriteBool(kOption, "DisablePlay", o.DisablePlay));
    keep(ini.WriteString(kOption, "DisableWav", o.DisableWav));
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        keep(ini.WriteInteger(kOption, "Shiftkey" + n, o.GlobalHotkeys[k].Modifiers));
        keep(ini.WriteInteger(kOption, "Key" + n, o.GlobalHotkeys[k].VirtualKey));
    }
    return s;
}

store::Status SaveMenuLabels(store::IniFile& ini, const Options& o) {
    store::Status s = ini.WriteString(kMenu, "MoveDownClip1", o.MenuMoveDownClip1);
    if (s) s = ini.WriteString(kMenu, "MoveUp1", o.MenuMoveUp1);
    if (s) s = ini.WriteString(kMenu, "Disable1", o.MenuDisable1);
    if (s) s = ini.WriteString(kMenu, "Show1", o.MenuShow1);
    return s;
}

WindowState LoadWindowState(const store::IniFile& ini) {
    const WindowState d;
    WindowState w;
    w.Form1Width = ini.ReadInteger(kWinState, "Form1Width", d.Form1Width);
    w.Form1Height = ini.ReadInteger(kWinState, "Form1Height", d.Form1Height);
    w.Form1Top = ini.ReadInteger(kWinState, "Form1Top", d.Form1Top);
    w.Form1Left = ini.ReadInteger(kWinState, "Form1Left", d.Form1Left);
    w.TreeViewWidth = ini.ReadInteger(kWinState, "TreeViewWidth", d.TreeViewWidth);
    w.AutoGrabOn1 = ini.ReadBool(kWinState, "AutoGrabOn1", d.AutoGrabOn1);
    return w;
}

store::Status SaveWindowState(store::IniFile& ini, const WindowState& w) {
    store::Status s = ini.WriteInteger(kWinState, "Form1Width", w.Form1Width);
    if (s) s = ini.WriteInteger(kWinState, "Form1Height", w.Form1Height);
    if (s) s = ini.WriteInteger(kWinState, "Form1Top", w.Form1Top);
    if (s) s = ini.WriteInteger(kWinState, "Form1Left", w.Form1Left);
    if (s) s = ini.WriteInteger(kWinState, "TreeViewWidth", w.TreeViewWidth);
    if (s) s = ini.WriteBool(kWinState, "AutoGrabOn1", w.AutoGrabOn1);
    return s;
}

}  // namespace sb::settings
