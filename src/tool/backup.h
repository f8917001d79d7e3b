#pragma once
// The backup: a plain copy of the data folder's database into a folder tree
// that mirrors it. Each file goes to a temporary name in the destination
// and is renamed over the old copy only when it is complete, so a failed
// backup never leaves less than the previous one did. Plain C++; every file
// operation goes through the store's Env.
#include "store/env.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sb::tool {

namespace fs = std::filesystem;

// One file to copy. `name` is its path below the data folder as it is
// spelled on disk ("Image/Image3.BMP"), used in messages.
struct BackupFile {
    std::string name;
    fs::path source;
    fs::path target;
    std::uint64_t size = 0;
};

struct BackupPlan {
    std::vector<BackupFile> files;
    std::vector<std::string> missing;  // expected files that are not there
    std::vector<fs::path> folders;     // destination folders to make
    std::uint64_t totalBytes = 0;
};

// The destination the window starts with.
fs::path DefaultBackupDestination(const fs::path& dataFolder);

// The destination for a folder picked in the folder dialog: a folder
// "Backup" inside it ("/" gives "/Backup").
fs::path DestinationInPickedFolder(const fs::path& picked);

// True when `dest` names the data folder itself, however it is typed:
// relative to `workingFolder`, with "." and "..", a trailing separator, a
// symbolic link to it or another case of its letters.
bool IsDataFolderItself(const fs::path& dest, const fs::path& dataFolder, const fs::path& workingFolder);

// What a backup of `dataFolder` into `dest` copies: the eight fixed files
// in their order, then the pictures "Image/*.bmp", then the category
// indexes "data/*.inx". Names are matched without regard to case and keep
// their real spelling in the destination. Only regular files are copied.
BackupPlan PlanBackup(store::Env& env, const fs::path& dataFolder, const fs::path& dest);

// Progress: bytes copied so far and in all. Returning false stops the
// backup after the current piece.
using BackupProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct BackupFailure {
    std::string name;
    std::string message;
};

struct BackupReport {
    bool refused = false;  // the destination is the data folder itself
    bool cancelled = false;
    std::vector<BackupFailure> failures;
    std::uint64_t filesCopied = 0;
    std::uint64_t bytesCopied = 0;
    bool complete() const { return !refused && !cancelled && failures.empty(); }
};

// Copies `from` to `to` in pieces of `chunk` bytes through the temporary
// file "<to>.tmp~", synced and then renamed over `to`. On failure `to` is as
// it was and the temporary file is removed. `progress` gets the bytes of
// this file copied so far.
store::Status CopyFileInPieces(store::Env& env, const fs::path& from, const fs::path& to, std::uint64_t chunk,
                               const std::function<bool(std::uint64_t)>& progress);

// Runs the whole backup: every file to its temporary name, then all of
// them flushed (`syncThreads` at a time; the Env must then be safe to call
// from several threads), then each renamed over its old copy. Stopping
// removes the temporary files and leaves every old copy as it was.
// `workingFolder` resolves a relative destination.
BackupReport RunBackup(store::Env& env, const fs::path& dataFolder, const fs::path& dest, const fs::path& workingFolder,
                       const BackupProgress& progress, int syncThreads = 1);

// Flushes at a time for a backup on the POSIX Env.
inline constexpr int kBackupSyncThreads = 16;

// The message shown when the backup ends.
std::string BackupResultText(const BackupReport& report);

inline constexpr char kBackupDoneText[] = "Backup Scrapbinder data files successfully!";
inline constexpr char kToolTitle[] = "Scrapbinder Tools";

}  // namespace sb::tool
