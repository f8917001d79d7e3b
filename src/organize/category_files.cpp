#include "organize/category_files.h"

#include "store/category_tree.h"

namespace sb::organize {
namespace {

using store::Status;

Status NoIndexFor(const std::string& name) {
    return Status::Error("\"" + name + "\" cannot be a category's file name (it must be a plain file name).");
}

Status SaveAll(const store::DataFolder& data, const CategoryFiles& files) {
    if (Status s = data.SaveList(store::kCategoryNameFile, files.names); !s) return s;
    if (Status s = data.SaveList(store::kKeywordFile, files.table); !s) return s;
    return data.SaveList(store::kTreeFile, files.tree);
}

}  // namespace

store::LineList TreeFileLines(const std::string& historyCaption, const std::vector<std::string>& categories,
                              const std::vector<std::string>& otherTopLevel) {
    std::vector<store::TreeLine> nodes;
    nodes.push_back({0, historyCaption});
    for (const auto& c : categories) nodes.push_back({1, c});
    for (const auto& t : otherTopLevel) nodes.push_back({0, t});
    return store::TreeToLines(nodes);
}

Status CreateCategoryIndex(const store::DataFolder& data, const std::string& name) {
    const auto index = data.Category(name);
    if (!index) return NoIndexFor(name);
    store::Env& env = data.env();
    if (Status s = env.CreateDirectories(data.CategoryFolder()); !s) return s;
    if (Status s = env.CreateEmptyFile(index->path()); !s) return s;
    if (Status s = env.SyncFile(index->path()); !s) return s;
    return env.SyncDir(data.CategoryFolder());
}

Status SaveAddedCategory(const store::DataFolder& data, const std::string& name, const CategoryFiles& files) {
    if (Status s = CreateCategoryIndex(data, name); !s) return s;
    return SaveAll(data, files);
}

RenameResult SaveRenamedCategory(const store::DataFolder& data, const std::string& oldName, const std::string& newName,
                                 const CategoryFiles& files) {
    RenameResult result;
    const auto to = data.Category(newName);
    if (!to) {
        result.status = NoIndexFor(newName);
        return result;
    }
    store::Env& env = data.env();
    const auto from = data.Category(oldName);
    if (from && oldName != newName && env.FileExists(from->path()) && !env.FileExists(to->path())) {
        if (Status s = env.RenameFile(from->path(), to->path()); !s) {
            result.status = s;
            return result;
        }
        if (Status s = env.SyncDir(data.CategoryFolder()); !s) {
            result.status = s;
            return result;
        }
        result.moved = true;
    }
    result.status = SaveAll(data, files);
    return result;
}

Status SaveDeletedCategory(const store::DataFolder& data, const std::string& name, const CategoryFiles& files) {
    if (Status s = SaveAll(data, files); !s) return s;
    const auto index = data.Category(name);
    if (!index || !data.env().FileExists(index->path())) return Status::Ok();
    if (Status s = data.env().RemoveFile(index->path()); !s) return s;
    return data.env().SyncDir(data.CategoryFolder());
}

Status SaveRules(const store::DataFolder& data, const store::CategoryTable& table) {
    return data.SaveList(store::kKeywordFile, table);
}

}  // namespace sb::organize
