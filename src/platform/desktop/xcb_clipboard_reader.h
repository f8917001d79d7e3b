#pragma once
// Reads every change of the X CLIPBOARD on a thread of its own, over an X
// connection of its own, so that a slow, huge or hung owner never holds up
// the window. Each change is read once: the target list, the secret hint and
// the data, all asked of the owner that announced the change (the requests
// carry its time of taking the selection, so a later owner refuses them),
// and dropped when the selection changed hands before the last request had
// reached the owner (a request already passed on is still answered by it).
#include "platform/clipboard.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sb::platform {

class XcbClipboardReader {
public:
    // Called on the reader's thread, once per change read.
    using Deliver = std::function<void(ClipboardSnapshot)>;
    // True for windows of this program: their changes are not read here.
    using IsOwnWindow = std::function<bool(std::uint32_t window)>;

    // Connects to `display` (empty: $DISPLAY) and starts watching; nullptr
    // when there is no X server or it lacks the XFIXES extension.
    static std::unique_ptr<XcbClipboardReader> Start(const std::string& display, IsOwnWindow isOwnWindow,
                                                     Deliver deliver);
    ~XcbClipboardReader();
    XcbClipboardReader(const XcbClipboardReader&) = delete;
    XcbClipboardReader& operator=(const XcbClipboardReader&) = delete;

    void setSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
    // How long one answer of the owner (a format, or one piece of a long
    // transfer) may take before the change is given up.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerTimeout_ = timeout; }

private:
    struct Impl;
    XcbClipboardReader() = default;

    std::unique_ptr<Impl> impl_;
    std::atomic<std::uint64_t> sizeLimit_{Clipboard::kDefaultSizeLimit};
    std::atomic<std::chrono::milliseconds> answerTimeout_{std::chrono::milliseconds(2000)};
    std::thread thread_;
};

}  // namespace sb::platform
