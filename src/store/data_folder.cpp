/*
 * Places and finds the data folder's files through one Env. Index files and category indexes are
 * resolved without regard to case. Picture names are chosen against every image folder and index
 * record. Clip writes keep a fixed order: the buffer is synced first, then the record. The folder
 * checks look at the links themselves rather than their targets.
 */
#include "data_folder.h"

#include <sys/stat.h>
#include "ascii_case.h"

#include <unordered_set>

namespace sb::store {

// If syncing the buffer fails, nothing is appended, so the index never points at buffer bytes that
// are not yet on disk.
Status AppendClipDurably(ClipBuffer& buffer, const ClipIndex& index, const ClipRecord& record) {
    if (Status s = buffer.Sync(); !s) return s;
    return index.Append(record, Durability::Synced);
}

// Same order as AppendClipDurably: a failed buffer sync leaves record i as it was.
Status RewriteClipDurably(ClipBuffer& buffer, const ClipIndex& index, std::int64_t i, const ClipRecord& record) {
    if (Status s = buffer.Sync(); !s) return s;
    return index.Rewrite(i, record, Durability::Synced);
}

// Only the file name is matched in any case. The parent folder must already be spelled as it is on
// disk.
ClipIndex DataFolder::IndexOfPrefix(std::string_view indexPrefix) const {
    const fs::path path = IndexPathFromPrefix(indexPrefix);
    return {*env_, env_->ResolveCaseInsensitive(path.parent_path(), path.filename().string())};
}

std::optional<ClipIndex> DataFolder::Category(std::string_view name) const {
    const auto path = CategoryIndexPath(root_, name);
    // CategoryIndexPath refuses the name, so there is no index to bind.
    if (!path) return std::nullopt;
    return ClipIndex(*env_, env_->ResolveCaseInsensitive(path->parent_path(), path->filename().string()));
}

std::vector<fs::path> DataFolder::IndexFiles() const {
    // The three fixed indexes always come first. If the category folder cannot be listed, only
    // these are returned.
    std::vector<fs::path> out = {History().path(), Trash().path(), SearchResults().path()};
    // The entry must be longer than the suffix, so a file named exactly "clip.inx" is skipped. The
    // comparison uses the lowered name, so "Clip.INX" also matches.
    constexpr std::string_view kSuffix = "clip.inx";
    if (auto entries = env_->ListDirectory(CategoryFolder()))
        for (const std::string& e : *entries)
            if (e.size() > kSuffix.size() && AsciiLowered(e).ends_with(kSuffix)) out.push_back(CategoryFolder() / e);
    return out;
}

NewImage DataFolder::NextImage(ViewRole role) const {
    NewImage image;
    const fs::path folder = ImageFolder(role);
    // Holds lowercased names, so "IMAGE3.BMP" on disk and the candidate "image3.bmp" collide.
    std::unordered_set<std::string> taken;
    for (const fs::path& dir : {ImageFolder(ViewRole::History), ImageFolder(ViewRole::Trash)})
        if (auto entries = env_->ListDirectory(dir))
            for (const std::string& e : *entries) taken.insert(AsciiLowered(e));
    for (const fs::path& index : IndexFiles())
        ForEachRecord(*env_, index, [&](std::int64_t, const ClipRecord& r) {
            // Deleted records do not reserve their title. Live picture records in any index do,
            // even when their file is missing from both folders.
            if (r.Kind == ckBitmap && !r.IsDeleted()) taken.insert(AsciiLowered(r.Title + ".bmp"));
        });
    image.number = 0;
    while (taken.count("image" + std::to_string(image.number) + ".bmp")) ++image.number;
    image.title = "Image" + std::to_string(image.number);
    image.path = folder / (image.title + ".BMP");
    return image;
}

Status DataFolder::CreateFolders() const {
    // The first failure stops the loop, and the folders after it are not attempted.
    for (const fs::path& dir : {root_, CategoryFolder(), ImageFolder(ViewRole::History), ImageFolder(ViewRole::Trash)})
        if (Status s = env_->CreateDirectories(dir); !s) return s;
    return Status::Ok();
}

Status DataFolder::CheckFolders() const {
    for (const char* name : {"data", "Image", "Image/Trush"}) {
        const fs::path dir = root_ / name;
        struct stat st {};
        // lstat reports on a link itself, not its target, so a link to a real folder is still
        // caught below.
        if (::lstat(dir.c_str(), &st) != 0) continue;  // missing: made at start
        if (S_ISLNK(st.st_mode))
            return Status::Error("The folder \"" + dir.string() +
                                 "\" is a symbolic link. Scrapbinder keeps clips only in folders of the data folder "
                                 "itself and does not follow it: put the folder itself there instead of the link.");
        // A regular file or other non-folder entry in the folder's place is refused.
        if (!S_ISDIR(st.st_mode))
            return Status::Error("\"" + dir.string() + "\" is not a folder; Scrapbinder needs a folder there.");
    }
    return Status::Ok();
}

}  // namespace sb::store
