#include "data_folder_setup.h"

#include "store/category_tree.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "store/line_list.h"

#include <algorithm>
#include <string_view>

namespace sb::shell {

const store::LineList& DefaultExtensionList() {
    static const store::LineList list = {".gif", ".GIF", ".jpg", ".JPG", ".jpeg", ".JPEG", ".png", ".PNG",
                                         ".bmp", ".BMP", ".css", ".js",  ".swf", ".ico",  ".svg",  ".webp"};
    return list;
}

const std::vector<std::string>& DeliveredDataFiles() {
    static const std::vector<std::string> files = {
        "List.dat",  "CategoryName.dat", "keyword.dat", "TitleSetup.dat", "HFileExt.dat",         "readme.txt",
        "help.html", "data/1.bmp",       "data/2.bmp",  "data/disableicon.ico", "data/scrapbinder.png"};
    return files;
}

SetupResult CopyMissingDeliveredFiles(const store::DataFolder& data, const std::filesystem::path& delivered,
                                      const std::filesystem::path& programFolder) {
    SetupResult result;
    store::Env& env = data.env();
    auto note = [&result](const store::Status& s) {
        if (result.status) result.status = s;
    };
    if (!env.FileExists(data.root())) {
        if (store::Status s = env.CreateDirectories(data.root()); !s) {
            result.status = s;
            return result;
        }
        result.created.push_back(".");
    }
    if (!delivered.empty()) {
        for (const std::string& name : DeliveredDataFiles()) {
            const std::filesystem::path relative(name);
            const std::filesystem::path from = env.ResolveCaseInsensitive(delivered / relative.parent_path(),
                                                                          relative.filename().string());
            if (!env.FileSize(from)) continue;  // not delivered in this build
            const std::filesystem::path dir = relative.has_parent_path()
                                                  ? env.ResolveCaseInsensitive(data.root(), relative.parent_path().string())
                                                  : data.root();
            if (env.FileExists(env.ResolveCaseInsensitive(dir, relative.filename().string()))) continue;
            if (!env.FileExists(dir))
                if (store::Status s = env.CreateDirectories(dir); !s) {
                    note(s);
                    continue;
                }
            if (store::Status s = env.CopyFile(from, dir / relative.filename()); !s) {
                note(s);
                continue;
            }
            result.created.push_back(name);
        }
    }
    // The tool is started from the data folder: a folder away from the
    // program gets a small script that starts the installed one, so that it
    // stays right when the program is updated.
    const std::filesystem::path tool = programFolder / "Ravelin";
    if (!programFolder.empty() && env.FileSize(tool) &&
        !env.FileExists(env.ResolveCaseInsensitive(data.root(), "Ravelin"))) {
        const std::filesystem::path script = data.root() / "Ravelin";
        std::string quoted = "'";
        for (char c : tool.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        if (store::Status s = env.ReplaceFileAtomically(script, "#!/bin/sh\nexec " + quoted + " \"$@\"\n"); !s) {
            note(s);
        } else {
            std::error_code ec;
            std::filesystem::permissions(script, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add, ec);
            if (ec)
                note(store::Status::Error("Cannot make \"" + script.string() + "\" executable: " + ec.message()));
            else
                result.created.push_back("Ravelin");
        }
    }
    return result;
}

SetupResult CreateMissingDataFiles(const store::DataFolder& data) {
    SetupResult result;
    store::Env& env = data.env();
    // A folder that is a link would take the clips elsewhere: no start.
    if (store::Status s = data.CheckFolders(); !s) {
        result.status = s;
        return result;
    }
    // Temporary files of a save that was killed: nothing reads them. One
    // that cannot be removed does no harm and does not stop the start.
    for (const char* dir : {".", "data", "Image", "Image/Trush"})
        (void)store::RemoveLeftoverTemporaries(env, (data.root() / dir).lexically_normal());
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
        {store::kExtensionFile, DefaultExtensionList()},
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

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char a = name[name.size() - tail.size() + i], b = tail[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Every index file of the folder but the history: the trash, the search
// results and the categories' files in "data".
std::vector<store::ClipIndex> OtherIndexes(const store::DataFolder& data) {
    std::vector<store::ClipIndex> out = {data.Trash(), data.SearchResults()};
    if (const auto names = data.env().ListDirectory(data.CategoryFolder()))
        for (const std::string& name : *names)
            if (EndsWithIgnoringCase(name, "clip.inx")) out.emplace_back(data.env(), data.CategoryFolder() / name);
    return out;
}

}  // namespace

std::int64_t HighestUsedBufferOffset(const store::DataFolder& data) {
    std::int64_t end = 0;
    std::vector<store::ClipIndex> indexes = OtherIndexes(data);
    indexes.push_back(data.History());
    for (const store::ClipIndex& index : indexes)
        index.ForEach([&](std::int64_t, const store::ClipRecord& r) {
            if (r.Kind == store::ckBitmap || r.IsDeleted()) return;
            end = std::max<std::int64_t>({end, std::int64_t(r.HtmlOffset) + std::max(0, r.HtmlLength),
                                          std::int64_t(r.ContentOffset)});
        });
    return end;
}

store::Status StartNewHistoryIfLost(const store::DataFolder& data) {
    store::Env& env = data.env();
    const auto buffer = data.File(store::kBufferFile);
    if (!env.FileExists(data.File(store::kHistoryIndexFile))) {
        bool othersHaveRecords = false;
        for (const store::ClipIndex& index : OtherIndexes(data)) othersHaveRecords |= index.Count() > 0;
        if (!othersHaveRecords) {
            // Nothing points into the buffer any more: start from nothing.
            if (env.FileExists(buffer))
                if (store::Status s = env.RemoveFile(buffer); !s) return s;
            if (store::Status s = store::CreateEmptyIndex(env, data.File(store::kOldBufferIndexFile)); !s) return s;
        } else if (const auto old = data.File(store::kOldBufferIndexFile); !env.FileExists(old)) {
            // The trash or a category still holds clips: keep their content
            // and only make what is missing.
            if (store::Status s = store::CreateEmptyIndex(env, old); !s) return s;
        }
        if (store::Status s = data.History().CreateEmpty(); !s) return s;
    }
    return KeepNewBlocksPastOldRecords(data);
}

store::Status KeepNewBlocksPastOldRecords(const store::DataFolder& data) {
    store::Env& env = data.env();
    const auto buffer = data.File(store::kBufferFile);
    // Only a buffer that is gone: one that is there but shorter than a
    // record says is a damaged record, not a lost buffer.
    if (env.FileSize(buffer).value_or(0) > 0) return {};
    const std::int64_t used = HighestUsedBufferOffset(data);
    if (used <= 0) return {};
    // The buffer is gone while records still point into it: a new block
    // written under them would show as their content.
    // One byte at the last used offset makes the rest a hole that reads as
    // zeros, so the next block lands past every old record.
    if (!env.FileExists(buffer))
        if (store::Status s = env.CreateEmptyFile(buffer); !s) return s;
    if (store::Status s = env.WriteAt(buffer, static_cast<std::uint64_t>(used - 1), std::string_view("\0", 1)); !s)
        return s;
    return env.SyncFile(buffer);
}

}  // namespace sb::shell
