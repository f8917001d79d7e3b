// The Scrapbinder program as the user starts it: the command line is answered
// here, by talking to the running program; only a start without a command
// hands over to the window program, and a read-only command with no program
// running to the query program, which reads the data folder. This program
// links no Qt library at all, so a call such as `scrapbinder --list 10` pays
// no loading of Qt (about 5 ms of CPU, most of such a call).
#include "remote/command_line.h"
#include "remote/command_socket.h"
#include "shell/data_folder_choice.h"
#include "store/env.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Everything the program says on the terminal starts with its name.
void Say(const std::string& text) { std::fputs(("Scrapbinder: " + text + "\n").c_str(), stderr); }

// A command for the running program; without one, the read-only commands
// go to the query program.
int RunCommand(const sb::remote::ProgramArguments& arguments, const std::filesystem::path& dataFolder, char** argv) {
    using namespace sb::remote;
    Request request = arguments.request;
    if (arguments.textFromStdin) {
        // One byte more than the program takes is enough to say it is too much.
        char piece[65536];
        while (request.text.size() <= kMaxRequestBytes && std::cin.read(piece, sizeof piece).gcount() > 0)
            request.text.append(piece, static_cast<std::size_t>(std::cin.gcount()));
    }
    if (const std::string problem = RequestProblem(request); !problem.empty()) {
        Say(problem);
        return kStatusFailed;
    }
    std::optional<Reply> reply = SendRequest(CommandSocketPath(dataFolder), request);
    if (!reply) {
        if (!ReadsOnly(request.command)) {
            Say("the program is not running on the data folder \"" + dataFolder.string() + "\"; start it first.");
            return kStatusNotRunning;
        }
        // Same arguments, same process: the query program reads the folder.
        const std::filesystem::path program = sb::shell::RunningProgramFolder() / sb::shell::kQueryProgram;
        ::execv(program.c_str(), argv);
        Say("cannot start \"" + program.string() + "\": " + std::strerror(errno));
        return kStatusFailed;
    }
    std::FILE* out = reply->status == kStatusOk ? stdout : stderr;
    // A clip's text is shown, never obeyed, by a terminal.
    const std::string text = ::isatty(::fileno(out)) ? ForTerminal(reply->output) : reply->output;
    std::fwrite(text.data(), 1, text.size(), out);
    return reply->status;
}

// The same process becomes the window program (same arguments, same process
// id), so whoever started Scrapbinder keeps a handle on the window's process.
int StartWindowProgram(char** argv) {
    const std::filesystem::path program = sb::shell::RunningProgramFolder() / sb::shell::kWindowProgram;
    ::execv(program.c_str(), argv);
    Say("cannot start \"" + program.string() + "\": " + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using sb::remote::ProgramArguments;
    const ProgramArguments arguments = sb::remote::ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.action) {
        case ProgramArguments::Action::Help:
            std::fputs(sb::remote::HelpText().c_str(), stdout);
            return 0;
        case ProgramArguments::Action::Version:
            std::fputs(sb::remote::VersionText().c_str(), stdout);
            return 0;
        case ProgramArguments::Action::Error:
            Say(arguments.error + " (see Scrapbinder --help)");
            return sb::remote::kStatusUsage;
        case ProgramArguments::Action::Run:
            return StartWindowProgram(argv);
        case ProgramArguments::Action::Command:
            break;
    }
    const sb::shell::DataFolderChoice choice =
        sb::shell::ChooseDataFolder({arguments.dataFolder, Env("SCRAPBINDER_DATA_FOLDER"), sb::shell::RunningProgramFolder(),
                                     Env("XDG_DATA_HOME"), Env("HOME")});
    // No link below the data folder is followed.
    (void)sb::store::DefaultEnv().ConfineTo(choice.folder);
    return RunCommand(arguments, choice.folder, argv);
}
