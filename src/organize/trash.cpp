/*
 * Carries out deleting clips into the trash, restoring them, counting them, emptying the trash and
 * purging the history. Each is a sequence of store writes, ordered so that an interruption leaves
 * every clip whole somewhere. MoveClipsToTrash copies pictures, appends records to the trash and
 * syncs it, then marks the view's slots deleted and syncs the view, and only after that removes
 * superseded pictures. RestoreFromTrash groups rows by destination and hands each group to
 * MoveClips. EmptyTrash removes files through a FolderCleaner, refusing links, before emptying the
 * index; PurgeHistory backs the history up, writes the kept raw records atomically, then removes
 * the backup.
 */
#include "organize/trash.h"

#include "paste/item_hotkey_entries.h"

#include "organize/clip_files.h"
#include "organize/clip_moves.h"
#include "web/page_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_set>

namespace sb::organize {
namespace {

using store::Status;

// Both checks use lstat, so a link is reported as a link and never followed to what it names.
class PosixCleaner final : public FolderCleaner {
public:
    bool IsLink(const fs::path& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    bool IsFolder(const fs::path& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    Status RemoveEmptyFolder(const fs::path& path) override {
        // rmdir fails on a folder that still holds anything, so only an emptied folder is removed;
        // errno's text is added to the message.
        if (::rmdir(path.c_str()) == 0) return Status::Ok();
        return Status::Error("Cannot remove the folder \"" + path.string() + "\": " + std::strerror(errno));
    }
};

// Folders of the data folder itself that a page folder name must never name.
bool IsOwnFolderName(std::string name) {
    // Only ASCII capitals are folded, so "Data" and "IMAGE" are refused as well; the string is
    // taken by value, so only the copy changes.
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name == "data" || name == "image";
}

Status SyncNewFile(store::Env& env, const fs::path& path, bool existedBefore) {
    if (Status s = env.SyncFile(path); !s) return s;
    // The directory is synced only when the file is new, which makes its entry durable; a file
    // that already existed needs only its contents synced.
    return existedBefore ? Status::Ok() : env.SyncDir(path.parent_path());
}

}  // namespace

FolderCleaner& PosixFolderCleaner() {
    // One shared instance, built on first use.
    static PosixCleaner cleaner;
    return cleaner;
}

fs::path PurgeBackupPath(const store::DataFolder& data) { return data.CategoryFolder() / "clip.bak"; }

DeleteResult MoveClipsToTrash(const store::DataFolder& data, const fs::path& viewIndex, NodePlace viewPlace,
                              const std::vector<std::int64_t>& positions, store::ItemHotkeyTable& hotkeys,
                              const FiledLines& filed) {
    DeleteResult result;
    const store::ViewRole viewRole = RoleOf(viewPlace);
    store::Env& env = data.env();
    // The whole view is read once, whatever the number of positions, and every later lookup uses
    // this copy.
    const auto records = store::ReadAllRecords(env, viewIndex);
    if (!records) {
        result.status = Status::Error("Cannot read \"" + viewIndex.string() + "\".");
        return result;
    }
    const store::ClipIndex trash = data.Trash();
    // Taken before any append, so that SyncNewFile knows whether the trash's directory entry is
    // new.
    const bool trashExisted = env.FileExists(trash.path());

    // The predicate holds back only filed rows, and only when the view is the history;
    // ChooseLiveRows reports how many in keptFiled.
    const std::vector<std::int64_t> chosen = ChooseLiveRows(
        *records, positions,
        [&](const store::ClipRecord& r) { return viewRole == store::ViewRole::History && filed.Files(r.CategoryIndex); },
        &result.keptFiled);
    const std::unordered_set<std::int64_t> chosenSet(chosen.begin(), chosen.end());
    std::optional<NamedFiles> named;

    std::vector<std::int64_t> appended;
    std::vector<std::optional<fs::path>> oldPictures;
    for (std::int64_t pos : chosen) {
        // A copy, since CarryPicture may rename the picture in it; the old title is kept to ask
        // whether anything else still names the old file.
        store::ClipRecord r = (*records)[static_cast<std::size_t>(pos)];
        const std::string oldTitle = r.Title;
        // The picture follows the clip, copied first.
        const CarriedPicture carried = CarryPicture(data, r, viewRole, store::ViewRole::Trash);
        if (!carried.status) {
            result.status = carried.status;
            // A failure stops the loop, but clips appended before it still go on to be synced and
            // marked.
            break;
        }
        if (Status s = trash.Append(r); !s) {
            result.status = s;
            break;
        }
        appended.push_back(pos);
        std::optional<fs::path> old;
        if (carried.source) {
            // Built once, at the first carried picture, and reused for the rest.
            if (!named) named = FilesNamedByLiveRecords(data, viewIndex, &chosenSet);
            // Only a picture that no other live record names is queued for removal; a shared
            // picture keeps its file.
            if (!named->NamesPicture(viewRole, oldTitle)) old = carried.source;
        }
        // One entry per appended row, empty when nothing is to be removed, so this list lines up
        // with appended.
        oldPictures.push_back(old);
    }
    if (!appended.empty()) {
        // All appends are made durable together before any slot is marked.
        if (Status s = SyncNewFile(env, trash.path(), trashExisted); !s) {
            // Not durable in the trash: the clips stay in their view.
            result.status = s;
            return result;
        }
    }
    for (std::int64_t pos : appended) {
        if (Status s = store::MarkDeleted(env, viewIndex, pos); !s) {
            // Only the first failure is kept in status.
            if (result.status) result.status = s;
            break;
        }
        result.deleted.push_back(pos);
        const std::int32_t h = (*records)[static_cast<std::size_t>(pos)].HotkeyIndex;
        // A hotkey is cleared only when its entry names this very view place and record position.
        if (paste::ItemHotkeyNames(hotkeys, h, static_cast<std::uint32_t>(viewPlace.index),
                                   static_cast<std::uint32_t>(viewPlace.level), pos) &&
            paste::ClearItemHotkeyEntry(hotkeys, h))
            result.clearedHotkeys.push_back(h);
    }
    if (!result.deleted.empty()) {
        if (Status s = env.SyncFile(viewIndex); !s) {
            if (result.status) result.status = s;
            return result;  // the marks may not last: the pictures stay
        }
    }
    // Reached only once the marks are synced; it gets the number of slots actually marked, which
    // can be fewer than the appended rows.
    RemoveMovedPictures(env, oldPictures, result.deleted.size());
    return result;
}

RestoreResult RestoreFromTrash(const store::DataFolder& data, const std::vector<std::int64_t>& positions,
                               const store::CategoryNameList& names, const std::vector<std::string>& captions,
                               store::ItemHotkeyTable& hotkeys) {
    RestoreResult result;
    const fs::path trash = data.Trash().path();
    const auto records = store::ReadAllRecords(data.env(), trash);
    if (!records) {
        result.status = Status::Error("Cannot read \"" + trash.string() + "\".");
        return result;
    }
    const FiledLines filed(names, captions);
    // Rows by where they go: -1 the history, k the category at place k.
    std::map<int, std::vector<std::int64_t>> groups;
    for (std::int64_t pos : positions) {
        // Positions outside the trash are skipped silently.
        if (pos < 0 || pos >= static_cast<std::int64_t>(records->size())) continue;
        const store::ClipRecord& r = (*records)[static_cast<std::size_t>(pos)];
        int home = -1;
        // Captions are matched by name, and with equal captions the last one wins; a filed line
        // that no caption matches leaves the row going to the history.
        if (filed.Files(r.CategoryIndex)) {
            const std::string& name = names[static_cast<std::size_t>(r.CategoryIndex)];
            for (std::size_t k = 0; k < captions.size(); ++k)
                if (captions[k] == name) home = static_cast<int>(k);
        }
        // std::map keeps its keys ordered, so the history group (-1) moves first and the
        // categories follow in tree order.
        groups[home].push_back(pos);
    }
    for (const auto& [home, rows] : groups) {
        MoveRequest request;
        request.sourceIndex = trash;
        request.positions = rows;
        request.sourcePlace = {1, 0};
        if (home < 0) {
            request.target = {0, 0};
            request.targetIndex = data.History().path();
        } else {
            const auto index = data.Category(captions[static_cast<std::size_t>(home)]);
            // A category without an index file is passed over, and its rows stay in the trash.
            if (!index) continue;
            request.target = {home, 1};
            request.targetIndex = index->path();
            request.categoryLine =
                static_cast<std::int32_t>(*CategoryLine(names, captions[static_cast<std::size_t>(home)]));
        }
        // One MoveClips call per group; its moved rows are counted even when it fails, and the
        // first failure ends the restore.
        const MoveResult r = MoveClips(data, request, hotkeys);
        (home < 0 ? result.toHistory : result.toCategories) += static_cast<std::int64_t>(r.moved.size());
        result.hotkeysChanged = result.hotkeysChanged || r.hotkeysChanged;
        if (!r.status) {
            result.status = r.status;
            break;
        }
    }
    return result;
}

TrashCount CountTrash(const store::DataFolder& data) {
    TrashCount count;
    data.Trash().ForEach([&](std::int64_t, const store::ClipRecord& r) {
        // Slots marked deleted have already left the trash and are not counted.
        if (r.IsDeleted()) return;
        ++count.clips;
        if (r.Kind == store::ckBitmap) ++count.pictures;
        // Both page kinds count as pages, the same kinds whose folders EmptyTrash removes.
        if (r.Kind == store::ckHtml || r.Kind == store::ckRtfHtml) ++count.pages;
    });
    return count;
}

std::int64_t CountPurgeable(const store::DataFolder& data, const FiledLines& filed) {
    std::int64_t n = 0;
    data.History().ForEach([&](std::int64_t, const store::ClipRecord& r) {
        // Counts the records that PurgeHistory drops as filed, deleted slots aside.
        if (!r.IsDeleted() && filed.Files(r.CategoryIndex)) ++n;
    });
    return n;
}

EmptyTrashResult EmptyTrash(const store::DataFolder& data, FolderCleaner& cleaner) {
    EmptyTrashResult result;
    store::Env& env = data.env();
    const store::ClipIndex trash = data.Trash();
    const auto records = trash.ReadAll();
    if (!records) {
        result.status = Status::Error("Cannot read \"" + trash.path().string() + "\".");
        return result;
    }
    const fs::path pictures = data.ImageFolder(store::ViewRole::Trash);
    // Files a live record outside the trash names stay.
    const NamedFiles named = FilesNamedByLiveRecords(data, trash.path(), nullptr);
    // If either picture folder is itself a link, no trash picture is removed at all, and each one
    // is listed as skipped.
    const bool picturesSafe = !cleaner.IsLink(data.root() / "Image") && !cleaner.IsLink(pictures);
    for (const store::ClipRecord& r : *records) {
        // A marked slot's clip left the trash: its files are no longer the trash's.
        if (r.IsDeleted()) continue;
        if (r.Kind == store::ckBitmap) {
            if (named.NamesPicture(store::ViewRole::Trash, r.Title)) continue;
            const auto picture = store::ImagePathForTitle(env, pictures, r.Title);
            // A title that yields no path, or whose file is a link, is listed as skipped under its
            // .BMP name.
            if (!picture || !picturesSafe || cleaner.IsLink(*picture)) {
                result.skipped.push_back(r.Title + ".BMP");
                continue;
            }
            // A picture that is already gone is not counted, and a failed removal is neither
            // counted nor reported.
            if (env.FileExists(*picture) && env.RemoveFile(*picture)) ++result.picturesRemoved;
        } else if (r.Kind == store::ckHtml || r.Kind == store::ckRtfHtml) {
            const std::string name = web::PageFolderName(r);
            if (named.NamesPage(name)) continue;
            const auto folder = web::PageFolderPath(data.root(), name);
            // Refused here: names that give no path, the data folder's own folders in any letter
            // case, and links; an empty name is not reported.
            if (!folder || IsOwnFolderName(name) || cleaner.IsLink(*folder)) {
                if (!name.empty()) result.skipped.push_back(name);
                continue;
            }
            // Only a real folder that holds the page file is treated as a grabbed page.
            if (!cleaner.IsFolder(*folder) || !env.FileExists(*folder / web::kPageFileName)) continue;
            const auto entries = env.ListDirectory(*folder);
            if (!entries) continue;
            // Plain files are removed while links are reported and folders left, so when anything
            // remains the folder removal below fails and the folder is not counted.
            for (const std::string& e : *entries) {
                const fs::path p = *folder / e;
                if (cleaner.IsLink(p)) {
                    result.skipped.push_back(name + "/" + e);
                    continue;
                }
                if (cleaner.IsFolder(p)) continue;  // only the page's files; a folder in it stays
                (void)env.RemoveFile(p);
            }
            if (cleaner.RemoveEmptyFolder(*folder)) ++result.pageFoldersRemoved;
        }
    }
    // The index is emptied even when some files were skipped; status reflects only the index and
    // its sync.
    if (Status s = trash.CreateEmpty(); !s) {
        result.status = s;
        return result;
    }
    result.status = env.SyncFile(trash.path());
    return result;
}

PurgeResult PurgeHistory(const store::DataFolder& data, const FiledLines& filed) {
    PurgeResult result;
    store::Env& env = data.env();
    const fs::path history = data.History().path();
    const fs::path backup = PurgeBackupPath(data);
    if (!env.FileExists(history)) return result;  // no history: nothing to purge
    // The raw bytes: kept records stay byte for byte as they were.
    const auto old = env.ReadWholeFile(history);
    if (!old) {
        result.status = Status::Error("Cannot read \"" + history.string() + "\".");
        return result;
    }
    // The copy of the old history while the purge runs.
    if (env.FileExists(backup)) {
        // An older backup is removed first, so the copy starts fresh.
        if (Status s = env.RemoveFile(backup); !s) {
            result.status = s;
            return result;
        }
    }
    if (Status s = env.CreateDirectories(backup.parent_path()); !s) {
        result.status = s;
        return result;
    }
    if (Status s = env.CopyFile(history, backup); !s) {
        result.status = s;
        return result;
    }
    std::string kept;
    // Only whole records are examined; the bytes of a trailing partial record are dropped by the
    // purge.
    const std::size_t whole = old->size() / store::kClipRecordSize;
    std::vector<std::int64_t> newPositions;
    newPositions.reserve(whole);
    kept.reserve(whole * store::kClipRecordSize);
    for (std::size_t i = 0; i < whole; ++i) {
        const char* at = old->data() + i * store::kClipRecordSize;
        const std::int32_t category = store::GetInt32(at + store::layout::CategoryIndex);
        // Live, unfiled records stay. For the records unfiled, filed, deleted, unfiled this gives
        // newPositions 0, -1, -1, 1, with kept 2 and removed 2.
        if (category != store::ciDeleted && !filed.Files(category)) {
            kept.append(at, store::kClipRecordSize);
            newPositions.push_back(result.kept++);
        } else {
            newPositions.push_back(-1);
            ++result.removed;
        }
    }
    if (Status s = env.ReplaceFileAtomically(history, kept); !s) {
        result.status = s;
        return result;
    }
    // From here on the new history is in place, so purged stays true even if removing the backup
    // then fails.
    result.purged = true;
    result.newPositions = std::move(newPositions);
    if (Status s = env.RemoveFile(backup); !s) {
        result.status = s;
        return result;
    }
    // The directory sync makes the removal of the backup durable.
    result.status = env.SyncDir(backup.parent_path());
    return result;
}

}  // namespace sb::organize
