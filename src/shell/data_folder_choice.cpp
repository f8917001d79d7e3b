/*
 * The data folder is chosen by a fixed precedence: the command-line argument, then the environment
 * variable, then the program's own folder when it holds the delivered files, then the XDG data
 * home. The delivered-files folder is looked up once and returned beside every choice. The running
 * program is found through the Linux /proc/self/exe link.
 */
#include "shell/data_folder_choice.h"

#include "store/env.h"
#include "store/index_paths.h"

namespace sb::shell {

namespace fs = std::filesystem;

fs::path DeliveredFilesFolder(const fs::path& programFolder) {
    store::Env& env = store::DefaultEnv();
    if (programFolder.empty()) return {};
    // The program folder counts only when the tree file, matched in any letter case, can be sized
    // there.
    if (env.FileSize(env.ResolveCaseInsensitive(programFolder, store::kTreeFile))) return programFolder;
    // For /usr/lib/scrapbinder the first candidate gives /usr/share/scrapbinder; for /usr/bin the
    // second one does.
    for (const fs::path& shared : {programFolder.parent_path().parent_path() / "share/scrapbinder",
                                   programFolder.parent_path() / "share/scrapbinder"})
        if (env.FileSize(shared / store::kTreeFile)) return shared;
    return {};
}

DataFolderChoice ChooseDataFolder(const DataFolderInputs& in) {
    const fs::path delivered = DeliveredFilesFolder(in.programFolder);
    // Relative paths are resolved against the current working directory.
    if (in.argument && !in.argument->empty()) return {fs::absolute(*in.argument).lexically_normal(), delivered};
    if (!in.environment.empty()) return {fs::absolute(in.environment).lexically_normal(), delivered};
    // A portable copy is recognised only when the delivered files were found in the program folder
    // itself.
    if (!delivered.empty() && delivered == in.programFolder) return {in.programFolder, delivered};
    // XDG: a relative XDG_DATA_HOME is invalid and is ignored.
    const fs::path base = !in.xdgDataHome.empty() && fs::path(in.xdgDataHome).is_absolute()
                              ? fs::path(in.xdgDataHome)
                              : fs::path(in.home) / ".local/share";
    return {(base / "Scrapbinder").lexically_normal(), delivered};
}

fs::path RunningProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path, and RunningProgramFolder then also returns an empty
    // path.
    return ec ? fs::path() : self;
}

fs::path RunningProgramFolder() { return RunningProgram().parent_path(); }

}  // namespace sb::shell
