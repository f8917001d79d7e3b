#pragma once
// Copying a text with xclip until the program has stored it.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sb::e2e {

// The program learns that its window lost the focus one turn of its event
// loop after the window manager has moved it, and ignores a copy made in
// between as one made in its own window. Such a copy leaves no trace, so
// copying again until the clip arrives is safe; copying the same text again
// once it has arrived stores nothing (it is on view). True when `index`
// then holds exactly `expected` records.
inline bool CopyUntilCaptured(XSession& x, const std::filesystem::path& index, const std::string& text,
                              std::int64_t expected) {
    using namespace std::chrono_literals;
    const auto count = [&] { return store::CountRecords(index); };
    for (int attempt = 0; attempt < 5; ++attempt) {
        x.xclipSet("text/plain", text);
        if (waitFor([&] { return count() >= expected; }, 3s)) return count() == expected;
    }
    return false;
}

}  // namespace sb::e2e
