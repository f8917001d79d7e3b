#pragma once
// The program's command line: start options and the commands sent to the
// running program.
#include "remote/request.h"

#include <optional>
#include <string>
#include <string_view>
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

// Why `request` is not sent (empty when it may be): an --add text larger
// than the program takes, or one holding a NUL byte (a clip's text ends at
// its first NUL: the rest would be lost while the clip seemed stored).
std::string RequestProblem(const Request& request);

// Text for a terminal: control characters other than line feed and tab (C0,
// DEL and the C1 range) are shown as "\xNN", so a clip cannot steer the
// terminal; a carriage return before a line feed is dropped.
std::string ForTerminal(std::string_view text);

std::string HelpText();
std::string VersionText();

}  // namespace sb::remote
