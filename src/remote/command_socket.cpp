#include "remote/command_socket.h"

#include "platform/desktop/runtime_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sb::remote {

namespace {

using Clock = std::chrono::steady_clock;

bool Address(const std::filesystem::path& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.native().size());
    return true;
}

int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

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
        if (const Decoded d = decode(bytes); d != Decoded::Incomplete) return d;
        if (bytes.size() > kMaxRequestBytes + 256) return Decoded::Bad;
        if (!WaitFor(fd, POLLIN, deadline)) return Decoded::Incomplete;
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Decoded::Incomplete;
        bytes.append(piece, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::filesystem::path CommandSocketPath(const std::filesystem::path& dataFolder) {
    const std::filesystem::path dir = platform::UserRuntimeDir();
    if (dir.empty()) return {};
    return dir / ("scrapbinder-" + platform::FolderKey(dataFolder) + ".socket");
}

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

CommandListener::~CommandListener() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

store::Status CommandListener::Listen(const std::filesystem::path& socket) {
    sockaddr_un addr;
    if (socket.empty()) return store::Status::Error("There is no runtime folder for the command socket.");
    if (!Address(socket, &addr)) return store::Status::Error("The socket path \"" + socket.string() + "\" is too long.");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return store::Status::Error(std::string("Cannot make the command socket: ") + std::strerror(errno));
    ::unlink(socket.c_str());
    // Owner-only from the moment it exists.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int bindErrno = errno;
    ::umask(old);
    if (bound != 0 || ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        const int e = bound != 0 ? bindErrno : errno;
        ::close(fd);
        return store::Status::Error("Cannot listen on \"" + socket.string() + "\": " + std::strerror(e));
    }
    fd_ = fd;
    path_ = socket;
    return {};
}

void CommandListener::ServeOne(const std::function<Reply(const Request&)>& handle, std::chrono::milliseconds timeout) {
    const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (conn < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        ::close(conn);
        return;
    }
    const auto deadline = Clock::now() + timeout;
    Request request;
    const Decoded got = ReadMessage(conn, deadline, [&](std::string_view b) { return DecodeRequest(b, &request); });
    if (got == Decoded::Done) {
        const Reply reply = handle(request);
        WriteAll(conn, EncodeReply(reply), Clock::now() + std::chrono::seconds(10));
    } else if (got == Decoded::Bad) {
        WriteAll(conn, EncodeReply({kStatusUsage, "Scrapbinder did not understand the command.\n"}), deadline);
    }
    ::close(conn);
}

}  // namespace sb::remote
