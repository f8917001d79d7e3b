#include "clip_index_file.h"

#include <string>

namespace sb::store {

std::int64_t CountRecords(Env& env, const fs::path& path) {
    const auto size = env.FileSize(path);
    if (!size) return 0;
    return static_cast<std::int64_t>(*size / kClipRecordSize);
}

std::optional<ClipRecord> ReadRecord(Env& env, const fs::path& path, std::int64_t i) {
    if (i < 0) return std::nullopt;
    const auto bytes = env.ReadAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize, kClipRecordSize);
    if (!bytes || bytes->size() != kClipRecordSize) return std::nullopt;
    return ClipRecord::Decode(*bytes);
}

namespace {
// Without a mapping, records are read in chunks through one reused buffer: a
// single read of a large history would fault in tens of megabytes of fresh
// memory.
constexpr std::size_t kRecordsPerChunk = 2048;
// With one, a window of records is mapped at a time (a whole number of
// pages: 1,024 records are 141 pages), so that only a window's pages are
// ever mapped at once.
constexpr std::size_t kRecordsPerWindow = 64 * 1024;
constexpr std::size_t kPrefetchRecords = 8;

template <typename Visit>
bool ScanRecordBytes(Env& env, const fs::path& path, Visit&& visit) {
    const auto size = env.FileSize(path);
    if (!size) return !env.FileExists(path);
    const std::uint64_t total = *size / kClipRecordSize;
    // The first record not yet visited; kept in memory, as a cut file leaves
    // the scan from any record.
    volatile std::uint64_t next = 0;
    bool ended = false;
    while (!ended && next < total) {
        const std::uint64_t first = next;
        const std::uint64_t count = std::min<std::uint64_t>(kRecordsPerWindow, total - first);
        const Env::MappedScan scanned =
            env.ScanMapped(path, first * kClipRecordSize, count * kClipRecordSize, [&](std::string_view bytes) {
                const std::size_t got = bytes.size() / kClipRecordSize;
                for (std::size_t i = 0; i < got; ++i) {
                    const char* record = bytes.data() + i * kClipRecordSize;
                    // Each record is a few cache lines 564 bytes apart, which
                    // the processor does not foresee: ask for a later record's
                    // first lines (kind, offsets, title) and its last (category,
                    // hotkey) while this one is visited.
                    if (i + kPrefetchRecords < got) {
                        const char* later = record + kPrefetchRecords * kClipRecordSize;
                        __builtin_prefetch(later);
                        __builtin_prefetch(later + 64);
                        __builtin_prefetch(later + 127);
                        __builtin_prefetch(later + kClipRecordSize - 1);
                    }
                    // Both pages a record may lie on are touched here, so a
                    // cut file stops the scan before `visit` has begun.
                    (void)*static_cast<const volatile char*>(record);
                    (void)*static_cast<const volatile char*>(record + kClipRecordSize - 1);
                    visit(static_cast<std::int64_t>(first + i), std::string_view(record, kClipRecordSize));
                    next = first + i + 1;
                }
                if (got < count) ended = true;  // the file has shrunk meanwhile
            });
        if (scanned != Env::MappedScan::Done) break;  // the rest is read, from its new end
    }
    std::string chunk;
    for (std::uint64_t first = next; !ended && first < total; first += kRecordsPerChunk) {
        const std::uint64_t count = std::min<std::uint64_t>(kRecordsPerChunk, total - first);
        if (!env.ReadAtInto(path, first * kClipRecordSize, count * kClipRecordSize, chunk)) return false;
        const std::size_t got = chunk.size() / kClipRecordSize;  // the file may have shrunk meanwhile
        for (std::size_t i = 0; i < got; ++i)
            visit(static_cast<std::int64_t>(first + i),
                  std::string_view(chunk).substr(i * kClipRecordSize, kClipRecordSize));
        if (got < count) break;
    }
    return true;
}

template <typename Visit>
bool ScanRecords(Env& env, const fs::path& path, Visit&& visit) {
    ClipRecord record;
    return ScanRecordBytes(env, path, [&](std::int64_t i, std::string_view bytes) {
        ClipRecord::DecodeInto(bytes, record);
        visit(i, record);
    });
}

Status NoSuchRecord(const fs::path& path, std::int64_t i) {
    return Status::Error("Record " + std::to_string(i + 1) + " does not exist in \"" + path.string() + "\"");
}
}  // namespace

bool ForEachRecord(Env& env, const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit) {
    return ScanRecords(env, path, visit);
}

bool ForEachRecordBytes(Env& env, const fs::path& path,
                        const std::function<void(std::int64_t, std::string_view)>& visit) {
    return ScanRecordBytes(env, path, visit);
}

std::optional<std::vector<ClipRecord>> ReadAllRecords(Env& env, const fs::path& path) {
    std::vector<ClipRecord> out;
    if (const auto size = env.FileSize(path)) out.reserve(static_cast<std::size_t>(*size / kClipRecordSize));
    if (!ScanRecords(env, path, [&](std::int64_t, const ClipRecord& r) { out.push_back(r); })) return std::nullopt;
    return out;
}

Status AppendRecord(Env& env, const fs::path& path, const ClipRecord& record, Durability durability) {
    const auto size = env.FileSize(path);
    if (size && *size % kClipRecordSize != 0) {
        // An interrupted append left part of a record. Complete it as a
        // deleted slot: readers skip it and the record numbers stay aligned.
        const std::uint64_t start = *size - *size % kClipRecordSize;
        std::string pad(static_cast<std::size_t>(start + kClipRecordSize - *size), '\0');
        if (Status s = env.AppendBytes(path, pad); !s) return s;
        char deleted[4];
        PutInt32(deleted, ciDeleted);
        if (Status s = env.WriteAt(path, start + layout::CategoryIndex, std::string_view(deleted, 4)); !s) return s;
    }
    const RecordBytes bytes = record.Encode();
    std::uint64_t landedAt = UINT64_MAX;
    if (Status s = env.AppendBytes(path, std::string_view(bytes.data(), bytes.size()), &landedAt); !s) {
        // Take back whatever part landed; the tail rule above covers a cut
        // that fails too.
        if (landedAt != UINT64_MAX) (void)env.TruncateFile(path, landedAt);
        return s;
    }
    if (durability == Durability::Synced) {
        if (Status s = env.SyncFile(path); !s) return s;
        // A new file's name is durable only with its folder.
        if (!size) {
            const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
            if (Status s = env.SyncDir(dir); !s) return s;
        }
    }
    return Status::Ok();
}

Status RewriteRecord(Env& env, const fs::path& path, std::int64_t i, const ClipRecord& record, Durability durability) {
    if (i < 0 || i >= CountRecords(env, path)) return NoSuchRecord(path, i);
    const RecordBytes bytes = record.Encode();
    if (Status s = env.WriteAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize,
                               std::string_view(bytes.data(), bytes.size()));
        !s)
        return s;
    return durability == Durability::Synced ? env.SyncFile(path) : Status::Ok();
}

Status CreateEmptyIndex(Env& env, const fs::path& path) { return env.CreateEmptyFile(path); }

Status MarkDeleted(Env& env, const fs::path& path, std::int64_t i) {
    if (i < 0 || i >= CountRecords(env, path)) return NoSuchRecord(path, i);
    // Only the four bytes of CategoryIndex change; the rest stays as it was.
    char deleted[4];
    PutInt32(deleted, ciDeleted);
    return env.WriteAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize + layout::CategoryIndex,
                       std::string_view(deleted, 4));
}

std::int64_t CountRecords(const fs::path& path) { return CountRecords(DefaultEnv(), path); }
std::optional<ClipRecord> ReadRecord(const fs::path& path, std::int64_t i) { return ReadRecord(DefaultEnv(), path, i); }
std::optional<std::vector<ClipRecord>> ReadAllRecords(const fs::path& path) {
    return ReadAllRecords(DefaultEnv(), path);
}
bool ForEachRecord(const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit) {
    return ForEachRecord(DefaultEnv(), path, visit);
}
Status AppendRecord(const fs::path& path, const ClipRecord& record) { return AppendRecord(DefaultEnv(), path, record); }
Status RewriteRecord(const fs::path& path, std::int64_t i, const ClipRecord& record) {
    return RewriteRecord(DefaultEnv(), path, i, record);
}
Status CreateEmptyIndex(const fs::path& path) { return CreateEmptyIndex(DefaultEnv(), path); }
Status MarkDeleted(const fs::path& path, std::int64_t i) { return MarkDeleted(DefaultEnv(), path, i); }

}  // namespace sb::store
