#pragma once
// A temporary folder that is removed with everything in it when the test (or
// benchmark) ends. Shared by the unit, window and end-to-end tests and the
// benchmarks.
#include <filesystem>
#include <string>
#include <string_view>

namespace sb::test {

class TempFolder {
public:
    // Made below the system's temporary folder as <prefix>-XXXXXX; throws
    // std::runtime_error when it cannot be made.
    explicit TempFolder(std::string_view prefix = "sbtest");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

    // Writes a file below the folder (parent folders are made); throws
    // std::runtime_error when the write fails.
    void write(std::string_view name, std::string_view bytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(std::string_view name) const;

    // Lays out an empty data folder: the "data", "Image" and "Image/Trush"
    // folders and the rule files with a plain tree.
    void makeDataFolder() const;

    // Leaves the folder in place at the end, to look at after a failure.
    void keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace sb::test
