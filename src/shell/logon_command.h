#pragma once
// What the log-on entry runs so that it starts this program on this data
// folder: the installed "scrapbinder" (the link in <prefix>/bin) or the
// portable copy's own executable, with --data-folder when the folder is
// not the one that program would choose by itself.
#include "platform/desktop.h"
#include "shell/data_folder_choice.h"

#include <filesystem>

namespace sb::shell {

// `program` is the running executable's real path; `environment` the
// places the default data folder is found from (its argument and
// SCRAPBINDER_DATA_FOLDER are not used: at log-on neither is given).
platform::LogonCommand LogonCommandFor(const std::filesystem::path& program, const std::filesystem::path& dataFolder,
                                       const DataFolderInputs& environment);

}  // namespace sb::shell
