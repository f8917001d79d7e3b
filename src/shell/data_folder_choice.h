#pragma once
// Which data folder the program works on. A portable copy (the program's
// own folder holds the delivered files) keeps everything in that folder; an
// installed program, whose folder is read-only and holds no delivered
// files, keeps the user's clips in $XDG_DATA_HOME/Scrapbinder and takes the
// delivered files from <prefix>/share/scrapbinder.
#include <filesystem>
#include <optional>
#include <string>

namespace sb::shell {

struct DataFolderInputs {
    std::optional<std::string> argument;  // --data-folder
    std::string environment;              // SCRAPBINDER_DATA_FOLDER, empty when unset
    std::filesystem::path programFolder;  // the folder of the running executable
    std::string xdgDataHome;              // $XDG_DATA_HOME, empty when unset
    std::string home;                     // $HOME
};

struct DataFolderChoice {
    std::filesystem::path folder;     // absolute
    std::filesystem::path delivered;  // where the delivered files are; empty when nowhere
};

// The folder holding the delivered files for a program in `programFolder`:
// the folder itself when it holds "List.dat" (in any spelling), else
// <prefix>/share/scrapbinder when the program is in <prefix>/lib/scrapbinder
// or <prefix>/bin; empty when neither.
std::filesystem::path DeliveredFilesFolder(const std::filesystem::path& programFolder);

// --data-folder, else SCRAPBINDER_DATA_FOLDER, else the program's folder when
// it is a portable copy, else $XDG_DATA_HOME/Scrapbinder (~/.local/share
// when XDG_DATA_HOME is unset or not absolute).
DataFolderChoice ChooseDataFolder(const DataFolderInputs& inputs);

// The folder of the running executable (symbolic links resolved).
std::filesystem::path RunningProgramFolder();

// The programs, side by side in the program folder: the one the user
// starts (the command line, and the others through it), the window program,
// and the query program (read-only commands with no program running).
inline constexpr const char* kLauncherProgram = "Scrapbinder";
inline constexpr const char* kWindowProgram = "Scrapbinder-window";
inline constexpr const char* kQueryProgram = "Scrapbinder-query";

// The running executable's real path; empty when it cannot be read.
std::filesystem::path RunningProgram();

}  // namespace sb::shell
