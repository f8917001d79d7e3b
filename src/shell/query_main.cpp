// Scrapbinder-query: `--list`, `--show` and `--search` answered from the data
// folder itself, for the launcher when no program runs on the folder (it
// hands over with the same arguments). Apart from the launcher, so that the
// launcher links no Qt: the search's lower-casing and the rich text's
// reading need Qt Core.
#include "remote/clip_queries.h"
#include "remote/command_line.h"
#include "shell/data_folder_choice.h"
#include "store/env.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sb::remote;
    const ProgramArguments arguments = ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.action != ProgramArguments::Action::Command || !ReadsOnly(arguments.request.command)) {
        std::fputs("Scrapbinder: this program only reads the data folder; use Scrapbinder for the command line.\n",
                   stderr);
        return kStatusUsage;
    }
    // The same folder as the launcher chose.
    const sb::shell::DataFolderChoice choice =
        sb::shell::ChooseDataFolder({arguments.dataFolder, Env("SCRAPBINDER_DATA_FOLDER"),
                                     sb::shell::RunningProgramFolder(), Env("XDG_DATA_HOME"), Env("HOME")});
    // No link below the data folder is followed.
    (void)sb::store::DefaultEnv().ConfineTo(choice.folder);
    const Reply reply = AnswerQuery(sb::store::DataFolder(sb::store::DefaultEnv(), choice.folder), arguments.request);
    std::FILE* out = reply.status == kStatusOk ? stdout : stderr;
    // A clip's text is shown, never obeyed, by a terminal.
    const std::string text = ::isatty(::fileno(out)) ? ForTerminal(reply.output) : reply.output;
    std::fwrite(text.data(), 1, text.size(), out);
    return reply.status;
}
