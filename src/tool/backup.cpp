#include "tool/backup.h"

#include "store/index_paths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <system_error>
#include <thread>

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

namespace {

// Copies `from` into the new file `temp` in pieces; removes `temp` again on
// failure or when `progress` says stop.
store::Status CopyToTemporary(store::Env& env, const fs::path& from, const fs::path& temp, std::uint64_t chunk,
                              const std::function<bool(std::uint64_t)>& progress, bool* stopped) {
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
        if (progress && !progress(done)) {
            if (stopped) *stopped = true;
            return fail(store::Status::Error("Stopped"));
        }
        if (piece.size() < chunk) break;
    }
    return store::Status::Ok();
}

fs::path TemporaryName(const fs::path& target) { return target.string() + ".tmp~"; }

// Syncs every file, `threads` at a time: flushes issued together share the
// file system's journal commits, which is what makes a backup of thousands
// of pictures fast. Results in the order of `files`.
std::vector<store::Status> SyncAll(store::Env& env, const std::vector<fs::path>& files, int threads) {
    std::vector<store::Status> results(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) results[i] = env.SyncFile(files[i]);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads && static_cast<std::size_t>(i) < files.size(); ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return results;
}

}  // namespace

store::Status CopyFileInPieces(store::Env& env, const fs::path& from, const fs::path& to, std::uint64_t chunk,
                               const std::function<bool(std::uint64_t)>& progress) {
    const fs::path temp = TemporaryName(to);
    if (store::Status s = CopyToTemporary(env, from, temp, chunk, progress, nullptr); !s) return s;
    store::Status s = env.SyncFile(temp);
    if (s) s = env.RenameFile(temp, to);
    if (!s && env.FileExists(temp)) (void)env.RemoveFile(temp);
    return s;
}

BackupReport RunBackup(store::Env& env, const fs::path& dataFolder, const fs::path& dest, const fs::path& workingFolder,
                       const BackupProgress& progress, int syncThreads) {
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
    // Progress: the copies are most of the work, the flush to disk the rest.
    constexpr std::uint64_t kChunk = 8u << 20;
    const std::uint64_t total = plan.totalBytes + plan.totalBytes / 8;
    auto tell = [&](std::uint64_t done) { return !progress || progress(std::min(done, total), total); };
    tell(0);

    // 1. Every file to its temporary name beside its old copy.
    std::vector<const BackupFile*> copied;
    std::vector<fs::path> temps;
    std::uint64_t before = 0;
    for (const BackupFile& file : plan.files) {
        bool stopped = false;
        const fs::path temp = TemporaryName(file.target);
        store::Status s = CopyToTemporary(
            env, file.source, temp, kChunk, [&](std::uint64_t done) { return tell(before + done); }, &stopped);
        before += file.size;
        if (stopped || !tell(before)) {
            report.cancelled = true;
            if (!stopped && env.FileExists(temp)) (void)env.RemoveFile(temp);
            break;
        }
        if (s) {
            copied.push_back(&file);
            temps.push_back(temp);
        } else {
            report.failures.push_back({file.name, s.message()});
        }
    }
    if (report.cancelled) {
        for (const fs::path& temp : temps) (void)env.RemoveFile(temp);
        return report;
    }
    // 2. Flush them, then 3. put each in place of its old copy: an old copy
    // is replaced only by a complete new one.
    const std::vector<store::Status> synced = SyncAll(env, temps, syncThreads);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        store::Status s = synced[i];
        if (s) s = env.RenameFile(temps[i], copied[i]->target);
        if (s) {
            ++report.filesCopied;
            report.bytesCopied += copied[i]->size;
        } else {
            if (env.FileExists(temps[i])) (void)env.RemoveFile(temps[i]);
            report.failures.push_back({copied[i]->name, s.message()});
        }
    }
    // The new names become durable with their folders.
    for (const fs::path& folder : plan.folders) (void)env.SyncDir(folder);
    tell(total);
    return report;
}

std::string BackupResultText(const BackupReport& report) {
    if (report.refused) return "The backup folder cannot be Scrapbinder's own data folder. Choose another folder.";
    if (report.cancelled) return "The backup was stopped; the backup folder is as it was before.";
    if (report.failures.empty()) return kBackupDoneText;
    std::string text = "The backup is not complete. These files could not be copied:\n";
    for (const auto& f : report.failures) text += "\n" + f.name + ": " + f.message;
    return text;
}

}  // namespace sb::tool
