#pragma once
// A temporary folder that is removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace sb::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;

    // Lays out an empty data folder: the "data", "Image" and "Image/Trush"
    // folders and the rule files with a plain tree.
    void makeDataFolder() const;

private:
    std::filesystem::path path_;
};

}  // namespace sb::test
