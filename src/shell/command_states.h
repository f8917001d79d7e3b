#pragma once
// Which commands are enabled, decided in one pure function from a snapshot
// of the window, in the manner of web::DecideTabChange. The window applies
// the result through the command table. Commands whose buttons follow the
// clip on show (delete, Item Manager, the web buttons) are decided by the
// viewer and the HTML tab as they show a clip. Commands whose features are
// not built (unbuilt_commands.h) are always disabled.
#include "shell/command_table.h"

#include <map>

namespace sb::shell {

struct CommandSnapshot {
    bool dataInCurrentForm = false;  // the rule file needs no upgrade
    bool viewerLocked = true;        // the viewer is not in edit mode
};

using CommandStates = std::map<CommandId, bool>;

CommandStates DecideCommandStates(const CommandSnapshot& snapshot);
// The editor commands that change the text, decided again whenever the
// viewer is locked or unlocked: a locked viewer is read-only.
CommandStates DecideEditCommandStates(bool viewerLocked);

}  // namespace sb::shell
