#include "shell/command_states.h"

namespace sb::shell {

CommandStates DecideCommandStates(const CommandSnapshot& snapshot) {
    CommandStates states;
    // Data already in the current form needs no upgrade.
    states[CommandId::UpdateOldData] = !snapshot.dataInCurrentForm;
    return states;
}

}  // namespace sb::shell
