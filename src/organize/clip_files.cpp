/*
 * Works out which picture files and page folders the live records of a data folder still name, and
 * copies a clip's picture when it changes picture folder. NamedFiles holds lowered picture keys
 * and page folder names; FilesNamedByLiveRecords fills it from every index but a left-out one.
 * CarryPicture copies the picture, renaming the record's title when its name is taken, and hands
 * back the source for the caller to remove later.
 */
#include "organize/clip_files.h"

#include "store/ascii_case.h"
#include "web/page_folder.h"

namespace sb::organize {

using store::Status;

// Joins kind, the offsets, the HTML length, the date text and the title with '|', so two records
// with equal fields give the same key.
std::string ClipKey(const store::ClipRecord& r) {
    return std::to_string(r.Kind) + '|' + std::to_string(r.ContentOffset) + '|' + std::to_string(r.HtmlOffset) + '|' +
           std::to_string(r.HtmlLength) + '|' + r.DateText + '|' + r.Title;
}

std::unordered_set<std::string> LiveClipKeys(store::Env& env, const fs::path& index) {
    std::unordered_set<std::string> keys;
    store::ForEachRecord(env, index, [&](std::int64_t, const store::ClipRecord& r) {
        if (!r.IsDeleted()) keys.insert(ClipKey(r));
    });
    return keys;
}

// Every view but the Trash shares the history's picture folder, so a search result's picture is
// looked up under History.
store::ViewRole PictureRole(store::ViewRole role) {
    return role == store::ViewRole::Trash ? store::ViewRole::Trash : store::ViewRole::History;
}

// Lowered, so titles that differ only in ASCII case name the same picture.
static std::string PictureKey(store::ViewRole role, const std::string& title) {
    return (PictureRole(role) == store::ViewRole::Trash ? "trush/" : "image/") + store::AsciiLowered(title);
}

bool NamedFiles::NamesPicture(store::ViewRole role, const std::string& title) const {
    return pictures_.count(PictureKey(role, title)) > 0;
}

bool NamedFiles::NamesPage(const std::string& name) const { return pages_.count(store::AsciiLowered(name)) > 0; }

void NamedFiles::Add(store::ViewRole role, const store::ClipRecord& r) {
    if (r.Kind == store::ckBitmap) pictures_.insert(PictureKey(role, r.Title));
    if (r.Kind == store::ckHtml || r.Kind == store::ckRtfHtml)
        pages_.insert(store::AsciiLowered(web::PageFolderName(r)));
}

NamedFiles FilesNamedByLiveRecords(const store::DataFolder& data, const fs::path& leftOut,
                                   const std::unordered_set<std::int64_t>* positions) {
    NamedFiles named;
    const fs::path trash = data.Trash().path();
    for (const fs::path& index : data.IndexFiles()) {
        const bool skip = index == leftOut;
        // With positions null the left-out index is skipped whole; otherwise it is read and only
        // the records at those positions are passed over.
        if (skip && !positions) continue;
        const store::ViewRole role = index == trash ? store::ViewRole::Trash : store::ViewRole::History;
        store::ForEachRecord(data.env(), index, [&](std::int64_t i, const store::ClipRecord& r) {
            if (r.IsDeleted() || (skip && positions->count(i))) return;
            named.Add(role, r);
        });
    }
    return named;
}

CarriedPicture CarryPicture(const store::DataFolder& data, store::ClipRecord& record, store::ViewRole from,
                            store::ViewRole to) {
    CarriedPicture result;
    // Non-bitmap clips and moves within one picture folder (History to a search result) carry
    // nothing and return no source.
    if (record.Kind != store::ckBitmap || PictureRole(from) == PictureRole(to)) return result;
    store::Env& env = data.env();
    const auto source = data.ImageOfTitle(PictureRole(from), record.Title);
    if (!source || !env.FileSize(*source)) return result;  // no picture to carry
    if (Status s = env.CreateDirectories(data.ImageFolder(PictureRole(to))); !s) {
        result.status = s;
        return result;
    }
    auto target = data.ImageOfTitle(PictureRole(to), record.Title);
    std::string title = record.Title;
    // A fresh number is taken when the title gives no path or a file already sits there.
    if (!target || env.FileExists(*target)) {
        // Never over another picture: a number free in both folders.
        const store::NewImage fresh = data.NextImage(PictureRole(to));
        title = fresh.title;
        target = fresh.path;
    }
    if (Status s = env.CopyFile(*source, *target); !s) {
        result.status = s;
        return result;
    }
    // The title changes only after the copy succeeded, so a failed copy leaves the record as it
    // was.
    record.Title = title;
    result.source = *source;
    return result;
}

}  // namespace sb::organize
