#include "shell/command_states.h"

#include "shell/unbuilt_commands.h"

namespace sb::shell {

CommandStates DecideEditCommandStates(bool viewerLocked) {
    return {{CommandId::Cut, !viewerLocked}, {CommandId::Paste, !viewerLocked}};
}

CommandStates DecideCommandStates(const CommandSnapshot& snapshot) {
    CommandStates states = DecideEditCommandStates(snapshot.viewerLocked);
    // Data already in the current form needs no upgrade.
    states[CommandId::UpdateOldData] = !snapshot.dataInCurrentForm;
    // What is not built is never offered.
    for (const UnbuiltCommand& u : UnbuiltCommands()) states[u.id] = false;
    return states;
}

}  // namespace sb::shell
