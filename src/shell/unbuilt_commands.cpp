#include "shell/unbuilt_commands.h"

#include <algorithm>

namespace sb::shell {

// One line per command; take a line out when its feature works.
const std::vector<UnbuiltCommand>& UnbuiltCommands() {
    using Id = CommandId;
    static const std::vector<UnbuiltCommand> list = {
    };
    return list;
}

bool IsUnbuilt(CommandId id) {
    const auto& list = UnbuiltCommands();
    return std::any_of(list.begin(), list.end(), [id](const UnbuiltCommand& u) { return u.id == id; });
}

}  // namespace sb::shell
