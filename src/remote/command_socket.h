#pragma once
// The running program's local socket: one per data folder, in the user's
// runtime folder, reachable by its owner only (the file is mode 0600 in a
// folder of the user's, and a caller of another user id is turned away).
#include "remote/request.h"
#include "store/status.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace sb::remote {

// $XDG_RUNTIME_DIR/scrapbinder-<key of the folder's real path>.socket; empty
// when there is no runtime folder.
std::filesystem::path CommandSocketPath(const std::filesystem::path& dataFolder);

// Sends one request and waits for its reply. nullopt when nothing listens
// there (no program runs on the folder); a reply with kStatusFailed when the
// program did not answer in time.
std::optional<Reply> SendRequest(const std::filesystem::path& socket, const Request& request,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

class CommandListener {
public:
    CommandListener() = default;
    ~CommandListener();
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    // Listens on `socket`; a file left there by a program that ended is
    // replaced (only the holder of the folder's instance lock calls this).
    store::Status Listen(const std::filesystem::path& socket);
    int fd() const { return fd_; }

    // Takes one waiting connection, reads its request, answers it with
    // `handle` and closes it. Does nothing when none waits. A caller of
    // another user, a request that does not arrive within `timeout` or does
    // not decode gets no answer.
    void ServeOne(const std::function<Reply(const Request&)>& handle,
                  std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace sb::remote
