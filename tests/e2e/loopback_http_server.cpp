#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace sb::e2e {
namespace {

// Waits up to `ms` for `fd` to become readable; false on timeout or error.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a peer that has closed yield an error instead of a SIGPIPE that would
        // end the test process; a short send loops for the rest.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The value of header `name` (lower case) in a request head, "" when absent.
std::string HeaderValue(const std::string& head, const std::string& name) {
    std::size_t at = 0;
    // The search starts at the first CRLF, so the request line is never taken for a header; each
    // turn moves to the start of the next line.
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const std::size_t colon = head.find(':', at);
        const std::size_t end = head.find("\r\n", at);
        // Lines with no colon before their end, such as the empty line closing the head, are
        // skipped.
        if (colon == std::string::npos || end == std::string::npos || colon > end) continue;
        std::string key = head.substr(at, colon - at);
        for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (key != name) continue;
        std::size_t v = colon + 1;
        while (v < end && head[v] == ' ') ++v;
        return head.substr(v, end - v);
    }
    return {};
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::map<std::string, ServedFile> files) : files_(std::move(files)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("no socket for the test server");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back for port_.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 32) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Threads are joined before the descriptors they poll are closed.
    stop();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::stop() {
    // The destructor calls stop() after any explicit call, so a second call must do nothing.
    if (stopped_) return;
    stopped_ = true;
    stopping_ = true;
    (void)!::write(wake_[1], "x", 1);
    acceptThread_.join();
    // The accept thread is joined first because it is the only one that appends to connections_;
    // serve threads notice stopping_ within about 100 ms.
    for (std::thread& t : connections_) t.join();
    connections_.clear();
}

bool LoopbackHttpServer::connectionAttemptedSinceStop() {
    // A zero timeout only checks the backlog; since acceptLoop has returned, anything waiting
    // arrived after stop, and taking it lets the next call report only newer attempts.
    if (!Readable(listener_, 0)) return false;
    const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c >= 0) ::close(c);
    return true;
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(p, 2, -1) < 0) continue;
        if (p[1].revents != 0) {
            // Whatever came in before the stop is the browser's: take it
            // away, so that only later attempts are left waiting.
            while (Readable(listener_, 0)) {
                const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) break;
                ::close(c);
            }
            return;
        }
        const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) connections_.emplace_back([this, c] { serve(c); });
    }
}

void LoopbackHttpServer::serve(int connection) {
    // One request per connection; a connection opened in advance and never
    // used ends with the stop.
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The 64 KiB cap, the stop flag and a 30 s deadline bound the wait for a complete head.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping_ &&
           std::chrono::steady_clock::now() < deadline) {
        if (!Readable(connection, 100)) continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // A head left incomplete gets no response and no entry in requests_.
    if (head.find("\r\n\r\n") == std::string::npos) {
        ::close(connection);
        return;
    }
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so requests answered with 404 are listed too.
        requests_.push_back(requestLine + " | " + HeaderValue(head, "accept-encoding"));
    }
    std::string path;
    // The path lies between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1", and the
    // fallback lookup tries "/a".
    if (const std::size_t sp = requestLine.find(' '); sp != std::string::npos)
        path = requestLine.substr(sp + 1, requestLine.find(' ', sp + 1) - sp - 1);
    // A file served under its address with the query, else under its path.
    auto it = files_.find(path);
    if (it == files_.end()) it = files_.find(path.substr(0, path.find('?')));

    std::string response;
    // Only GET finds a file; any other method gets the 404.
    if (it != files_.end() && requestLine.rfind("GET ", 0) == 0) {
        const ServedFile& f = it->second;
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + f.contentType + "\r\n";
        if (!f.contentEncoding.empty()) response += "Content-Encoding: " + f.contentEncoding + "\r\n";
        response += "Content-Length: " + std::to_string(f.body.size()) +
                    "\r\nCache-Control: max-age=86400\r\nConnection: close\r\n\r\n" + f.body;
    } else {
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                   "Connection: close\r\n\r\nnot found";
    }
    if (SendAll(connection, response)) {
        // Half-close and let the client close first, so that nothing unread
        // turns the close into a reset that could cut the body short.
        ::shutdown(connection, SHUT_WR);
        char sink[512];
        // Waits at most 20 × 100 ms for the client to close (recv returns 0).
        for (int i = 0; i < 20 && Readable(connection, 100); ++i)
            if (::recv(connection, sink, sizeof sink, 0) <= 0) break;
    }
    ::close(connection);
}

}  // namespace sb::e2e
