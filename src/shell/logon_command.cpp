/*
 * Builds the command a log-on entry runs to start this program on this data folder. It prefers a
 * <prefix>/bin/scrapbinder link that resolves to the running executable, and adds --data-folder
 * only when the program, started with neither an argument nor SCRAPBINDER_DATA_FOLDER, would pick
 * some other folder by itself.
 */
#include "shell/logon_command.h"

namespace sb::shell {

namespace fs = std::filesystem;

platform::LogonCommand LogonCommandFor(const fs::path& program, const fs::path& dataFolder,
                                       const DataFolderInputs& environment) {
    const fs::path programFolder = program.parent_path();
    platform::LogonCommand command{program, {}};
    // An installed program is started through its link on PATH, which
    // stays right when the package moves the executable.
    if (DeliveredFilesFolder(programFolder) != programFolder) {
        // Two levels up is tried before one level up. The first link that is the same file wins;
        // if neither is, the executable's own path stays.
        for (const fs::path& prefix : {programFolder.parent_path().parent_path(), programFolder.parent_path()}) {
            const fs::path link = prefix / "bin" / "scrapbinder";
            std::error_code ec;
            if (fs::equivalent(link, program, ec) && !ec) {
                command.program = link.lexically_normal();
                break;
            }
        }
    }
    DataFolderInputs byItself = environment;
    byItself.argument.reset();
    byItself.environment.clear();
    byItself.programFolder = programFolder;
    // Both sides are made absolute and normalised, so a relative or dotted spelling of the chosen
    // folder still counts as equal.
    if (ChooseDataFolder(byItself).folder != fs::absolute(dataFolder).lexically_normal())
        command.arguments = {"--data-folder", fs::absolute(dataFolder).lexically_normal().string()};
    return command;
}

}  // namespace sb::shell
