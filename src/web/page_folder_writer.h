#pragma once
// Writing the files of a new page folder. The folder is made by the grab
// itself and refused when anything of that name is there already; files
// are written relative to the open folder, never through a symbolic link,
// and only under plain names (no path of any kind).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sb::web {

// A name that can only ever mean a file directly inside a folder: not
// empty, not "." or "..", no "/", "\" or NUL, at most 255 bytes.
bool IsPlainFileName(std::string_view name);

class PageFolderWriter {
public:
    // Creates dataFolder/name. Nothing when the name is not a plain name,
    // when something of that name exists in any spelling of its letters'
    // case, or when the folder cannot be made.
    static std::optional<PageFolderWriter> Create(const std::filesystem::path& dataFolder, std::string_view name);
    PageFolderWriter(PageFolderWriter&& other) noexcept;
    PageFolderWriter& operator=(PageFolderWriter&&) = delete;
    ~PageFolderWriter();

    const std::filesystem::path& folder() const { return folder_; }
    // Whether a file of that plain name (in any spelling of its case) is in
    // the folder; names that are not plain are never there.
    bool Exists(std::string_view name) const;
    // Creates or cuts the file and writes the bytes (an existing spelling
    // of the name is reused). False for names that are not plain, a
    // symbolic link in the way, or a failed write (which removes the file
    // it had begun).
    bool Write(std::string_view name, std::string_view bytes);
    // Writes through a temporary file and a rename, then syncs the file and
    // the folder: the file is there whole or not at all.
    bool WriteAtomically(std::string_view name, std::string_view bytes);
    // Bytes free for this user on the folder's disk; nothing when unknown.
    std::optional<std::uint64_t> FreeBytes() const;

private:
    PageFolderWriter(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
    std::string Spelling(std::string_view name) const;

    int fd_ = -1;
    std::filesystem::path folder_;
    std::unordered_map<std::string, std::string> written_;  // lower-case name -> the name as written
};

}  // namespace sb::web
