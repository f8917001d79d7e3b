#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the end-to-end tests: it serves
// fixed bodies (already encoded as they go on the wire) until it is stopped,
// then keeps its port bound and listening without ever accepting, so that a
// later connection attempt waits in the backlog where the test can see it.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb::e2e {

struct ServedFile {
    std::string contentType;
    std::string body;             // the bytes sent, after the encoding
    std::string contentEncoding;  // "" for none
};

class LoopbackHttpServer {
public:
    // Binds a free port and starts serving `files` (path -> file; a path
    // with a query is looked up whole first, then without its query; a
    // request for anything else gets a 404). Throws std::runtime_error when no
    // socket can be had.
    explicit LoopbackHttpServer(std::map<std::string, ServedFile> files);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;

    // Ends serving: connections already waiting are taken and closed, the
    // serving threads end; the port stays bound and listening.
    void stop();
    // After stop(): whether someone has tried to connect since (takes the
    // connection, if any).
    bool connectionAttemptedSinceStop();

    // The request lines received so far ("GET /x HTTP/1.1"), each with its
    // Accept-Encoding value after a " | ".
    std::vector<std::string> requests() const;

private:
    void acceptLoop();
    void serve(int connection);

    std::map<std::string, ServedFile> files_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // a pipe that wakes the accept loop for stop()
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    bool stopped_ = false;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;  // touched by the accept thread only, joined after it
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace sb::e2e
