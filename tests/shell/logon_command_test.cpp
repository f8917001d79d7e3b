// The log-on entry over the layouts the program is found in: a portable
// folder, an installed program (through its link on PATH or without one),
// each with and without --data-folder. The entry written must start the
// same data folder again when its Exec line is read back as the desktop
// would run it.
#include "shell/logon_command.h"
#include "platform/desktop/xdg_autostart.h"
#include "remote/command_line.h"
#include "shell/data_folder_choice.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace sb::shell {
namespace {

namespace fs = std::filesystem;

// The three ways the running program can be laid out on disk.
enum class Layout { Portable, Installed, InstalledWithoutLink };

// Every path in a case is relative to the temporary root; an empty dataFolderInEntry means the
// entry must carry no --data-folder argument.
struct Case {
    const char* name;
    Layout layout;
    std::optional<std::string> dataFolderArgument;  // below the root
    std::string xdgDataHome;                        // below the root; empty: unset
    std::string program;                            // the entry's program, below the root
    std::optional<std::string> dataFolderInEntry;   // below the root
};

class LogonCommandTest : public testing::Test {
protected:
    fs::path root() const { return temp_.path(); }

    // Lays out the programs and delivered files; the running executable.
    fs::path layOut(Layout layout) const {
        auto executable = [this](const std::string& name) {
            // A shell stub with owner read, write and execute permission is enough for it to count
            // as an executable program.
            temp_.write(name, "#!/bin/sh\n");
            fs::permissions(root() / name, fs::perms::owner_all);
            return root() / name;
        };
        switch (layout) {
        case Layout::Portable:
            temp_.write("portable/List.dat", "History\r\n");
            return executable("portable/Scrapbinder");
        case Layout::Installed:
            temp_.write("usr/share/scrapbinder/List.dat", "History\r\n");
            fs::create_directories(root() / "usr/bin");
            // The relative link usr/bin/scrapbinder points at ../lib/scrapbinder/Scrapbinder; for
            // this layout the entry is expected to name the link, which is found again through
            // PATH.
            fs::create_symlink("../lib/scrapbinder/Scrapbinder", root() / "usr/bin/scrapbinder");
            return executable("usr/lib/scrapbinder/Scrapbinder");
        case Layout::InstalledWithoutLink:
            temp_.write("opt/share/scrapbinder/List.dat", "History\r\n");
            return executable("opt/lib/scrapbinder/Scrapbinder");
        }
        // Reached only for a value outside the three listed layouts.
        return {};
    }

    test::TempFolder temp_;
};

TEST_F(LogonCommandTest, TheEntryStartsThisProgramOnThisDataFolder) {
    const std::vector<Case> cases = {
        {"portable", Layout::Portable, {}, "", "portable/Scrapbinder", {}},
        {"portable, its own folder named", Layout::Portable, "portable", "", "portable/Scrapbinder", {}},
        {"portable, another folder", Layout::Portable, "my clips", "", "portable/Scrapbinder", "my clips"},
        {"installed", Layout::Installed, {}, "", "usr/bin/scrapbinder", {}},
        {"installed, XDG_DATA_HOME", Layout::Installed, {}, "xdg", "usr/bin/scrapbinder", {}},
        {"installed, the default named",
         Layout::Installed,
         "home/.local/share/Scrapbinder",
         "",
         "usr/bin/scrapbinder",
         {}},
        {"installed, another folder", Layout::Installed, "my clips", "", "usr/bin/scrapbinder", "my clips"},
        {"installed, XDG_DATA_HOME, the old default named", Layout::Installed, "home/.local/share/Scrapbinder", "xdg",
         "usr/bin/scrapbinder", "home/.local/share/Scrapbinder"},
        {"installed without the link", Layout::InstalledWithoutLink, {}, "", "opt/lib/scrapbinder/Scrapbinder", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is wiped for each case, so files and links from the previous layout cannot
        // affect this one.
        fs::remove_all(root());
        fs::create_directories(root());
        const fs::path running = layOut(c.layout);
        // An empty xdgDataHome in a case is passed on as an empty string.
        const std::string xdg = c.xdgDataHome.empty() ? "" : (root() / c.xdgDataHome).string();
        const std::string home = (root() / "home").string();
        std::optional<std::string> argument;
        if (c.dataFolderArgument) argument = (root() / *c.dataFolderArgument).string();
        // The data folder is chosen as the program would choose it at start, with this case's
        // argument; the entry must lead back to this same folder.
        const fs::path dataFolder = ChooseDataFolder({argument, "", running.parent_path(), xdg, home}).folder;

        const platform::LogonCommand command =
            LogonCommandFor(running, dataFolder, {std::nullopt, "", running.parent_path(), xdg, home});
        EXPECT_EQ(command.program, root() / c.program);
        std::vector<std::string> arguments;
        if (c.dataFolderInEntry) arguments = {"--data-folder", (root() / *c.dataFolderInEntry).string()};
        EXPECT_EQ(command.arguments, arguments);

        // Written, read back and run as the desktop would at log-on.
        platform::XdgAutostart autostart(root() / "autostart");
        ASSERT_TRUE(autostart.enable(command));
        EXPECT_TRUE(autostart.isEnabledFor(command));
        const std::string entry = temp_.read("autostart/Scrapbinder.desktop");
        // Searching for "\nExec=" skips the six characters of the newline and key; the value runs
        // up to the next newline, and if there is none, the npos arithmetic gives a large length
        // and substr takes the rest of the file.
        const auto execAt = entry.find("\nExec=");
        ASSERT_NE(execAt, std::string::npos) << entry;
        const auto end = entry.find('\n', execAt + 1);
        const auto exec = platform::ParseExecValue(entry.substr(execAt + 6, end - execAt - 6));
        ASSERT_TRUE(exec && !exec->empty()) << entry;
        const fs::path started =
            platform::ResolveExecProgram(exec->front(), (root() / "usr/bin").string() + ":/usr/bin:/bin");
        ASSERT_FALSE(started.empty()) << exec->front();
        // The arguments after the program go through the program's own parser, which must accept
        // them as a plain run.
        const auto parsed = remote::ParseProgramArguments({exec->begin() + 1, exec->end()});
        ASSERT_EQ(parsed.action, remote::ProgramArguments::Action::Run) << parsed.error;
        // canonical follows the link, so for the Installed layout the started folder is
        // root/usr/lib/scrapbinder and not usr/bin.
        const fs::path startedFolder = fs::canonical(started).parent_path();
        // The round trip: the folder chosen from what the entry starts must equal the folder the
        // entry was made for.
        EXPECT_EQ(ChooseDataFolder({parsed.dataFolder, "", startedFolder, xdg, home}).folder, dataFolder);
    }
}

}  // namespace
}  // namespace sb::shell
