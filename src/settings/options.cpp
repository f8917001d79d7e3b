/*
 * Loads Options and WindowState from an IniFile by walking the row tables. Saves them by running
 * WriteFields inside WriteIniAtOnce, so each save is one atomic file replacement. Each Env-based
 * save has an IniFile overload that writes through DefaultEnv and then reloads that IniFile.
 */
#include "settings/options.h"

#include "settings/option_table.h"

namespace sb::settings {
namespace {

// Stands for "no such key": a value no INI line can hold.
constexpr std::string_view kAbsent = "\n";

// ReadString returns its fallback when the key is absent. kAbsent's newline cannot be a stored
// value, so getting it back means the key is missing, while an empty value still counts as
// present.
bool HasAnyKey(const store::IniFile& ini, std::span<const IniField<Options>> fields) {
    for (const auto& f : fields)
        if (ini.ReadString(f.section, f.key, kAbsent) != kAbsent) return true;
    return false;
}

}  // namespace

Options LoadOptions(const store::IniFile& ini) {
    Options o;
    LoadFields(ini, OptionFields(), o);
    LoadFields(ini, MenuFields(), o);
    // MenuSaved is not a row of MenuFields, so it is set here from whether any Menu key exists.
    o.MenuSaved = HasAnyKey(ini, MenuFields());
    LoadFields(ini, LinkFields(), o);
    LoadFields(ini, CaptureFields(), o);
    return o;
}

WindowState LoadWindowState(const store::IniFile& ini) {
    WindowState w;
    LoadFields(ini, WindowStateFields(), w);
    return w;
}

store::Status SaveOptions(store::Env& env, const std::filesystem::path& file, const Options& o) {
    return WriteIniAtOnce(env, file, [&o](store::IniFile& ini) { return WriteFields(ini, OptionFields(), o); });
}

store::Status SaveOptionsAndMenu(store::Env& env, const std::filesystem::path& file, const Options& o) {
    return WriteIniAtOnce(env, file, [&o](store::IniFile& ini) {
        // Both sections go through the same staged IniFile, so they land in one replacement; a
        // failure in Option skips Menu and nothing is written.
        store::Status s = WriteFields(ini, OptionFields(), o);
        return s ? WriteFields(ini, MenuFields(), o) : s;
    });
}

store::Status SaveWindowState(store::Env& env, const std::filesystem::path& file, const WindowState& w) {
    return WriteIniAtOnce(env, file, [&w](store::IniFile& ini) { return WriteFields(ini, WindowStateFields(), w); });
}

store::Status SaveOptions(store::IniFile& ini, const Options& o) {
    store::Status s = SaveOptions(store::DefaultEnv(), ini.path(), o);
    // Reload runs even when the save failed, so ini always matches what is on disk.
    ini.Reload();
    return s;
}

store::Status SaveWindowState(store::IniFile& ini, const WindowState& w) {
    store::Status s = SaveWindowState(store::DefaultEnv(), ini.path(), w);
    ini.Reload();
    return s;
}

}  // namespace sb::settings
