// Choosing the data folder and filling a new one with the delivered files.
#include "shell/data_folder_choice.h"
#include "shell/data_folder_setup.h"
#include "store/line_list.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace sb::shell {
namespace {

namespace fs = std::filesystem;
// SB_DIST_DIR comes from the build and names the folder holding the delivered files.
const fs::path kDist = SB_DIST_DIR;

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One list: a folder that lost HFileExt.dat gets what is delivered.
TEST(DataFolderStartTest, DefaultExtensionListIsTheDeliveredOne) {
    const auto delivered = store::LoadLineList(store::DefaultEnv(), kDist / "HFileExt.dat");
    ASSERT_TRUE(delivered);
    // The built-in fallback must match the delivered HFileExt.dat line for line.
    EXPECT_EQ(*delivered, DefaultExtensionList());
}

TEST(DataFolderStartTest, NewFolderGetsEveryDeliveredFileAndAStarterForTheTool) {
    test::TempFolder place;
    test::TempFolder program;
    // A file in the program folder, which the starter in the data folder has to run.
    program.write("Ravelin", "binary");
    // The folder does not exist yet and its path has a space, so parents must be created and the
    // starter has to quote the path.
    const fs::path folder = place / "new/data folder";
    const store::DataFolder data(store::DefaultEnv(), folder);
    const SetupResult made = CopyMissingDeliveredFiles(data, kDist, program.path());
    ASSERT_TRUE(made.status) << made.status.message();
    for (const std::string& name : DeliveredDataFiles()) {
        const fs::path source = kDist / name;
        if (!fs::exists(source)) continue;  // laid out by the build
        EXPECT_EQ(Slurp(folder / name), Slurp(source)) << name;
    }
    EXPECT_TRUE(fs::exists(folder / "data/1.bmp"));
    EXPECT_TRUE(fs::exists(folder / "data/disableicon.ico"));
    const std::string starter = Slurp(folder / "Ravelin");
    // The program path is single-quoted and "$@" passes every argument on.
    EXPECT_NE(starter.find("exec '" + (program / "Ravelin").string() + "' \"$@\""), std::string::npos) << starter;
    // The starter must be executable by its owner.
    EXPECT_NE(fs::status(folder / "Ravelin").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(DataFolderStartTest, FilesTheFolderHasInAnySpellingAreKept) {
    test::TempFolder folder;
    // These files are already present, under different case spellings, before the copy runs.
    folder.write("list.DAT", "mine\r\n");
    folder.write("Data/1.BMP", "my picture");
    folder.write("Ravelin", "my own tool");
    const store::DataFolder data(store::DefaultEnv(), folder.path());
    test::TempFolder program;
    program.write("Ravelin", "binary");
    ASSERT_TRUE(CopyMissingDeliveredFiles(data, kDist, program.path()).status);
    EXPECT_EQ(folder.read("list.DAT"), "mine\r\n");
    // No second copy of List.dat is made beside list.DAT.
    EXPECT_FALSE(fs::exists(folder / "List.dat"));
    EXPECT_EQ(folder.read("Data/1.BMP"), "my picture");
    // The existing Data folder is used instead of a new lower-case data one, and files it lacks,
    // such as 2.bmp, are added to it.
    EXPECT_FALSE(fs::exists(folder / "data"));
    EXPECT_TRUE(fs::exists(folder / "Data/2.bmp"));
    // An existing file named like the starter is not overwritten.
    EXPECT_EQ(folder.read("Ravelin"), "my own tool");
}

TEST(DataFolderStartTest, WhichFolderIsTheDataFolder) {
    test::TempFolder tree;
    // A portable copy: the program beside the delivered files.
    tree.write("portable/List.dat", "Clip History\r\n");
    tree.write("portable/Scrapbinder", "");
    // An installed one: <prefix>/lib/scrapbinder and <prefix>/share/scrapbinder.
    tree.write("usr/lib/scrapbinder/Scrapbinder", "");
    tree.write("usr/share/scrapbinder/List.dat", "Clip History\r\n");
    const fs::path portable = tree / "portable";
    const fs::path installed = tree / "usr/lib/scrapbinder";
    const fs::path shared = tree / "usr/share/scrapbinder";
    struct Case {
        const char* what;
        // Read from the cases, the inputs are, in order: the --data-folder option, the variable,
        // the program folder, XDG_DATA_HOME and the home folder.
        DataFolderInputs in;
        fs::path folder;
        fs::path delivered;
    };
    // The order is --data-folder, then the variable, then a portable copy's own folder. Otherwise
    // an absolute XDG_DATA_HOME is used, else home/.local/share, each with "Scrapbinder" added.
    // The delivered folder is the program folder when List.dat is there, else
    // prefix/share/scrapbinder, else empty.
    const Case cases[] = {
        {"portable", {{}, "", portable, "", "/home/u"}, portable, portable},
        {"installed", {{}, "", installed, "", "/home/u"}, "/home/u/.local/share/Scrapbinder", shared},
        {"installed, XDG_DATA_HOME", {{}, "", installed, "/x/data", "/home/u"}, "/x/data/Scrapbinder", shared},
        {"relative XDG_DATA_HOME is ignored", {{}, "", installed, "rel", "/home/u"},
         "/home/u/.local/share/Scrapbinder", shared},
        {"--data-folder wins", {"/d/f/", "/env", portable, "/x", "/home/u"}, "/d/f/", portable},
        {"then the variable", {{}, "/env/f", installed, "/x", "/home/u"}, "/env/f", shared},
        {"no delivered files anywhere", {{}, "", tree / "elsewhere", "", "/home/u"},
         "/home/u/.local/share/Scrapbinder", ""},
    };
    for (const Case& c : cases) {
        const DataFolderChoice choice = ChooseDataFolder(c.in);
        EXPECT_EQ(choice.folder, c.folder) << c.what;
        EXPECT_EQ(choice.delivered, c.delivered) << c.what;
    }
}

}  // namespace
}  // namespace sb::shell
