#pragma once
// The history that the paste end-to-end test and the item hotkey bench start
// from: clips "A", "B", "C" in the list from the top; "B" has the item
// hotkey Ctrl+Alt+K.
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/hotkey_file.h"

#include <cstdint>
#include <filesystem>

namespace sb::e2e {

// False when a file could not be written.
inline bool WritePasteFormClips(const std::filesystem::path& data) {
    store::ClipBuffer buffer(data / "clipsave.buf");
    buffer.Open();
    const char* texts[] = {"C", "B", "A"};  // oldest first: the list shows the newest on top
    for (int i = 0; i < 3; ++i) {
        std::int64_t offset = 0, length = 0;
        if (!buffer.AppendViewerText(texts[i], &offset, &length)) return false;
        store::ClipRecord r;
        r.ContentOffset = static_cast<std::int32_t>(offset);
        r.HtmlOffset = static_cast<std::int32_t>(offset + length);
        r.Title = texts[i];
        r.DateText = "1/2/2024  10:11:12";
        r.HotkeyIndex = i == 1 ? 0 : -1;
        if (!store::AppendRecord(data / "clip.inx", r)) return false;
    }
    return static_cast<bool>(store::SaveItemHotkeys(data / "Hotkey.dat", {{0, 0, 1, 10, 2}}));
}

}  // namespace sb::e2e
