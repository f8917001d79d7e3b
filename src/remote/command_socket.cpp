/*
 * Carries single commands over a Unix stream socket in the user's runtime folder, named after the
 * data folder. SendRequest is the client: it connects, writes one encoded request and reads one
 * reply under a single deadline. CommandServer is the other end: Start binds an owner-only socket
 * and starts one thread running State::Serve, which polls the listening socket, a wake pipe and
 * every connection. A decoded request goes to the handler on that thread together with a callback.
 * The callback may run later, on any thread; it stores the encoded reply in `answered` under
 * `mutex` and wakes the pipe so that Serve sends it.
 */
#include "remote/command_socket.h"

#include "platform/desktop/runtime_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sb::remote {

namespace {

using Clock = std::chrono::steady_clock;

// The path must fit into sun_path with a terminating NUL, which the memset supplies, so a path
// exactly sizeof sun_path bytes long is refused.
bool Address(const std::filesystem::path& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.native().size());
    return true;
}

// The milliseconds left until the deadline, never negative, for use as poll's timeout.
int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True only when an event came. A signal restarts poll with the time that is then left; a timeout
// or an error gives false.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, Remaining(deadline));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until `complete` says the bytes are whole (or bad), the peer closes
// or the deadline passes.
template <typename Decode>
Decoded ReadMessage(int fd, Clock::time_point deadline, Decode decode) {
    std::string bytes;
    char piece[65536];
    for (;;) {
        // decode runs before each read, even on no bytes, and reports Done or Bad as soon as the
        // buffer allows it.
        if (const Decoded d = decode(bytes); d != Decoded::Incomplete) return d;
        // Buffering stops a little above the largest request, so a peer that never completes its
        // message cannot make the buffer grow without end.
        if (bytes.size() > kMaxRequestBytes + 256) return Decoded::Bad;
        if (!WaitFor(fd, POLLIN, deadline)) return Decoded::Incomplete;
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A peer close or a read error leaves the message Incomplete, which SendRequest treats as
        // no answer.
        if (n <= 0) return Decoded::Incomplete;
        bytes.append(piece, static_cast<std::size_t>(n));
    }
}

}  // namespace

// Returns an empty path when there is no runtime folder, and SendRequest and Start both treat an
// empty path as failure. The file name carries the data folder's FolderKey, so the socket is
// chosen by the data folder.
std::filesystem::path CommandSocketPath(const std::filesystem::path& dataFolder) {
    const std::filesystem::path dir = platform::UserRuntimeDir();
    if (dir.empty()) return {};
    return dir / ("scrapbinder-" + platform::FolderKey(dataFolder) + ".socket");
}

// Returns nullopt when no server could be reached at all: no path, a path too long, no socket, or
// a refused connect. A server that was reached but sent no whole reply before `timeout` gives a
// failed Reply instead. One deadline covers both the write and the read.
std::optional<Reply> SendRequest(const std::filesystem::path& socket, const Request& request,
                                 std::chrono::milliseconds timeout) {
    sockaddr_un addr;
    if (socket.empty() || !Address(socket, &addr)) return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const auto deadline = Clock::now() + timeout;
    Reply reply;
    Decoded got = Decoded::Bad;
    if (WriteAll(fd, EncodeRequest(request), deadline))
        got = ReadMessage(fd, deadline, [&](std::string_view b) { return DecodeReply(b, &reply); });
    ::close(fd);
    if (got != Decoded::Done) return Reply{kStatusFailed, "Scrapbinder did not answer.\n"};
    return reply;
}

// --- the server -------------------------------------------------------------

struct CommandServer::State : std::enable_shared_from_this<CommandServer::State> {
    Limits limits;
    Handler handler;
    // The non-blocking listening socket, owned by the state until Stop closes it.
    int listenFd = -1;
    // The two ends of the wake pipe: Wake writes one byte, and Serve's poll watches the read end.
    int wakeRead = -1, wakeWrite = -1;
    std::filesystem::path path;
    // Set by Stop and checked by Serve at the top of each turn.
    std::atomic<bool> stop{false};
    std::thread thread;

    std::mutex mutex;                               // guards the two below; shared with the answers
    std::set<std::uint64_t> waiting;                // connections waiting for their answer
    std::map<std::uint64_t, std::string> answered;  // encoded replies not yet taken up

    // Wakes the serving thread (whoever calls it holds `mutex` or is the server).
    void Wake() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);  // a full pipe is awake already
    }
    void Serve();
};

namespace {

// One client's exchange: one request is read, one reply is written, then the connection is closed.
struct Connection {
    enum class Phase { Reading, Waiting, Writing };
    int fd = -1;
    std::uint64_t id = 0;
    Phase phase = Phase::Reading;
    std::string bytes;     // the request so far, then the encoded reply
    std::size_t sent = 0;  // of the reply
    // The connection is closed when this passes before its phase moves on; each phase change sets
    // it anew.
    Clock::time_point deadline;
};

// How much one connection may read in one turn, so that one fast client
// does not starve the others.
constexpr std::size_t kReadPerTurn = std::size_t{1} << 20;

}  // namespace

// Runs on the server thread until stop is set or poll fails. Each turn takes up finished answers,
// ends connections past their deadline, polls, and then reads, writes and accepts.
void CommandServer::State::Serve() {
    std::vector<Connection> connections;
    std::uint64_t nextId = 1;
    std::vector<pollfd> fds;
    // close only marks the entry with fd -1. Entries are removed after each pass, so connection i
    // keeps matching fds[i + 2]. Erasing the id from both sets makes any later answer for it be
    // dropped by the callback.
    auto close = [this](Connection& c) {
        ::close(c.fd);
        c.fd = -1;
        const std::lock_guard lock(mutex);
        waiting.erase(c.id);
        answered.erase(c.id);
    };
    auto startReply = [&](Connection& c, std::string encoded) {
        c.bytes = std::move(encoded);
        c.sent = 0;
        c.phase = Connection::Phase::Writing;
        c.deadline = Clock::now() + limits.replyTimeout;
    };

    while (!stop.load()) {
        // Replies that came back since the last turn.
        {
            // Each answer leaves `answered`, and its id leaves `waiting`, under the same lock the
            // callbacks take, so an answer is taken up once.
            const std::lock_guard lock(mutex);
            for (Connection& c : connections) {
                if (c.phase != Connection::Phase::Waiting) continue;
                const auto it = answered.find(c.id);
                if (it == answered.end()) continue;
                std::string reply = std::move(it->second);
                answered.erase(it);
                waiting.erase(c.id);
                c.bytes = std::move(reply);
                c.sent = 0;
                c.phase = Connection::Phase::Writing;
                c.deadline = Clock::now() + limits.replyTimeout;
            }
        }
        // Connections past their time end.
        const auto now = Clock::now();
        // A deadline belongs to the current phase: requestTimeout while reading, two minutes while
        // waiting, replyTimeout while writing.
        for (Connection& c : connections)
            if (c.deadline <= now) close(c);
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

        fds.clear();
        fds.push_back({wakeRead, POLLIN, 0});
        const bool room = connections.size() < limits.maxConnections;
        // At maxConnections the listening socket is passed as -1, which poll ignores, so new
        // clients wait in the backlog until a slot frees up.
        fds.push_back({room ? listenFd : -1, POLLIN, 0});
        Clock::time_point next = now + std::chrono::hours(1);
        for (const Connection& c : connections) {
            // A waiting connection asks for no events, yet poll still reports POLLERR and POLLHUP,
            // which reveal a client that went away.
            const short events = c.phase == Connection::Phase::Reading   ? POLLIN
                                 : c.phase == Connection::Phase::Writing ? POLLOUT
                                                                         : 0;
            fds.push_back({c.fd, events, 0});
            next = std::min(next, c.deadline);
        }
        // Remaining rounds down to whole milliseconds, so 0.6 ms left would give 0 and a busy
        // loop; the added 1 makes poll sleep past the nearest deadline. With no connections it
        // waits at most an hour unless woken.
        const int rc = ::poll(fds.data(), fds.size(), Remaining(next) + 1);
        // EINTR just repeats the turn; any other poll failure ends serving and closes every
        // connection.
        if (rc < 0 && errno != EINTR) break;
        if (rc <= 0) continue;

        if (fds[0].revents & POLLIN) {
            char drain[256];
            // The pipe is non-blocking, so draining stops once it is empty, and the bytes of
            // several Wake calls fold into one turn.
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        // Connections first, so that a new one is not polled before it is known.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            const short got = fds[i + 2].revents;
            if (got == 0) continue;
            if (c.phase == Connection::Phase::Reading) {
                char piece[65536];
                std::size_t read = 0;
                bool ended = false;
                // At most kReadPerTurn bytes are read per turn; a larger request is finished on
                // later turns.
                while (read < kReadPerTurn) {
                    const ssize_t n = ::recv(c.fd, piece, sizeof piece, MSG_DONTWAIT);
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (n <= 0) {
                        ended = true;
                        break;
                    }
                    c.bytes.append(piece, static_cast<std::size_t>(n));
                    read += static_cast<std::size_t>(n);
                }
                Request request;
                Decoded d = DecodeRequest(c.bytes, &request);
                // A request that is still incomplete beyond kMaxRequestBytes + 256 bytes is
                // refused as bad instead of being buffered further.
                if (d == Decoded::Incomplete && c.bytes.size() > kMaxRequestBytes + 256) d = Decoded::Bad;
                if (d == Decoded::Done) {
                    c.bytes.clear();
                    c.bytes.shrink_to_fit();
                    c.phase = Connection::Phase::Waiting;
                    // The program answers when it can; a client gives up
                    // long before this.
                    c.deadline = Clock::now() + std::chrono::minutes(2);
                    {
                        const std::lock_guard lock(mutex);
                        // The id is registered before the handler runs, so an answer given at
                        // once, inside the handler, is not dropped.
                        waiting.insert(c.id);
                    }
                    // The callback holds only a weak pointer, so a late answer after Stop has
                    // released the state finds nothing and returns.
                    handler(std::move(request), [weak = std::weak_ptr<State>(shared_from_this()), id = c.id](Reply r) {
                        const std::shared_ptr<State> state = weak.lock();
                        if (!state) return;
                        {
                            const std::lock_guard lock(state->mutex);
                            if (!state->waiting.count(id)) return;  // the connection has ended
                            state->answered[id] = EncodeReply(r);
                            // Under the lock: the pipe is open while a connection waits.
                            state->Wake();
                        }
                    });
                } else if (d == Decoded::Bad) {
                    // An undecodable or oversized request still gets an answer, in usage status,
                    // before the connection closes.
                    startReply(c, EncodeReply({kStatusUsage, "Scrapbinder did not understand the command.\n"}));
                } else if (ended) {
                    // A client that closed before sending a whole request is dropped without an
                    // answer.
                    close(c);
                }
            } else if (c.phase == Connection::Phase::Writing) {
                if (got & (POLLERR | POLLHUP)) {
                    close(c);
                    continue;
                }
                const ssize_t n =
                    ::send(c.fd, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) c.sent += static_cast<std::size_t>(n);
                // The reply goes out in pieces as the socket allows. EAGAIN waits for the next
                // POLLOUT; the connection ends once every byte is out or on any other error.
                if ((n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) || c.sent == c.bytes.size())
                    close(c);
            } else if (got & (POLLERR | POLLHUP)) {
                close(c);  // the client went away while its answer was made
            }
        }
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

        if (room && (fds[1].revents & POLLIN)) {
            while (connections.size() < limits.maxConnections) {
                // The non-blocking accept takes waiting clients until EAGAIN or until the
                // connection limit is reached.
                const int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (conn < 0) break;
                ucred peer{};
                socklen_t length = sizeof peer;
                // SO_PEERCRED gives the connecting process's user id, and a client of another user
                // is closed without an answer; this adds to the owner-only mode of the socket
                // file.
                if (::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
                    ::close(conn);
                    continue;
                }
                connections.push_back(
                    {conn, nextId++, Connection::Phase::Reading, {}, 0, Clock::now() + limits.requestTimeout});
            }
        }
    }
    // Connections still open at stop time are closed without answers.
    for (Connection& c : connections) close(c);
}

CommandServer::CommandServer() = default;

CommandServer::~CommandServer() { Stop(); }

// Stop runs first, so a second Start replaces the running server.
store::Status CommandServer::Start(const std::filesystem::path& socket, Handler handler, Limits limits) {
    Stop();
    sockaddr_un addr;
    if (socket.empty()) return store::Status::Error("There is no runtime folder for the command socket.");
    if (!Address(socket, &addr)) return store::Status::Error("The socket path \"" + socket.string() + "\" is too long.");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return store::Status::Error(std::string("Cannot make the command socket: ") + std::strerror(errno));
    ::unlink(socket.c_str());
    // Owner-only from the moment it exists.
    const mode_t old = ::umask(077);
    // bind creates the socket file and fails when the path already exists, hence the unlink above.
    // errno is kept at once so that the message names bind's error.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int bindErrno = errno;
    ::umask(old);
    // chmod sets the owner-only mode explicitly as well. A failure of bind, chmod or listen closes
    // the socket.
    if (bound != 0 || ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        const int e = bound != 0 ? bindErrno : errno;
        ::close(fd);
        return store::Status::Error("Cannot listen on \"" + socket.string() + "\": " + std::strerror(e));
    }
    int wake[2];
    // The wake pipe is non-blocking, so Wake never blocks and the drain loop ends once the pipe is
    // empty.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(socket.c_str());
        return store::Status::Error(std::string("Cannot serve the command socket: ") + std::strerror(e));
    }
    // The state lives in a shared_ptr, which the shared_from_this in Serve requires. The thread
    // gets a raw pointer, which stays valid because Stop joins the thread before it releases the
    // state.
    auto state = std::make_shared<State>();
    state->limits = limits;
    state->handler = std::move(handler);
    state->listenFd = fd;
    state->wakeRead = wake[0];
    state->wakeWrite = wake[1];
    state->path = socket;
    state->thread = std::thread([raw = state.get()] { raw->Serve(); });
    state_ = std::move(state);
    return {};
}

// The order matters. stop and Wake make Serve leave its poll, and join waits until Serve has
// closed its connections; only then are the listening socket and the pipe closed and the socket
// file removed.
void CommandServer::Stop() {
    if (!state_) return;
    state_->stop = true;
    state_->Wake();
    state_->thread.join();
    ::close(state_->listenFd);
    ::unlink(state_->path.c_str());
    ::close(state_->wakeRead);
    ::close(state_->wakeWrite);
    state_.reset();
}

}  // namespace sb::remote
