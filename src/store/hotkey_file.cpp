/*
 * Reads and writes the item hotkey table as a flat run of 20-byte records with no header. Encode
 * and Decode turn one ItemHotkey into five fields at 4-byte offsets and back. LoadItemHotkeys cuts
 * the file into records, and SaveItemHotkeys joins them and replaces the file whole. Both resolve
 * the file name the same way, so a save writes the file a load read.
 */
#include "hotkey_file.h"

#include "clip_record.h"

namespace sb::store {

std::string ItemHotkey::Encode() const {
    std::string out(kItemHotkeySize, '\0');
    // NodeIndex and NodeLevel go through int32 casts here and back to uint32 in Decode. As C++20
    // conversions are modular, each uint32 value round-trips with its bits unchanged.
    PutInt32(&out[0], static_cast<std::int32_t>(NodeIndex));
    PutInt32(&out[4], static_cast<std::int32_t>(NodeLevel));
    PutInt32(&out[8], RecordNumber);
    PutInt32(&out[12], KeyIndex);
    PutInt32(&out[16], ModifierIndex);
    return out;
}

ItemHotkey ItemHotkey::Decode(std::string_view b) {
    ItemHotkey h;
    // A short slice gives the default entry. LoadItemHotkeys only ever passes exact 20-byte
    // slices.
    if (b.size() < kItemHotkeySize) return h;
    h.NodeIndex = static_cast<std::uint32_t>(GetInt32(&b[0]));
    h.NodeLevel = static_cast<std::uint32_t>(GetInt32(&b[4]));
    h.RecordNumber = GetInt32(&b[8]);
    h.KeyIndex = GetInt32(&b[12]);
    h.ModifierIndex = GetInt32(&b[16]);
    return h;
}

ItemHotkeyTable LoadItemHotkeys(Env& env, const fs::path& path, Status* status, Status* damaged) {
    if (status) *status = Status::Ok();
    if (damaged) *damaged = Status::Ok();
    const fs::path file = env.ResolveCaseInsensitive(path.parent_path(), path.filename().string());
    ItemHotkeyTable table;
    if (!env.FileExists(file)) return table;
    // When the size cannot be found the file is still read; only a known oversize skips it.
    if (const auto size = env.FileSize(file); size && *size > kMaxHotkeyFileBytes) {
        if (damaged)
            *damaged = Status::Error("\"" + file.string() + "\" is damaged: it holds " + std::to_string(*size >> 20) +
                                     " MB where a few kilobytes are expected. Scrapbinder starts without item "
                                     "hotkeys and leaves the file unchanged until they are set again.");
        return table;
    }
    const auto bytes = env.ReadWholeFile(file);
    if (!bytes) {
        if (status) *status = Status::Error("Cannot read \"" + file.string() + "\"");
        return table;
    }
    // Only whole records are read: a 45-byte file gives 2 entries, and its last 5 bytes are
    // dropped.
    const std::size_t n = bytes->size() / kItemHotkeySize;
    table.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        table.push_back(ItemHotkey::Decode(std::string_view(*bytes).substr(i * kItemHotkeySize, kItemHotkeySize)));
    return table;
}

Status SaveItemHotkeys(Env& env, const fs::path& path, const ItemHotkeyTable& table) {
    std::string bytes;
    bytes.reserve(table.size() * kItemHotkeySize);
    for (const auto& h : table) bytes += h.Encode();
    return env.ReplaceFileAtomically(env.ResolveCaseInsensitive(path.parent_path(), path.filename().string()), bytes);
}

// Passes no `damaged`, so through this overload an oversized file reads as empty with `status` Ok.
ItemHotkeyTable LoadItemHotkeys(const fs::path& path, Status* status) {
    return LoadItemHotkeys(DefaultEnv(), path, status);
}
Status SaveItemHotkeys(const fs::path& path, const ItemHotkeyTable& table) {
    return SaveItemHotkeys(DefaultEnv(), path, table);
}

}  // namespace sb::store
