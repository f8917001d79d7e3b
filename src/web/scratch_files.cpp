/*
 * Builds the paths of the viewer's scratch files inside the data folder, rewrites those files
 * through the store's whole-file replacement, and finds a clip's page file as it is spelled on
 * disk. The path helpers feed the write helpers. FindPageFile goes from the folder name through
 * PageFolderPath, then resolves the folder and then the file without regard to case.
 */
#include "web/scratch_files.h"

#include "store/file_io.h"
#include "web/page_folder.h"

namespace sb::web {

namespace fs = std::filesystem;

fs::path ScratchFilePath(const fs::path& dataFolder, std::string_view name) {
    // The name is joined directly under the data folder, with no check of its own.
    return dataFolder / fs::path(std::string(name));
}

fs::path HtmlBufferPath(const fs::path& dataFolder) { return ScratchFilePath(dataFolder, kHtmlBufferFile); }
fs::path TextBufferPath(const fs::path& dataFolder) { return ScratchFilePath(dataFolder, kTextBufferFile); }
fs::path RtfBufferPath(const fs::path& dataFolder) { return ScratchFilePath(dataFolder, kRtfBufferFile); }

sb::store::Status WriteScratchFile(const fs::path& dataFolder, std::string_view name, std::string_view bytes) {
    // The store's status is passed back unchanged; callers decide whether a failed write matters.
    return sb::store::ReplaceFileAtomically(ScratchFilePath(dataFolder, name), bytes);
}

sb::store::Status WriteHtmlBuffer(const fs::path& dataFolder, std::string_view bytes) {
    return WriteScratchFile(dataFolder, kHtmlBufferFile, bytes);
}

// An empty view writes zero bytes, so the file stays in place but is empty.
sb::store::Status ClearHtmlBuffer(const fs::path& dataFolder) { return WriteHtmlBuffer(dataFolder, {}); }

std::optional<fs::path> FindPageFile(const fs::path& dataFolder, std::string_view pageFolderName) {
    // A name that PageFolderPath rejects gives no path, so it never finds a page file.
    const auto folder = PageFolderPath(dataFolder, pageFolderName);
    if (!folder) return std::nullopt;
    // Only the folder's last part is matched against the data folder, so a folder spelled in
    // another case is still found.
    const fs::path resolvedFolder = sb::store::ResolveCaseInsensitive(dataFolder, folder->filename().string());
    std::error_code ec;
    // With the error_code overload, an error reads as "not a directory" instead of throwing.
    if (!fs::is_directory(resolvedFolder, ec)) return std::nullopt;
    fs::path file = sb::store::ResolveCaseInsensitive(resolvedFolder, kPageFileName);
    // A directory that happens to carry the page file's name does not count.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

bool PageFileExists(const fs::path& dataFolder, std::string_view pageFolderName) {
    return FindPageFile(dataFolder, pageFolderName).has_value();
}

}  // namespace sb::web
