// A throw-away data folder made from the files the build delivers.
#include "support/x11/x_session.h"

#include <cstdlib>
#include <stdexcept>

#ifndef SB_E2E_DEFAULT_PORTABLE_FOLDER
#error "SB_E2E_DEFAULT_PORTABLE_FOLDER must name the built portable folder"
#endif

namespace sb::e2e {

bool keepTemporaryFolders() {
    const char* v = std::getenv("SB_E2E_KEEP");
    return v && std::string(v) == "1";
}

std::filesystem::path portableFolder() {
    if (const char* v = std::getenv("SB_E2E_PORTABLE_FOLDER"); v && *v) return v;
    return SB_E2E_DEFAULT_PORTABLE_FOLDER;
}

const std::vector<std::string>& TempDataFolder::deliveredFiles() {
    // What the data folder target lays out, and nothing a run writes there.
    static const std::vector<std::string> files{
        "List.dat",  "CategoryName.dat", "keyword.dat", "TitleSetup.dat",  "HFileExt.dat",           "readme.txt",
        "help.html", "data/1.bmp",       "data/2.bmp",  "data/disableicon.ico", "data/scrapbinder.png",
    };
    return files;
}

TempDataFolder::TempDataFolder(const std::filesystem::path& source) : TempFolder("sb-e2e-data") {
    if (keepTemporaryFolders()) keep();
    // A throw leaves the base's destructor to remove the half-made folder.
    for (const char* dir : {"data", "Image", "Image/Trush"}) std::filesystem::create_directories(path() / dir);
    for (const auto& name : deliveredFiles()) {
        const auto from = source / name;
        if (!std::filesystem::is_regular_file(from))
            throw std::runtime_error(from.string() + " is missing: build the scrapbinder_data_folder target");
        std::filesystem::copy_file(from, path() / name, std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace sb::e2e
