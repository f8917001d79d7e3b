#pragma once
// Ravelin's start-up: read the command file and do its one job. A mail job
// zips (Action 1) and hands the file to the mail program; anything else
// opens the backup window. A start that gets through leaves Action 4 in
// the command file; a failed one leaves the command as it was.
#include "store/env.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace sb::tool {

struct StartupOutcome {
    bool backupWindow = false;  // show the backup window and run
    QString error;              // the job failed; show this and end
};

struct StartupContext {
    store::Env& env;
    std::filesystem::path dataFolder;
    std::filesystem::path tempFolder;  // where send.zip goes
    QString mailProgram = QStringLiteral("xdg-email");
    std::function<void(int)> zipPercent;     // the progress window's bar
    std::function<void(bool)> showProgress;  // show or hide it
};

StartupOutcome RunToolStartup(const StartupContext& context);

// The data folder Ravelin works on: "--data-folder DIR", else the
// environment variable SCRAPBINDER_DATA_FOLDER, else its own folder.
std::filesystem::path ChooseToolDataFolder(const QStringList& arguments);

}  // namespace sb::tool
