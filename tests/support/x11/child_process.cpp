// Starting, watching and stopping child processes for the end-to-end tests:
// fork + execve with argv vectors (never a shell), one process group per
// child, and a kernel-sent SIGTERM should the test process die first.
#include "support/x11/x_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The test process's environment, which currentEnvironment copies as the base for runCommand's
// changes.
extern char** environ;

namespace sb::e2e {

// Every ChildProcess handle to one child shares this through a shared_ptr. reaped and status cache
// waitpid's single result, because a pid can be waited for only once.
struct ProcessState {
    pid_t pid = -1;
    bool reaped = false;
    bool stopped = false;  // the group has had its final SIGKILL; never signal it again
    // The raw waitpid status, or -1 when waitpid reported that the pid is not a child.
    int status = 0;
    // Empty when output went to /dev/null, in which case output() returns nothing.
    std::filesystem::path log;
};

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed on scope exit.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // Moving leaves the source at -1, so only one object ever closes the descriptor.
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            // The self-check keeps a self-move from closing its own descriptor; otherwise the old
            // descriptor is closed before the new one is taken.
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

void makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // Both ends are close-on-exec, so a spawned child keeps only what dup2 places on 0, 1 and 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    readEnd = Fd(fds[0]);
    writeEnd = Fd(fds[1]);
}

Fd openDevNull(int flags) {
    Fd fd(::open("/dev/null", flags | O_CLOEXEC));
    if (fd.get() < 0) throw std::runtime_error("cannot open /dev/null");
    return fd;
}

void ignoreSigpipe() {
    // A function-local static runs the lambda once. With SIGPIPE ignored, writing to the stdin
    // pipe of a child that has exited fails with EPIPE instead of ending the test process.
    static const bool done = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

std::vector<char*> cStrings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    // The pointers point into `strings`, which must outlive execve; the trailing nullptr ends the
    // array, as execve requires.
    for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
}

std::vector<std::string> applyChanges(std::vector<std::string> env, const EnvChanges& changes) {
    for (const auto& [name, value] : changes) {
        const std::string prefix = name + "=";
        // Every existing NAME= entry is removed first, duplicates included, e.g. {"A": "2"}
        // applied to {"A=1", "B=3"} gives {"B=3", "A=2"}; nullopt only removes.
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        if (value) env.push_back(prefix + *value);
    }
    return env;
}

// Forks and execs `exe`. Only async-signal-safe calls happen between fork and
// exec; everything the child needs is prepared before the fork.
pid_t spawn(const std::filesystem::path& exe, const std::vector<std::string>& argv,
            const std::vector<std::string>& env, int in, int out, int err) {
    // All allocation (the strings, argv, envp and the pipe) happens before fork, because only
    // async-signal-safe calls may run in the child between fork and exec.
    ignoreSigpipe();
    const std::string path = exe.string();
    auto argvC = cStrings(argv);
    auto envC = cStrings(env);
    Fd errRead, errWrite;
    // The child reports a failed dup2 or execve by writing errno into this pipe. A successful
    // execve closes the pipe through O_CLOEXEC, and the parent reads end-of-file.
    makePipe(errRead, errWrite);
    // Recorded before fork so the child can tell whether its parent is still this process.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // PR_SET_PDEATHSIG covers only a parent that dies after the call; this check catches one
        // that died between fork and prctl, after which the child has been reparented.
        if (::getppid() != parent) ::_exit(127);  // the test is already gone
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        // Ignored signals and the signal mask survive execve, so both are reset; without this, the
        // SIGPIPE ignore set above would reach every child.
        for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // in, out and err may be close-on-exec, but the copies dup2 makes on 0 to 2 have that flag
        // cleared, so they survive execve.
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            const int e = errno;
            (void)!::write(errWrite.get(), &e, sizeof e);
            ::_exit(127);
        }
#ifdef SYS_close_range
        // Descriptors the test process opened without O_CLOEXEC stay out of
        // the child; the error pipe is close-on-exec already.
        ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
        ::execve(path.c_str(), argvC.data(), envC.data());
        // Reached only when execve failed; the parent reads this errno and throws.
        const int e = errno;
        (void)!::write(errWrite.get(), &e, sizeof e);
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also from here, so a kill right after spawn reaches the group
    // The parent's write end must be closed, or the read below would never see end-of-file.
    errWrite.reset();
    int childErrno = 0;
    ssize_t n;
    // Blocks until the child execs (end-of-file, n == 0) or writes a full errno.
    do n = ::read(errRead.get(), &childErrno, sizeof childErrno);
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        int status;
        ::waitpid(pid, &status, 0);
        // The failed child is reaped before throwing, so it leaves no zombie.
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(childErrno));
    }
    return pid;
}

// Returns whether the child has been reaped and caches the result in s; with block false it only
// checks, with block true it waits.
bool reap(ProcessState& s, bool block) {
    if (s.reaped) return true;
    int status = 0;
    pid_t r;
    do r = ::waitpid(s.pid, &status, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == s.pid) {
        s.reaped = true;
        s.status = status;
    } else if (r < 0) {  // not our child any more: nothing left to wait for
        s.reaped = true;
        s.status = -1;
    }
    return s.reaped;
}

void stopState(ProcessState& s, Millis grace) {
    // A pid of 0 or less was never started. A stopped group was already killed and reaped, and its
    // pid may be reused by now, so it must not be signalled.
    if (s.pid <= 0 || s.stopped) return;
    if (!s.reaped) {
        ::kill(-s.pid, SIGTERM);
        // SIGTERM went to the whole group, addressed by the negative pid; the leader then has
        // `grace` to exit, checked every 10 ms.
        const auto deadline = Clock::now() + grace;
        while (!reap(s, false) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    }
    // Also whatever the leader left behind in its group.
    ::kill(-s.pid, SIGKILL);
    // After SIGKILL a blocking wait returns promptly; for a leader reaped already it returns at
    // once.
    reap(s, true);
    s.stopped = true;
}

// Non-blocking ends let the poll loop read or write whatever is ready without stalling on one
// pipe.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// --- free helpers -----------------------------------------------------------

bool waitFor(const std::function<bool()>& pred, Millis timeout, Millis interval) {
    // Polls pred until it holds or the deadline passes, then tries once more, so a condition met
    // during the last sleep still counts; a zero timeout makes exactly one call.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(interval);
    }
    return pred();
}

// E.g. {"a", "b"} with ", " gives "a, b"; an empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::filesystem::path findExecutable(std::string_view program) {
    const std::string name(program);
    if (name.empty()) return {};
    // A name containing a slash is checked as given and not searched on PATH.
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? std::filesystem::path(name) : std::filesystem::path();
    const char* path = std::getenv("PATH");
    // With PATH unset a fixed default list is searched; empty entries are skipped and do not stand
    // for the current folder.
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const auto candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        // is_regular_file keeps out folders, which access() alone would also report as executable.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// --- runCommand -------------------------------------------------------------

std::string CommandResult::describe() const {
    std::string s;
    // A timeout takes precedence, then a signal; the exit code is described only when neither
    // applies.
    if (timedOut) s = "timed out";
    else if (signal) s = "killed by signal " + std::to_string(signal);
    else s = "exit code " + std::to_string(exitCode);
    if (!err.empty()) s += "; stderr: " + err;
    return s;
}

CommandResult runCommand(const std::vector<std::string>& argv, const RunOptions& options) {
    if (argv.empty()) throw std::invalid_argument("runCommand: empty argv");
    const auto exe = findExecutable(argv[0]);
    if (exe.empty()) throw std::runtime_error("runCommand: " + argv[0] + " not found on PATH");

    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    // Without input the child reads /dev/null and sees end-of-file at once; otherwise the poll
    // loop feeds a pipe.
    if (options.input.empty()) inRead = openDevNull(O_RDONLY);
    else makePipe(inRead, inWrite);
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);

    ProcessState state;
    // The child's environment is the test process's own with options.env applied on top.
    state.pid = spawn(exe, argv, applyChanges(currentEnvironment(), options.env), inRead.get(), outWrite.get(),
                      errWrite.get());
    // The parent closes its copies of the child's ends, so the reads below see end-of-file once
    // the child, and anything it started, closes them.
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    for (const Fd* fd : {&inWrite, &outRead, &errRead})
        if (fd->get() >= 0) setNonBlocking(fd->get());

    CommandResult result;
    size_t written = 0;
    const auto deadline = Clock::now() + options.timeout;
    std::optional<Clock::time_point> exitedAt;
    constexpr auto kDrainGrace = 250ms;  // output still arriving after the exit

    // Each round polls the open pipes, moves data and checks for the exit. The loop ends when all
    // pipes are closed and the child is reaped, at the timeout, or 250 ms after the exit while
    // pipes are still open.
    for (;;) {
        std::vector<pollfd> fds;
        if (inWrite.get() >= 0) fds.push_back({inWrite.get(), POLLOUT, 0});
        if (outRead.get() >= 0) fds.push_back({outRead.get(), POLLIN, 0});
        if (errRead.get() >= 0) fds.push_back({errRead.get(), POLLIN, 0});
        if (fds.empty() && reap(state, false)) break;

        const auto now = Clock::now();
        if (now >= deadline) {
            result.timedOut = true;
            ::kill(-state.pid, SIGKILL);
            reap(state, true);
            break;
        }
        if (exitedAt && now - *exitedAt > kDrainGrace) break;  // a background child holds the pipes
        // The wait is capped at 20 ms, so the exit check runs often, and it never passes the
        // deadline, e.g. 7 ms before it poll waits 7 ms.
        const auto waitMs = std::clamp<long long>(
            std::chrono::duration_cast<Millis>(deadline - now).count(), 0, 20);
        ::poll(fds.data(), fds.size(), static_cast<int>(waitMs));

        for (const auto& p : fds) {
            if (!p.revents) continue;
            if (p.fd == inWrite.get()) {
                const ssize_t n = ::write(p.fd, options.input.data() + written, options.input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // The stdin pipe closes once all input is written, giving the child end-of-file,
                // or on a hard error such as EPIPE.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) inWrite.reset();
            } else {
                char buf[65536];
                const ssize_t n = ::read(p.fd, buf, sizeof buf);
                // Any readable descriptor other than stdin is out or err, and the descriptor picks
                // the buffer that gets the bytes.
                std::string& sink = p.fd == outRead.get() ? result.out : result.err;
                if (n > 0) sink.append(buf, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    (p.fd == outRead.get() ? outRead : errRead).reset();
            }
        }
        if (!exitedAt && reap(state, false)) exitedAt = Clock::now();
    }
    if (!state.reaped) reap(state, true);
    // A status of -1 marks a child that could not be waited for and leaves exitCode and signal at
    // their defaults.
    if (state.status >= 0 && WIFEXITED(state.status)) result.exitCode = WEXITSTATUS(state.status);
    if (state.status >= 0 && WIFSIGNALED(state.status)) result.signal = WTERMSIG(state.status);
    return result;
}

// --- ChildProcess -----------------------------------------------------------

ChildProcess startProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const std::filesystem::path& logFile,
                          const std::filesystem::path& stdinFile) {
    const auto exe = findExecutable(program.string());
    if (exe.empty()) throw std::runtime_error("cannot start " + program.string() + ": not found or not executable");
    // With a stdin file the child reads it from the start; otherwise it reads /dev/null.
    Fd in = stdinFile.empty() ? openDevNull(O_RDONLY) : Fd(::open(stdinFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) throw std::runtime_error("cannot open " + stdinFile.string());
    Fd out = logFile.empty() ? openDevNull(O_WRONLY)
                             : Fd(::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (out.get() < 0) throw std::runtime_error("cannot open log file " + logFile.string());
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto state = std::make_shared<ProcessState>();
    state->log = logFile;
    // Standard output and standard error both go to the one log, which output() reads back.
    state->pid = spawn(exe, argv, env, in.get(), out.get(), out.get());
    return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The handle being replaced stops its own child first, so assigning over a running process
        // ends that process.
        if (state_) stopState(*state_, 3s);
        state_ = std::move(other.state_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (state_) stopState(*state_, 3s);
}

pid_t ChildProcess::pid() const { return state_ ? state_->pid : -1; }

// running() also reaps, so the first check after the exit records the status.
bool ChildProcess::running() const { return state_ && !reap(*state_, false); }

bool ChildProcess::waitExit(Millis timeout) const {
    if (!state_) return true;
    return waitFor([&] { return reap(*state_, false); }, timeout, 10ms);
}

std::optional<int> ChildProcess::waitStatus() const {
    // nullopt while the child still runs; -1 when it could not be waited for.
    if (!state_ || !reap(*state_, false)) return std::nullopt;
    return state_->status;
}

std::optional<int> ChildProcess::exitCode() const {
    const auto st = waitStatus();
    // A child ended by a signal has no exit code.
    if (!st || *st < 0 || !WIFEXITED(*st)) return std::nullopt;
    return WEXITSTATUS(*st);
}

void ChildProcess::stop(Millis grace) const {
    if (state_) stopState(*state_, grace);
}

void ChildProcess::kill() const {
    // Skips stop()'s SIGTERM grace and sends SIGKILL straight to the whole group.
    if (!state_ || state_->stopped) return;
    ::kill(-state_->pid, SIGKILL);
    reap(*state_, true);
    state_->stopped = true;
}

void ChildProcess::signal(int sig) const {
    // Unlike stop() and kill(), this signals the leader only, not its group, and only while it is
    // not yet reaped, so a reused pid is never hit.
    if (state_ && !reap(*state_, false)) ::kill(state_->pid, sig);
}

std::filesystem::path ChildProcess::logFile() const { return state_ ? state_->log : std::filesystem::path(); }

std::string ChildProcess::output() const {
    // The log is reread whole on every call, so callers see everything written so far.
    if (!state_ || state_->log.empty()) return {};
    std::ifstream f(state_->log, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace sb::e2e
