// "option.ini" from any bytes: the INI reader, the option and window-state
// rows with their defaults, and a save that keeps the other lines.
#include "fuzz_input.h"
#include "settings/options.h"
#include "store/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = sb::fuzz::AsFile("option.ini", sb::fuzz::Bytes(data, size));
    sb::store::IniFile ini(path);
    const sb::settings::Options options = sb::settings::LoadOptions(ini);
    const sb::settings::WindowState state = sb::settings::LoadWindowState(ini);
    (void)ini.ReadString("Option", "CaptureWav", "None");
    (void)ini.ReadInteger("WinState", "Form1Width", 744);

    // Saved and read again, the options are the same.
    if (sb::settings::SaveOptions(sb::store::DefaultEnv(), path, options) &&
        sb::settings::SaveWindowState(sb::store::DefaultEnv(), path, state)) {
        sb::store::IniFile back(path);
        const sb::settings::Options again = sb::settings::LoadOptions(back);
        sb::fuzz::Check(again.CaptureWav == options.CaptureWav && again.DisableWav == options.DisableWav &&
                            again.CapturePlay == options.CapturePlay && again.SaveWinState == options.SaveWinState,
                        "saved options read back the same");
        sb::fuzz::Check(sb::settings::LoadWindowState(back).Form1Width == state.Form1Width, "window width survives");
    }
    return 0;
}
