/*
 * Writes the category files other than the rule lists. It builds List.dat lines from the tree's
 * captions, creates a missing category index file, and saves the rule table to the keyword file
 * through the data folder.
 */
#include "organize/category_files.h"

#include "store/category_tree.h"

namespace sb::organize {

using store::Status;

// Produces the history node at depth 0, each category at depth 1 under it, then the other
// top-level nodes at depth 0, each group in the order given.
store::LineList TreeFileLines(const std::string& historyCaption, const std::vector<std::string>& categories,
                              const std::vector<std::string>& otherTopLevel) {
    std::vector<store::TreeLine> nodes;
    nodes.push_back({0, historyCaption});
    for (const auto& c : categories) nodes.push_back({1, c});
    for (const auto& t : otherTopLevel) nodes.push_back({0, t});
    return store::TreeToLines(nodes);
}

Status EnsureCategoryIndex(const store::DataFolder& data, const std::string& name) {
    const auto index = data.Category(name);
    if (!index)
        return Status::Error("\"" + name + "\" cannot be a category's file name (it must be a plain file name).");
    store::Env& env = data.env();
    // An existing file returns here, before anything else is done, so its clips are never
    // truncated.
    if (env.FileExists(index->path())) return Status::Ok();
    if (Status s = env.CreateDirectories(data.CategoryFolder()); !s) return s;
    if (Status s = env.CreateEmptyFile(index->path()); !s) return s;
    // The new file and then its folder are synced, so the new directory entry survives a crash.
    // The first step that fails returns its status and skips the rest.
    if (Status s = env.SyncFile(index->path()); !s) return s;
    return env.SyncDir(data.CategoryFolder());
}

Status SaveRules(const store::DataFolder& data, const store::CategoryTable& table) {
    return data.SaveList(store::kKeywordFile, table);
}

}  // namespace sb::organize
