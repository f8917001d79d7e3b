#pragma once
// Which commands are enabled, decided in one pure function from a snapshot
// of the window, in the manner of web::DecideTabChange. The window applies
// the result through the command table. Commands whose buttons follow the
// clip on show (delete, Item Manager, the web buttons) are decided by the
// viewer and the HTML tab as they show a clip.
#include "shell/command_table.h"

#include <map>

namespace sb::shell {

struct CommandSnapshot {
    bool dataInCurrentForm = false;  // the rule file needs no upgrade
};

using CommandStates = std::map<CommandId, bool>;

CommandStates DecideCommandStates(const CommandSnapshot& snapshot);

}  // namespace sb::shell
