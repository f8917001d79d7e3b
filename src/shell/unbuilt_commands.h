#pragma once
// The commands whose features are not part of the program yet. Each is
// disabled on every trigger (menu item, pop-up item, tool button, hotkey)
// so that nothing pretends to work. A feature that lands takes its own line
// out of unbuilt_commands.cpp in the same change that binds its handler.
#include "shell/command_table.h"

#include <vector>

namespace sb::shell {

struct UnbuiltCommand {
    CommandId id;
    // The command's buttons are enabled clip by clip by the part that shows
    // the clip (the HTML tab), whose rule is kept; the command itself still
    // refuses to run. Otherwise its triggers stay disabled whoever enables them.
    bool triggersFollowClip = false;
};

const std::vector<UnbuiltCommand>& UnbuiltCommands();
bool IsUnbuilt(CommandId id);

}  // namespace sb::shell
