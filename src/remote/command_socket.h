#pragma once
// The running program's local socket: one per data folder, in the user's
// runtime folder, reachable by its owner only (the file is mode 0600 in a
// folder of the user's, and a caller of another user id is turned away).
#include "remote/request.h"
#include "store/status.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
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

// Serves the socket on a thread of its own, so that no client can hold the
// program up: it takes connections as they come, gathers each request as
// its bytes arrive and writes each reply as fast as its client reads it.
// Only complete requests are handed over, to be answered where the program
// wants (its main thread). A caller of another user id, a request that does
// not arrive whole within `requestTimeout`, and a reply its client does not
// take within `replyTimeout` end the connection; at most `maxConnections`
// are open at a time (more wait in the socket's backlog).
class CommandServer {
public:
    // Gives the reply of one request; may be called from any thread, once.
    // A reply for a connection that has ended meanwhile is dropped.
    using Answer = std::function<void(Reply)>;
    // Called on the server's thread with each complete request: it must
    // not block (it hands the request on, and the answer comes later).
    using Handler = std::function<void(Request, Answer)>;
    struct Limits {
        std::size_t maxConnections = 16;
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(2);
        std::chrono::milliseconds replyTimeout = std::chrono::seconds(10);
    };

    CommandServer();
    ~CommandServer();  // stops serving and removes the socket file
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Listens on `socket` and starts serving; a file left there by a
    // program that ended is replaced (only the holder of the folder's
    // instance lock calls this).
    store::Status Start(const std::filesystem::path& socket, Handler handler, Limits limits);
    store::Status Start(const std::filesystem::path& socket, Handler handler) {
        return Start(socket, std::move(handler), Limits{});
    }
    void Stop();

    struct State;  // shared with the answers still out

private:
    std::shared_ptr<State> state_;
};

}  // namespace sb::remote
