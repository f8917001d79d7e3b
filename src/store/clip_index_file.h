#pragma once
// Files of consecutive ClipRecords addressed by record number. Every
// operation opens the file, does its work and closes it again. Each function
// takes the Env first; the forms without one use DefaultEnv().
#include "clip_record.h"
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

// Whether an append returns before or after the record is on the disk.
enum class Durability {
    Buffered,  // visible to readers at once; a power cut may lose it
    Synced,    // fdatasynced (and the folder synced when the file was new)
};

// Whole records in the file (size / 564, rounded down); a missing file is 0.
std::int64_t CountRecords(Env& env, const fs::path& path);

// Record i, or nullopt when i lies outside the file's whole records or the
// file cannot be read.
std::optional<ClipRecord> ReadRecord(Env& env, const fs::path& path, std::int64_t i);

// Every whole record in file order, read in chunks through one buffer;
// nullopt when the file exists but cannot be read (a missing file gives an
// empty list).
std::optional<std::vector<ClipRecord>> ReadAllRecords(Env& env, const fs::path& path);

// Calls `visit(i, record)` for every whole record in file order without
// keeping them all in memory; false when the file cannot be read.
bool ForEachRecord(Env& env, const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit);

// The same with each record's 564 stored bytes, valid during the call only.
// A large file is read through windows of a read-only mapping where the Env
// offers one (no copy of the bytes); should the file be cut meanwhile, the
// scan goes on through reads, which see its new end. `visit` is then left
// abruptly at a read of the bytes: it reads them before it changes anything
// and keeps nothing that needs destroying on its own stack.
bool ForEachRecordBytes(Env& env, const fs::path& path,
                        const std::function<void(std::int64_t, std::string_view)>& visit);

// Appends the record at the end, creating a missing file. A torn tail left by
// an earlier interrupted append is first completed as a deleted slot, so the
// new record lands on a record boundary and nothing already there is cut.
// When the append itself fails, the part of it that landed is cut off again
// (if even that fails, the next append completes the torn tail).
// Synced: returns after the record is durable; see Durability.
Status AppendRecord(Env& env, const fs::path& path, const ClipRecord& record,
                    Durability durability = Durability::Buffered);

// Replaces record i in place; every other byte of the file stays untouched
// and the file's size does not change. A number outside the file is refused.
// A failed write may leave the record partly rewritten (one write of 564
// bytes; only an I/O error or a power cut can cut it).
Status RewriteRecord(Env& env, const fs::path& path, std::int64_t i, const ClipRecord& record,
                     Durability durability = Durability::Buffered);

// Creates the file, or cuts an existing one to length 0. Buffered.
Status CreateEmptyIndex(Env& env, const fs::path& path);

// Sets CategoryIndex of record i to ciDeleted and rewrites it in place.
// Buffered.
Status MarkDeleted(Env& env, const fs::path& path, std::int64_t i);

// The same through DefaultEnv().
std::int64_t CountRecords(const fs::path& path);
std::optional<ClipRecord> ReadRecord(const fs::path& path, std::int64_t i);
std::optional<std::vector<ClipRecord>> ReadAllRecords(const fs::path& path);
bool ForEachRecord(const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit);
Status AppendRecord(const fs::path& path, const ClipRecord& record);
Status RewriteRecord(const fs::path& path, std::int64_t i, const ClipRecord& record);
Status CreateEmptyIndex(const fs::path& path);
Status MarkDeleted(const fs::path& path, std::int64_t i);

}  // namespace sb::store
