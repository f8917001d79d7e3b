/*
 * Backs TempFolder. mkdtemp makes a uniquely named folder, and the destructor removes it
 * recursively unless keep() was called. write() and read() move whole files as raw bytes below it,
 * and makeDataFolder() lays out its files through write().
 */
#include "support/temp_folder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace sb::test {

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so `pattern` ends up holding the name of the folder
    // it made.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    if (keep_) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
    const auto p = path_ / std::string(name);
    std::filesystem::create_directories(p.parent_path());
    // trunc replaces any file already there instead of appending to it.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string TempFolder::read(std::string_view name) const {
    std::ifstream f(path_ / std::string(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void TempFolder::makeDataFolder() const {
    std::filesystem::create_directories(path_ / "data");
    std::filesystem::create_directories(path_ / "Image" / "Trush");
    write("List.dat", "Clip History\r\nTrash\r\nSearch Results\r\n");
    write("CategoryName.dat", "");
    write("keyword.dat", "");
    write("TitleSetup.dat", "");
    write("HFileExt.dat", ".gif\r\n.jpg\r\n.png\r\n.css\r\n");
}

}  // namespace sb::test
