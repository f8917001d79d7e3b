#include "data_folder.h"

#include <sys/stat.h>

namespace sb::store {

Status AppendClipDurably(ClipBuffer& buffer, const ClipIndex& index, const ClipRecord& record) {
    if (Status s = buffer.Sync(); !s) return s;
    return index.Append(record, Durability::Synced);
}

Status RewriteClipDurably(ClipBuffer& buffer, const ClipIndex& index, std::int64_t i, const ClipRecord& record) {
    if (Status s = buffer.Sync(); !s) return s;
    return index.Rewrite(i, record, Durability::Synced);
}

ClipIndex DataFolder::IndexOfPrefix(std::string_view indexPrefix) const {
    const fs::path path = IndexPathFromPrefix(indexPrefix);
    return {*env_, env_->ResolveCaseInsensitive(path.parent_path(), path.filename().string())};
}

std::optional<ClipIndex> DataFolder::Category(std::string_view name) const {
    const auto path = CategoryIndexPath(root_, name);
    if (!path) return std::nullopt;
    return ClipIndex(*env_, env_->ResolveCaseInsensitive(path->parent_path(), path->filename().string()));
}

NewImage DataFolder::NextImage(ViewRole role) const {
    NewImage image;
    const fs::path folder = ImageFolder(role);
    image.number = NextImageNumber(*env_, folder);
    image.title = "Image" + std::to_string(image.number);
    image.path = folder / (image.title + ".BMP");
    return image;
}

Status DataFolder::CreateFolders() const {
    for (const fs::path& dir : {root_, CategoryFolder(), ImageFolder(ViewRole::History), ImageFolder(ViewRole::Trash)})
        if (Status s = env_->CreateDirectories(dir); !s) return s;
    return Status::Ok();
}

Status DataFolder::CheckFolders() const {
    for (const char* name : {"data", "Image", "Image/Trush"}) {
        const fs::path dir = root_ / name;
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0) continue;  // missing: made at start
        if (S_ISLNK(st.st_mode))
            return Status::Error("The folder \"" + dir.string() +
                                 "\" is a symbolic link. Scrapbinder keeps clips only in folders of the data folder "
                                 "itself and does not follow it: put the folder itself there instead of the link.");
        if (!S_ISDIR(st.st_mode))
            return Status::Error("\"" + dir.string() + "\" is not a folder; Scrapbinder needs a folder there.");
    }
    return Status::Ok();
}

}  // namespace sb::store
