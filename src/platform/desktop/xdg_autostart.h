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

// The Exec value that runs `program` without arguments: the path in double
// quotes with the characters the desktop entry format reserves escaped, so
// blanks, quotes, dollars and percent signs survive.
std::string ExecValueFor(const std::filesystem::path& program);

// The program and arguments of an Exec value as written in the file;
// nullopt when its quoting is broken.
std::optional<std::vector<std::string>> ParseExecValue(std::string_view value);

class XdgAutostart final : public Autostart {
public:
    // Uses DefaultAutostartFolder() at every call.
    XdgAutostart() = default;
    explicit XdgAutostart(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // True when the entry exists, is not hidden or switched off, and its
    // command is exactly `program` with no arguments.
    bool isEnabledFor(const std::filesystem::path& program) const override;
    // Writes the entry for `program`, replacing any entry of that name.
    bool enable(const std::filesystem::path& program) override;
    // Removes the entry; true when none is left.
    bool disable() override;
    std::filesystem::path location() const override { return entryPath(); }

private:
    std::filesystem::path entryPath() const;
    std::optional<std::filesystem::path> folder_;
};

}  // namespace sb::platform
