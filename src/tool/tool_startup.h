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
    std::filesystem::path folderToOpen;  // holds the file to attach by hand; empty: none
};

struct StartupContext {
    store::Env& env;
    std::filesystem::path dataFolder;
    std::filesystem::path tempFolder;  // where the mail job makes its private folder
    QString mailProgram = QStringLiteral("xdg-email");
    std::function<void(int)> zipPercent;     // the progress window's bar
    std::function<void(bool)> showProgress;  // show or hide it
    // The desktop entry id of the program for "mailto:" addresses; empty
    // when none is set (QueryMailtoHandler() when not given).
    std::function<std::string()> mailtoHandler;
};

StartupOutcome RunToolStartup(const StartupContext& context);

// The data folder Ravelin works on: "--data-folder DIR", else the
// environment variable SCRAPBINDER_DATA_FOLDER, else its own folder when
// that is a portable copy (it holds the delivered "List.dat"), else the
// installed program's folder for the user's data, $XDG_DATA_HOME/Scrapbinder
// (~/.local/share/Scrapbinder), as the main program chooses.
std::filesystem::path ChooseToolDataFolder(const QStringList& arguments);
// The same from the program's own folder and the environment's values.
std::filesystem::path DefaultToolDataFolder(const std::filesystem::path& ownFolder, const QString& xdgDataHome,
                                            const QString& home);

}  // namespace sb::tool
