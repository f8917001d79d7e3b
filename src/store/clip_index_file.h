#pragma once
// Files of consecutive ClipRecords addressed by record number. Every
// operation opens the file, does its work and closes it again.
#include "clip_record.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

// Whole records in the file (size / 564, rounded down); a missing file is 0.
std::int64_t CountRecords(const fs::path& path);

// Record i, or nullopt when i lies outside the file's whole records or the
// file cannot be read.
std::optional<ClipRecord> ReadRecord(const fs::path& path, std::int64_t i);

// Every whole record in file order, read with one open; nullopt when the file
// exists but cannot be read (a missing file gives an empty list).
std::optional<std::vector<ClipRecord>> ReadAllRecords(const fs::path& path);

// Calls `visit(i, record)` for every whole record in file order without
// keeping them all in memory; false when the file cannot be read.
bool ForEachRecord(const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit);

// Appends the record at the end, creating a missing file. A torn tail left by
// an earlier interrupted append is first completed as a deleted slot, so the
// new record lands on a record boundary and nothing already there is cut.
Status AppendRecord(const fs::path& path, const ClipRecord& record);

// Replaces record i in place; every other byte of the file stays untouched
// and the file's size does not change. A number outside the file is refused.
Status RewriteRecord(const fs::path& path, std::int64_t i, const ClipRecord& record);

// Creates the file, or cuts an existing one to length 0.
Status CreateEmptyIndex(const fs::path& path);

// Sets CategoryIndex of record i to ciDeleted and rewrites it in place.
Status MarkDeleted(const fs::path& path, std::int64_t i);

}  // namespace sb::store
