#pragma once
// The program's command line: start options and the commands sent to the
// running program.
#include "remote/request.h"

#include <optional>
#include <string>
#include <vector>

namespace sb::remote {

struct ProgramArguments {
    enum class Action { Run, Help, Version, Command, Error };
    Action action = Action::Run;
    std::optional<std::string> dataFolder;  // --data-folder DIR / --data-folder=DIR
    Request request;                        // for Command
    bool textFromStdin = false;             // --add without TEXT (or "-"): the text is read from stdin
    std::string error;                      // for Error: what was wrong, one line
};

// `arguments` without the program name. Options of the desktop toolkit
// (one dash, such as -display or -style) are left to it.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments);

std::string HelpText();
std::string VersionText();

}  // namespace sb::remote
