#include "data_folder_setup.h"

#include "store/category_tree.h"
#include "store/clip_index_file.h"
#include "store/file_io.h"
#include "store/index_paths.h"
#include "store/line_list.h"

namespace sb::shell {

SetupResult CreateMissingDataFiles(const std::filesystem::path& dataFolder) {
    SetupResult result;
    for (const char* dir : {"data", "Image", "Image/Trush"}) {
        const auto path = dataFolder / dir;
        if (std::filesystem::is_directory(path)) continue;
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec && result.status) result.status = store::Status::Error("Cannot create \"" + path.string() + "\": " + ec.message());
        if (!ec) result.created.push_back(dir);
    }
    const std::pair<const char*, store::LineList> files[] = {
        {store::kTreeFile, store::DefaultTreeLines(kHistoryCaption)},
        {store::kCategoryNameFile, {}},
        {store::kKeywordFile, {}},
        {store::kTitleSetupFile, {}},
        {store::kExtensionFile, {".gif", ".jpg", ".jpeg", ".png", ".bmp", ".css", ".js", ".ico", ".svg", ".webp"}},
    };
    for (const auto& [name, lines] : files) {
        const auto path = store::ResolveCaseInsensitive(dataFolder, name);
        if (store::FileExists(path)) continue;
        if (store::Status s = store::SaveLineList(dataFolder / name, lines); !s) {
            if (result.status) result.status = s;
            continue;
        }
        result.created.push_back(name);
    }
    return result;
}

store::Status StartNewHistoryIfLost(const std::filesystem::path& dataFolder) {
    if (store::FileExists(store::ResolveCaseInsensitive(dataFolder, store::kHistoryIndexFile))) return {};
    const auto buffer = store::ResolveCaseInsensitive(dataFolder, store::kBufferFile);
    std::error_code ec;
    std::filesystem::remove(buffer, ec);
    if (ec) return store::Status::Error("Cannot delete \"" + buffer.string() + "\": " + ec.message());
    if (store::Status s = store::CreateEmptyIndex(dataFolder / store::kOldBufferIndexFile); !s) return s;
    return store::CreateEmptyIndex(store::HistoryIndexPath(dataFolder));
}

}  // namespace sb::shell
