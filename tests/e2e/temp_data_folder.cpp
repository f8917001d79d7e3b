// A throw-away data folder made from the files the build delivers.
#include "e2e/x_session.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#ifndef SB_E2E_DEFAULT_PORTABLE_FOLDER
#error "SB_E2E_DEFAULT_PORTABLE_FOLDER must name the built portable folder"
#endif

namespace sb::e2e {

// A non-empty SB_E2E_PORTABLE_FOLDER overrides the folder compiled in; a variable that is set but
// empty counts as unset, so the compiled default applies.
std::filesystem::path portableFolder() {
    if (const char* v = std::getenv("SB_E2E_PORTABLE_FOLDER"); v && *v) return v;
    return SB_E2E_DEFAULT_PORTABLE_FOLDER;
}

// The list is built once, on the first call, and the returned reference stays valid for the rest
// of the run; names are relative to the folder, with "/" before subfolder files.
const std::vector<std::string>& TempDataFolder::deliveredFiles() {
    // What the data folder target lays out, and nothing a run writes there.
    static const std::vector<std::string> files{
        "List.dat",  "CategoryName.dat", "keyword.dat", "TitleSetup.dat",  "HFileExt.dat",           "readme.txt",
        "help.html", "data/1.bmp",       "data/2.bmp",  "data/disableicon.ico", "data/scrapbinder.png",
    };
    return files;
}

TempDataFolder::TempDataFolder(const std::filesystem::path& source) {
    // mkdtemp replaces the trailing six X's in place and creates the directory, so the chosen name
    // ends up in `pattern` itself.
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-e2e-data-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    try {
        // The subfolders come first so that "data/..." files have a parent to be copied into;
        // Image and Image/Trush receive no delivered file and stay empty.
        for (const char* dir : {"data", "Image", "Image/Trush"}) std::filesystem::create_directories(path_ / dir);
        for (const auto& name : deliveredFiles()) {
            const auto from = source / name;
            if (!std::filesystem::is_regular_file(from))
                throw std::runtime_error(from.string() + " is missing: build the scrapbinder_data_folder target");
            std::filesystem::copy_file(from, path_ / name, std::filesystem::copy_options::overwrite_existing);
        }
    } catch (...) {
        // On any failure, the half-built folder is removed and the same exception rethrown; the
        // error-code overload keeps this cleanup from throwing over it.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        throw;
    }
}

TempDataFolder::~TempDataFolder() {
    const char* keep = std::getenv("SB_E2E_KEEP");
    // Only the exact value "1" keeps the folder for inspection; any other value, or none, removes
    // it.
    if (keep && std::string(keep) == "1") return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// `name` may include subfolders, which are created first; an existing file is truncated. A failed
// open leaves the stream failed, so the single check after the write covers both cases.
void TempDataFolder::write(std::string_view name, std::string_view bytes) const {
    const auto p = path_ / std::string(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

// A missing or unreadable file yields an empty string rather than an error, the same as an empty
// file.
std::string TempDataFolder::read(std::string_view name) const {
    std::ifstream f(path_ / std::string(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace sb::e2e
