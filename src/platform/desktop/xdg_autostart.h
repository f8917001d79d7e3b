#pragma once
// Start at log-on through the XDG autostart entry "Scrapbinder.desktop".
#include "platform/desktop.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb::platform {

inline constexpr const char* kAutostartEntryName = "Scrapbinder.desktop";

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or
// not absolute; empty when no home folder is known.
std::filesystem::path DefaultAutostartFolder();

// The Exec value that runs the command: each part in double quotes with the
// characters the desktop entry format reserves escaped, so blanks, quotes,
// dollars and percent signs survive.
std::string ExecValueFor(const LogonCommand& command);

// The program and arguments of an Exec value as written in the file;
// nullopt when its quoting is broken.
std::optional<std::vector<std::string>> ParseExecValue(std::string_view value);

// The executable file an Exec program names: an absolute path as it is, a
// bare name looked up in `searchPath` (PATH's form); empty when it names
// no executable file.
std::filesystem::path ResolveExecProgram(const std::string& program, std::string_view searchPath);

class XdgAutostart final : public Autostart {
public:
    // Uses DefaultAutostartFolder() at every call.
    XdgAutostart() = default;
    explicit XdgAutostart(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // True when some entry of the folder (ours, or one a desktop tool wrote
    // under its own name) is not hidden or switched off and its command is
    // the program, the same file reached by path or through PATH, with
    // exactly these arguments.
    bool isEnabledFor(const LogonCommand& command) const override;
    // Keeps an entry that already starts the command; else writes ours,
    // replacing any entry of that name. False when the program is not an
    // executable file: an entry for it would start nothing.
    bool enable(const LogonCommand& command) override;
    bool disable(const LogonCommand& command) override;
    std::filesystem::path location() const override { return entryPath(); }

private:
    std::filesystem::path folder() const;
    std::filesystem::path entryPath() const;
    // The entries of the folder that start `command`.
    std::vector<std::filesystem::path> entriesStarting(const LogonCommand& command) const;
    std::optional<std::filesystem::path> folder_;
};

}  // namespace sb::platform
