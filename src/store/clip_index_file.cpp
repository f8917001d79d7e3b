#include "clip_index_file.h"

#include "file_io.h"

#include <string>

namespace sb::store {

std::int64_t CountRecords(const fs::path& path) {
    const auto size = FileSize(path);
    if (!size) return 0;
    return static_cast<std::int64_t>(*size / kClipRecordSize);
}

std::optional<ClipRecord> ReadRecord(const fs::path& path, std::int64_t i) {
    if (i < 0) return std::nullopt;
    const auto bytes = ReadAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize, kClipRecordSize);
    if (!bytes || bytes->size() != kClipRecordSize) return std::nullopt;
    return ClipRecord::Decode(*bytes);
}

namespace {
// Records are read in chunks through one reused buffer: a single read of a
// large history would fault in tens of megabytes of fresh memory.
constexpr std::size_t kRecordsPerChunk = 2048;

template <typename Visit>
bool ScanRecords(const fs::path& path, Visit&& visit) {
    if (!FileExists(path)) return true;
    const auto size = FileSize(path);
    if (!size) return false;
    const std::uint64_t total = *size / kClipRecordSize;
    std::string chunk;
    for (std::uint64_t first = 0; first < total; first += kRecordsPerChunk) {
        const std::uint64_t count = std::min<std::uint64_t>(kRecordsPerChunk, total - first);
        if (!ReadAtInto(path, first * kClipRecordSize, count * kClipRecordSize, chunk)) return false;
        const std::size_t got = chunk.size() / kClipRecordSize;  // the file may have shrunk meanwhile
        for (std::size_t i = 0; i < got; ++i)
            visit(static_cast<std::int64_t>(first + i),
                  ClipRecord::Decode(std::string_view(chunk).substr(i * kClipRecordSize, kClipRecordSize)));
        if (got < count) break;
    }
    return true;
}
}  // namespace

bool ForEachRecord(const fs::path& path, const std::function<void(std::int64_t, const ClipRecord&)>& visit) {
    return ScanRecords(path, [&](std::int64_t i, ClipRecord&& r) { visit(i, r); });
}

std::optional<std::vector<ClipRecord>> ReadAllRecords(const fs::path& path) {
    std::vector<ClipRecord> out;
    if (const auto size = FileSize(path)) out.reserve(static_cast<std::size_t>(*size / kClipRecordSize));
    if (!ScanRecords(path, [&](std::int64_t, ClipRecord&& r) { out.push_back(std::move(r)); })) return std::nullopt;
    return out;
}

Status AppendRecord(const fs::path& path, const ClipRecord& record) {
    if (const auto size = FileSize(path); size && *size % kClipRecordSize != 0) {
        // An interrupted append left part of a record. Complete it as a
        // deleted slot: readers skip it and the record numbers stay aligned.
        const std::uint64_t start = *size - *size % kClipRecordSize;
        std::string pad(static_cast<std::size_t>(start + kClipRecordSize - *size), '\0');
        if (Status s = AppendBytes(path, pad); !s) return s;
        char deleted[4];
        PutInt32(deleted, ciDeleted);
        if (Status s = WriteAt(path, start + layout::CategoryIndex, std::string_view(deleted, 4)); !s) return s;
    }
    const RecordBytes bytes = record.Encode();
    return AppendBytes(path, std::string_view(bytes.data(), bytes.size()));
}

Status RewriteRecord(const fs::path& path, std::int64_t i, const ClipRecord& record) {
    if (i < 0 || i >= CountRecords(path))
        return Status::Error("Record " + std::to_string(i + 1) + " does not exist in \"" + path.string() + "\"");
    const RecordBytes bytes = record.Encode();
    return WriteAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize, std::string_view(bytes.data(), bytes.size()));
}

Status CreateEmptyIndex(const fs::path& path) { return CreateEmptyFile(path); }

Status MarkDeleted(const fs::path& path, std::int64_t i) {
    if (i < 0 || i >= CountRecords(path))
        return Status::Error("Record " + std::to_string(i + 1) + " does not exist in \"" + path.string() + "\"");
    // Only the four bytes of CategoryIndex change; the rest stays as it was.
    char deleted[4];
    PutInt32(deleted, ciDeleted);
    return WriteAt(path, static_cast<std::uint64_t>(i) * kClipRecordSize + layout::CategoryIndex,
                   std::string_view(deleted, 4));
}

}  // namespace sb::store
