#pragma once
// Follows and sets the Wayland clipboard through a compositor's
// data-control protocol, without the keyboard focus, on a thread and a
// Wayland connection of its own: a slow, huge or hung owner never holds up
// the window. Each change is read once (secret hint first, then the
// formats the capture needs) and given up as soon as the clipboard changes
// hands again: the owner of a replaced offer no longer answers for it.
// What this program sets is served from the same thread until another
// program takes the clipboard.
#include "platform/clipboard.h"
#include "platform/wayland/offer_reading.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sb::platform {

class DataControlClient {
public:
    // Called on the client's thread, once per change of another program.
    using Deliver = std::function<void(ClipboardSnapshot)>;

    // Connects to the compositor `display` (empty: $WAYLAND_DISPLAY) and
    // starts watching its first seat; nullptr when there is no compositor
    // or it offers no data-control protocol. The clipboard's content at the
    // start is not delivered (it was copied before).
    static std::unique_ptr<DataControlClient> Start(const std::string& display, Deliver deliver);
    ~DataControlClient();
    DataControlClient(const DataControlClient&) = delete;
    DataControlClient& operator=(const DataControlClient&) = delete;

    // The manager interface in use.
    std::string protocolName() const { return protocol_; }

    void setSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
    // How long one answer of the owner (the start of a format, or the next
    // piece of a long one) may take before the change is given up.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerTimeout_ = timeout; }

    // Makes this program the clipboard's owner, offering every type of
    // `clip`; an empty clip clears the clipboard. Returns at once.
    void setSelection(OwnClip clip);
    // Reads the clipboard now (what this program set comes from memory);
    // blocks until it is read. Empty once the compositor has gone.
    ClipboardSnapshot readNow(ReadPlainText plain = ReadPlainText::InsteadOfRtf);

private:
    struct Impl;
    DataControlClient() = default;

    std::unique_ptr<Impl> impl_;
    std::string protocol_;
    std::atomic<std::uint64_t> sizeLimit_{Clipboard::kDefaultSizeLimit};
    std::atomic<std::chrono::milliseconds> answerTimeout_{std::chrono::milliseconds(2000)};
    std::thread thread_;
};

}  // namespace sb::platform
