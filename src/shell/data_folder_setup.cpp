#include "data_folder_setup.h"

#include "store/category_tree.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "store/line_list.h"

namespace sb::shell {

SetupResult CreateMissingDataFiles(const store::DataFolder& data) {
    SetupResult result;
    store::Env& env = data.env();
    for (const char* dir : {"data", "Image", "Image/Trush"}) {
        const auto path = data.root() / dir;
        if (env.FileExists(path)) continue;
        if (store::Status s = env.CreateDirectories(path); !s) {
            if (result.status) result.status = s;
            continue;
        }
        result.created.push_back(dir);
    }
    const std::pair<const char*, store::LineList> files[] = {
        {store::kTreeFile, store::DefaultTreeLines(kHistoryCaption)},
        {store::kCategoryNameFile, {}},
        {store::kKeywordFile, {}},
        {store::kTitleSetupFile, {}},
        {store::kExtensionFile, {".gif", ".jpg", ".jpeg", ".png", ".bmp", ".css", ".js", ".ico", ".svg", ".webp"}},
    };
    for (const auto& [name, lines] : files) {
        if (env.FileExists(data.File(name))) continue;
        if (store::Status s = store::SaveLineList(env, data.root() / name, lines); !s) {
            if (result.status) result.status = s;
            continue;
        }
        result.created.push_back(name);
    }
    return result;
}

store::Status StartNewHistoryIfLost(const store::DataFolder& data) {
    store::Env& env = data.env();
    if (env.FileExists(data.File(store::kHistoryIndexFile))) return {};
    const auto buffer = data.File(store::kBufferFile);
    if (env.FileExists(buffer))
        if (store::Status s = env.RemoveFile(buffer); !s) return s;
    if (store::Status s = store::CreateEmptyIndex(env, data.root() / store::kOldBufferIndexFile); !s) return s;
    return data.History().CreateEmpty();
}

}  // namespace sb::shell
