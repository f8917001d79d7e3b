#include "tool/backup.h"

#include "store/index_paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace sb::tool {

namespace {

// The fixed files, in the order they are copied. Hotkey.dat exists only
// once item hotkeys were set, clipsave.buf only after the first clip.
struct FixedFile {
    const char* name;
    bool optional;
};
constexpr std::array<FixedFile, 8> kFixedFiles{{
    {"clip.inx", false},
    {"clipsave.buf", true},
    {"keyword.dat", false},
    {"list.dat", false},
    {"titlesetup.dat", false},
    {"Categoryname.dat", false},
    {"Hfileext.dat", false},
    {"Hotkey.dat", true},
}};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
    return name.size() > suffix.size() && Lower(name.substr(name.size() - suffix.size())) == suffix;
}

// Path of `p` made absolute and normal, symbolic links resolved as far as
// they exist; without a trailing separator.
fs::path Normal(const fs::path& p, const fs::path& workingFolder) {
    fs::path abs = p.is_absolute() ? p : workingFolder / p;
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(abs, ec);
    if (ec) canon = abs.lexically_normal();
    std::string text = canon.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The regular files of `dir` whose names end with `suffix` (any case), in
// name order so that a backup is repeatable.
std::vector<std::string> FilesEndingWith(store::Env& env, const fs::path& dir, std::string_view suffix) {
    std::vector<std::string> out;
    auto names = env.ListDirectory(dir);
    if (!names) return out;
    for (const auto& name : *names)
        if (EndsWithNoCase(name, suffix) && env.FileSize(dir / name)) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

fs::path DefaultBackupDestination(const fs::path& dataFolder) { return dataFolder / "backup"; }

fs::path DestinationInPickedFolder(const fs::path& picked) {
    std::string text = picked.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text + "Backup";
}

bool IsDataFolderItself(const fs::path& dest, const fs::path& dataFolder, const fs::path& workingFolder) {
    if (dest.empty()) return false;
    return Lower(Normal(dest, workingFolder).string()) == Lower(Normal(dataFolder, workingFolder).string());
}

BackupPlan PlanBackup(store::Env& env, const fs::path& dataFolder, const fs::path& dest) {
    BackupPlan plan;
    plan.folders.push_back(dest);
    auto add = [&](std::string name, fs::path source, fs::path target, std::uint64_t size) {
        plan.totalBytes += size;
        plan.files.push_back({std::move(name), std::move(source), std::move(target), size});
    };
    for (const FixedFile& f : kFixedFiles) {
        const fs::path source = env.ResolveCaseInsensitive(dataFolder, f.name);
        const std::string real = source.filename().string();
        if (auto size = env.FileSize(source)) {
            add(real, source, env.ResolveCaseInsensitive(dest, real), *size);
        } else if (!f.optional) {
            plan.missing.push_back(real);
        }
    }
    // The picture and category folders, spelled in the destination as in
    // the data folder so that copying the backup back restores it.
    struct Sub {
        const char* name;
        const char* suffix;
    };
    for (const Sub sub : {Sub{"Image", ".bmp"}, Sub{"data", ".inx"}}) {
        const fs::path from = env.ResolveCaseInsensitive(dataFolder, sub.name);
        const fs::path to = env.ResolveCaseInsensitive(dest, from.filename().string());
        plan.folders.push_back(to);
        for (const auto& name : FilesEndingWith(env, from, sub.suffix)) {
            const auto size = env.FileSize(from / name);
            add(from.filename().string() + "/" + name, from / name, env.ResolveCaseInsensitive(to, name),
                size.value_or(0));
        }
    }
    return plan;
}

store::Status CopyFileInPieces(store::Env& env, const fs::path& from, const fs::path& to, std::uint64_t chunk,
                               const std::function<bool(std::uint64_t)>& progress) {
    const fs::path temp = to.string() + ".tmp~";
    auto fail = [&](store::Status s) {
        if (env.FileExists(temp)) (void)env.RemoveFile(temp);
        return s;
    };
    if (store::Status s = env.CreateEmptyFile(temp); !s) return s;
    std::string piece;
    std::uint64_t done = 0;
    for (;;) {
        if (!env.ReadAtInto(from, done, chunk, piece))
            return fail(store::Status::Error("Cannot read \"" + from.string() + "\""));
        if (piece.empty()) break;
        if (store::Status s = env.AppendBytes(temp, piece); !s) return fail(s);
        done += piece.size();
        if (progress && !progress(done)) return fail(store::Status::Error("Stopped"));
        if (piece.size() < chunk) break;
    }
    if (store::Status s = env.SyncFile(temp); !s) return fail(s);
    if (store::Status s = env.RenameFile(temp, to); !s) return fail(s);
    return store::Status::Ok();
}

BackupReport RunBackup(store::Env& env, const fs::path& dataFolder, const fs::path& dest,
                       const fs::path& workingFolder, const BackupProgress& progress) {
    BackupReport report;
    if (IsDataFolderItself(dest, dataFolder, workingFolder)) {
        report.refused = true;
        return report;
    }
    const fs::path absDest = dest.is_absolute() ? dest : workingFolder / dest;
    const BackupPlan plan = PlanBackup(env, dataFolder, absDest);
    for (const auto& name : plan.missing) report.failures.push_back({name, "not in the data folder"});
    for (const fs::path& folder : plan.folders) {
        if (store::Status s = env.CreateDirectories(folder); !s) {
            report.failures.push_back({folder.string(), s.message()});
            return report;  // nothing can be copied there
        }
    }
    constexpr std::uint64_t kChunk = 8u << 20;
    std::uint64_t before = 0;
    if (progress) progress(0, plan.totalBytes);
    std::vector<fs::path> touchedFolders;
    for (const BackupFile& file : plan.files) {
        bool stop = false;
        store::Status s = CopyFileInPieces(env, file.source, file.target, kChunk, [&](std::uint64_t done) {
            if (progress && !progress(before + done, plan.totalBytes)) stop = true;
            return !stop;
        });
        if (stop) {
            report.cancelled = true;
            break;
        }
        if (s) {
            ++report.filesCopied;
            report.bytesCopied += file.size;
        } else {
            report.failures.push_back({file.name, s.message()});
        }
        before += file.size;
        if (progress && !progress(before, plan.totalBytes)) {
            report.cancelled = true;
            break;
        }
    }
    // The new names become durable with their folders.
    for (const fs::path& folder : plan.folders) (void)env.SyncDir(folder);
    return report;
}

std::string BackupResultText(const BackupReport& report) {
    if (report.refused) return "The backup folder cannot be Scrapbinder's own data folder. Choose another folder.";
    if (report.cancelled) return "The backup was stopped. Files copied before it stopped are complete.";
    if (report.failures.empty()) return kBackupDoneText;
    std::string text = "The backup is not complete. These files could not be copied:\n";
    for (const auto& f : report.failures) text += "\n" + f.name + ": " + f.message;
    return text;
}

}  // namespace sb::tool
