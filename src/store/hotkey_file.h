#pragma once
// "Hotkey.dat": the item hotkey entries, 20 bytes each, no header.
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

constexpr std::size_t kItemHotkeySize = 20;
constexpr std::int32_t kMaxItemHotkeyIndex = 108;

struct ItemHotkey {
    std::uint32_t NodeIndex = 0;
    std::uint32_t NodeLevel = 0;
    std::int32_t RecordNumber = -1;
    std::int32_t KeyIndex = -1;
    std::int32_t ModifierIndex = -1;  // -1: the entry has no hotkey

    std::string Encode() const;
    static ItemHotkey Decode(std::string_view bytes);
    friend bool operator==(const ItemHotkey&, const ItemHotkey&) = default;
};

using ItemHotkeyTable = std::vector<ItemHotkey>;

// At most 108 keys are in use; a file of more than this is damaged.
inline constexpr std::uint64_t kMaxHotkeyFileBytes = 1u << 20;

// Entries in file order; trailing bytes are ignored; a missing file is empty.
// `status` (when given) reports a file that exists but cannot be read. A
// file larger than kMaxHotkeyFileBytes is not read: it gives no entries
// and, through `damaged` (when given), a message saying so.
ItemHotkeyTable LoadItemHotkeys(Env& env, const fs::path& path, Status* status = nullptr, Status* damaged = nullptr);
ItemHotkeyTable LoadItemHotkeys(const fs::path& path, Status* status = nullptr);  // through DefaultEnv()

// Replaces the file whole (atomically, durable on success) with the entries
// in table order.
Status SaveItemHotkeys(Env& env, const fs::path& path, const ItemHotkeyTable& table);
Status SaveItemHotkeys(const fs::path& path, const ItemHotkeyTable& table);  // through DefaultEnv()

}  // namespace sb::store
