// The real capture path of the real program under Xvfb with openbox:
//
//  1. 300 text copies by xclip, one every 20 ms (window hidden in the tray):
//     how many are kept, and the program's CPU time per clip. The bench
//     watches the owner changes itself (XFIXES, with the server's times), so
//     a lost copy is told apart: one that never took the clipboard, one that
//     held it only briefly (xclip started late), or one the program missed.
//  2. Owners that announce text and never answer (window shown): the round
//     trip of "Scrapbinder --list 1" (a second process asking the running
//     one over its command socket, which the window thread's event loop
//     serves) and of the same request sent straight to the socket, N calls
//     each (50 by default), against the same calls with no such owner.
//  3. Peak memory (VmHWM) around a 200 MB text copy (above the default size
//     limit: not stored) and a 48 MB one (stored), by xclip.
//  4. Soak: N captures (10,000 by default) with the window shown, by an
//     owner in this process, each waited for on disk: resident memory at
//     the start and the end.
//
//     capture_x11_bench [--soak N] [--skip-big] [--only-soak] [--only-hang [N]]
//                       [--only-rapid [RUNS]] [--perf FILE] [--program PATH]
//
// --program runs another build of the program (one from before a change).
// --only-rapid runs the rapid copies (1.) alone, RUNS times (each in a new X session);
// --perf records the program with "perf record -g" during each burst.
//
// CPU times come from /proc (10 ms ticks).
#include "process_figures.h"
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <poll.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using bench::CpuMs;
using bench::Ms;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace e2e = sb::e2e;

fs::path kProgram = SB_BENCH_SCRAPBINDER;
std::string perfFile;  // --perf

// A "VmRSS" or "VmHWM" line of /proc/<pid>/status in MB.
double StatusMb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

// Resets the peak so that the next VmHWM reads the peak from now on.
void ResetPeak(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

std::int64_t Count(const e2e::TempDataFolder& data) { return sb::store::CountRecords(data / "clip.inx"); }

struct Program {
    e2e::TempDataFolder data;
    e2e::ChildProcess app;
    Program(e2e::XSession& x, const std::string& optionIni = {}) {
        if (!optionIni.empty()) data.write("option.ini", optionIni);
        app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
        if (!e2e::waitFor([&] { return !app.running() || fs::exists(data / "clip.inx"); }, 60s) || !app.running())
            throw std::runtime_error("the program did not start:\n" + app.output());
        std::this_thread::sleep_for(1s);  // start-up settles
    }
};

// The program's command socket, served by its main thread's event loop: a
// round trip there shows how soon the window thread gets to its events.
fs::path CommandSocket(e2e::XSession& x) {
    for (const auto& entry : fs::directory_iterator(x.tempDir() / "runtime"))
        if (entry.path().filename().string().rfind("scrapbinder-", 0) == 0 && entry.path().extension() == ".socket")
            return entry.path();
    throw std::runtime_error("the program has no command socket");
}

// One "--list 1" request sent straight to the socket; -1 when no full answer
// within 20 s.
double SocketRoundTrip(const fs::path& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    const auto start = Clock::now();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const std::string request = "SB1 list 1 0 0\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return -1;
    }
    std::string reply;
    char piece[4096];
    pollfd pfd{fd, POLLIN, 0};
    while (Clock::now() - start < 20s && ::poll(&pfd, 1, 20000) > 0) {
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n <= 0) break;  // the program closes the connection after its reply
        reply.append(piece, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply.empty() ? -1 : Ms(Clock::now() - start);
}

// Owns the clipboard from this process with one text after another, fast.
class FastOwner {
public:
    explicit FastOwner(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        w_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = Intern("CLIPBOARD");
        targets_ = Intern("TARGETS");
        utf8_ = Intern("UTF8_STRING");
        thread_ = std::thread([this] { Serve(); });
    }
    ~FastOwner() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }
    void Set(const std::string& text) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ = text;
        }
        xcb_set_selection_owner(c_, w_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

private:
    xcb_atom_t Intern(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }
    void Serve() {
        while (!stop_) {
            xcb_generic_event_t* ev = xcb_poll_for_event(c_);
            if (!ev) {
                std::this_thread::sleep_for(200us);
                continue;
            }
            if ((ev->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
                xcb_selection_notify_event_t a{};
                a.response_type = XCB_SELECTION_NOTIFY;
                a.time = req->time;
                a.requestor = req->requestor;
                a.selection = req->selection;
                a.target = req->target;
                a.property = req->property;
                if (req->target == targets_) {
                    const xcb_atom_t list[] = {targets_, utf8_};
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_ATOM, 32,
                                        2, list);
                } else if (req->target == utf8_) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req->requestor, req->property, utf8_, 8,
                                        static_cast<std::uint32_t>(text_.size()), text_.data());
                } else {
                    a.property = XCB_NONE;
                }
                xcb_send_event(c_, 0, req->requestor, 0, reinterpret_cast<const char*>(&a));
                xcb_flush(c_);
            }
            std::free(ev);
        }
    }
    xcb_connection_t* c_;
    xcb_window_t w_;
    xcb_atom_t clipboard_, targets_, utf8_;
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

unsigned long MainWindow(e2e::XSession& x) {
    unsigned long w = 0;
    e2e::waitFor(
        [&] {
            const auto found = x.windowsTitled("Scrapbinder");
            if (!found.empty()) w = found.front();
            return w != 0;
        },
        20s);
    return w;
}

// Every change of the CLIPBOARD owner, as the server announces it to any
// client that asks (XFIXES), with the server's time of the change.
class OwnerChanges {
public:
    struct Change {
        xcb_window_t owner;
        xcb_timestamp_t at;  // server milliseconds
    };
    explicit OwnerChanges(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_xfixes_id);
        if (!ext || !ext->present) throw std::runtime_error("no XFIXES");
        event_ = ext->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        w_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 9, "CLIPBOARD"), nullptr);
        xcb_xfixes_select_selection_input(c_, w_, r->atom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        std::free(r);
        xcb_flush(c_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OwnerChanges() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }
    std::vector<Change> All() {
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_.size();
    }

private:
    void Serve() {
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (!stop_) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                if ((ev->response_type & 0x7f) == event_) {
                    const auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(ev);
                    std::lock_guard<std::mutex> lock(mutex_);
                    changes_.push_back({n->owner, n->selection_timestamp});
                }
                std::free(ev);
            }
            ::poll(&fd, 1, 50);
        }
    }
    xcb_connection_t* c_;
    xcb_window_t w_;
    std::uint8_t event_ = 0;
    std::mutex mutex_;
    std::vector<Change> changes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The copy numbers of the burst's texts among the stored clips.
std::vector<bool> KeptCopies(const e2e::TempDataFolder& data, int n) {
    std::vector<bool> kept(static_cast<std::size_t>(n), false);
    const auto records = sb::store::ReadAllRecords(data / "clip.inx").value_or(std::vector<sb::store::ClipRecord>{});
    const std::string buffer = data.read("clipsave.buf");
    for (const auto& r : records) {
        if (r.ContentOffset < 0 || static_cast<std::size_t>(r.ContentOffset) >= buffer.size()) continue;
        int number = -1;
        if (std::sscanf(buffer.c_str() + r.ContentOffset, "Rapid copy number %d ", &number) == 1 && number >= 0 &&
            number < n) {
            if (kept[static_cast<std::size_t>(number)]) std::printf("  copy %d stored twice\n", number);
            kept[static_cast<std::size_t>(number)] = true;
        } else {
            std::printf("  a clip that is no copy of the burst: \"%.40s\"\n", buffer.c_str() + r.ContentOffset);
        }
    }
    return kept;
}

std::string Quantiles(std::vector<double> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "min %.0f, median %.0f, max %.0f", v.front(), v[v.size() / 2], v.back());
    return text;
}

// xclip takes the clipboard as soon as its input ends. Started a few copies
// ahead with a pipe for input, each is set off at its time by closing the
// pipe: the copies come 20 ms apart however slowly a process starts on a
// loaded machine (starting xclip and waiting for its take, as xclipSet does,
// takes 30-70 ms here). It assumes that each xclip takes the clipboard
// before the next one is set off 20 ms later; one that did not shows as a
// copy that held it for 0 ms.
class XclipInWaiting {
public:
    XclipInWaiting(e2e::XSession& x, const std::string& text, int number) {
        const fs::path fifo = x.tempDir() / ("burst-" + std::to_string(number) + ".fifo");
        if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        // Open for both: the open does not wait for a reader, and xclip's
        // stdin (opened next) finds a writer.
        fd_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + fifo.string());
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot write " + fifo.string());
        xclip_ = e2e::startProcess("xclip", {"-selection", "clipboard", "-t", "text/plain", "-i", "-quiet"},
                                   x.environment(), x.tempDir() / ("burst-" + std::to_string(number) + ".log"), fifo);
    }
    void Go() {
        ::close(fd_);
        fd_ = -1;
    }
    ~XclipInWaiting() {
        if (fd_ >= 0) ::close(fd_);
    }
    XclipInWaiting(const XclipInWaiting&) = delete;
    XclipInWaiting& operator=(const XclipInWaiting&) = delete;

private:
    int fd_ = -1;
    e2e::ChildProcess xclip_;
};

void RapidCopies(e2e::XSession& x) {
    x.startTray();
    Program p(x);
    const int n = 300;
    const pid_t pid = p.app.pid();
    OwnerChanges changes(x.display());
    e2e::ChildProcess perf;
    if (!perfFile.empty()) {
        perf = x.startProgram("perf", {"record", "-g", "-o", perfFile, "-p", std::to_string(pid)});
        std::this_thread::sleep_for(1s);
    }
    auto text = [](int i) { return "Rapid copy number " + std::to_string(i) + " of the burst\nsecond line"; };
    // A third of the copies wait before the burst; a thread starts the rest
    // while it runs, never more than `ahead` before the one set off last
    // (the X server takes some 250 clients in all: an xclip beyond that
    // never takes the clipboard).
    std::vector<std::unique_ptr<XclipInWaiting>> copies(static_cast<std::size_t>(n));
    std::mutex copiesMutex;
    std::atomic<int> ready{0};
    auto prepare = [&](int i) {
        auto copy = std::make_unique<XclipInWaiting>(x, text(i), i);
        std::lock_guard<std::mutex> lock(copiesMutex);
        copies[static_cast<std::size_t>(i)] = std::move(copy);
        ready = i + 1;
    };
    const int ahead = 30;
    std::atomic<int> setOff{0};
    for (int i = 0; i < ahead; ++i) prepare(i);
    std::this_thread::sleep_for(1s);  // they are up and waiting
    // The starter lives until the end: a child started with a parent-death
    // signal gets it when the thread that started it ends.
    std::atomic<bool> measured{false};
    std::thread starter([&] {
        for (int i = ahead; i < n; ++i) {
            while (i - setOff >= ahead) std::this_thread::sleep_for(1ms);
            prepare(i);
        }
        while (!measured) std::this_thread::sleep_for(10ms);
    });
    const double cpu0 = CpuMs(pid);
    const auto start = Clock::now();
    std::vector<double> late;  // how far behind its time each copy was set off
    for (int i = 0; i < n; ++i) {
        const auto due = start + i * 20ms;
        std::this_thread::sleep_until(due);
        while (ready <= i) std::this_thread::sleep_for(1ms);
        late.push_back(Ms(Clock::now() - due));
        std::lock_guard<std::mutex> lock(copiesMutex);
        copies[static_cast<std::size_t>(i)]->Go();
        setOff = i + 1;
    }
    const double spacing = Ms(Clock::now() - start) / n;
    e2e::waitFor([&] { return Count(p.data) >= n; }, 30s);
    std::this_thread::sleep_for(1s);
    const double cpu = CpuMs(pid) - cpu0;
    measured = true;
    starter.join();
    if (perf) perf.signal(SIGINT), perf.waitExit(30s);
    const std::int64_t stored = Count(p.data);
    const std::vector<bool> kept = KeptCopies(p.data, n);
    const auto keptCount = std::count(kept.begin(), kept.end(), true);
    std::printf("rapid copies: %lld of %d kept (%lld clips stored), %.1f ms apart on average; program CPU %.0f ms, "
                "%.2f ms per clip\n",
                static_cast<long long>(keptCount), n, static_cast<long long>(stored), spacing, cpu,
                cpu / static_cast<double>(std::max<std::int64_t>(stored, 1)));
    // Each xclip took the clipboard once, in turn: the n-th change is the
    // n-th copy, and it held the clipboard until the next change.
    std::vector<OwnerChanges::Change> seen;
    for (const auto& c : changes.All())
        if (c.owner != XCB_NONE) seen.push_back(c);
    std::printf("  owner changes seen by the bench: %zu (of %d copies); copies set off late by: %s ms\n", seen.size(),
                n, Quantiles(late).c_str());
    std::printf("  kept by thirds of the burst:");
    for (int third = 0; third < 3; ++third)
        std::printf(" %lld", static_cast<long long>(std::count(kept.begin() + third * n / 3,
                                                                kept.begin() + (third + 1) * n / 3, true)));
    std::printf("\n");
    if (static_cast<int>(seen.size()) != n) return;
    std::vector<double> heldKept, heldLost;
    int brief = 0, briefLost = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const double held = static_cast<double>(seen[i + 1].at - seen[i].at);
        (kept[i] ? heldKept : heldLost).push_back(held);
        if (held < 20) {
            ++brief;
            if (!kept[i]) ++briefLost;
        }
    }
    std::printf("  held the clipboard (server ms): kept copies %s; lost copies (%zu) %s\n", Quantiles(heldKept).c_str(),
                heldLost.size(), Quantiles(heldLost).c_str());
    std::printf("  copies that held it under 20 ms: %d, of them lost: %d\n", brief, briefLost);
}

// The window thread's answers over the command socket, with no copy going on
// and while owners that announce text and never answer hold the clipboard:
// a new such owner comes every second (the program gives up on one after
// its answer timeout, 2 s), so every call falls inside a hang.
void HungOwner(e2e::XSession& x, const fs::path& awkwardOwner, int calls) {
    Program p(x);
    if (!MainWindow(x)) throw std::runtime_error("no main window");
    const fs::path socket = CommandSocket(x);
    const std::vector<std::string> listCommand = {kProgram.string(), "--data-folder", p.data.path().string(),
                                                  "--list", "1"};
    e2e::RunOptions runOptions;
    runOptions.timeout = 20s;
    std::vector<e2e::ChildProcess> owners;
    Clock::time_point lastOwner{};
    auto series = [&](const char* what, bool hang) {
        std::vector<double> line, direct;
        int failed = 0;
        for (int i = 0; i < calls; ++i) {
            if (hang && Clock::now() - lastOwner > 1s) {
                owners.push_back(x.startProgram(awkwardOwner, {"hang", "never delivered " + std::to_string(i)}));
                if (!e2e::waitFor([&] { return owners.back().output().find("owned") != std::string::npos; }, 10s))
                    throw std::runtime_error("the hung owner did not take the clipboard");
                lastOwner = Clock::now();
            }
            auto start = Clock::now();
            const e2e::CommandResult r = x.run(listCommand, runOptions);
            if (r.ok()) line.push_back(Ms(Clock::now() - start));
            else ++failed;
            const double d = SocketRoundTrip(socket);
            if (d >= 0) direct.push_back(d);
            else ++failed;
            std::this_thread::sleep_for(20ms);
        }
        auto report = [&](const char* how, std::vector<double>& t) {
            std::sort(t.begin(), t.end());
            if (t.empty()) return std::printf("%s (%s): no answers\n", how, what), void();
            std::printf("%s (%s): %zu calls, median %.1f ms, max %.1f ms\n", how, what, t.size(), t[t.size() / 2],
                        t.back());
        };
        report("Scrapbinder --list 1", line);
        report("socket round trip  ", direct);
        if (failed) std::printf("  %d calls got no answer\n", failed);
    };
    series("no copy going on", false);
    series("an owner that never answers", true);
    std::printf("hung owners started: %zu; clips after them: %lld (0 expected)\n", owners.size(),
                static_cast<long long>(Count(p.data)));
}

void BigCopies(e2e::XSession& x) {
    x.startTray();
    Program p(x);
    const pid_t pid = p.app.pid();
    for (const std::size_t mb : {200u, 48u}) {
        std::string big;
        big.reserve(mb << 20);
        while (big.size() < (mb << 20)) big += "a big copy of many megabytes of text, line after line....\n";
        const std::int64_t before = Count(p.data);
        const double rss0 = StatusMb(pid, "VmRSS:");
        ResetPeak(pid);
        const auto start = Clock::now();
        x.xclipSet("text/plain", big);
        big.clear();
        big.shrink_to_fit();
        const bool stored = e2e::waitFor([&] { return Count(p.data) > before; }, mb > 64 ? 20s : 120s);
        const double took = Ms(Clock::now() - start);
        std::this_thread::sleep_for(1s);
        std::printf("%zu MB copy: %s after %.0f ms; RSS before %.0f MB, peak %.0f MB (+%.0f MB), after %.0f MB\n", mb,
                    stored ? "stored" : "not stored", took, rss0, StatusMb(pid, "VmHWM:"),
                    StatusMb(pid, "VmHWM:") - rss0, StatusMb(pid, "VmRSS:"));
    }
}

void Soak(e2e::XSession& x, int n) {
    Program p(x);
    const pid_t pid = p.app.pid();
    if (!MainWindow(x)) throw std::runtime_error("no main window");
    // Copies made while the program's own window is in front are its own.
    e2e::TestWindow editor(x, "Notes editor");
    e2e::waitFor([&] { return !x.windowsTitled("Notes editor").empty(); }, 10s);
    x.activateWindow(editor.id());
    e2e::waitFor([&] { return x.activeWindow().value_or(0) == editor.id(); }, 10s);
    FastOwner owner(x.display());
    const auto start = Clock::now();
    double rssStart = 0;
    for (int i = 0; i < n; ++i) {
        const std::int64_t before = Count(p.data);
        owner.Set("Soak clip " + std::to_string(i) + "\nwith a second line and some words to file and title");
        if (!e2e::waitFor([&] { return Count(p.data) > before; }, 10s, 1ms)) {
            std::printf("soak: clip %d not stored\n", i);
            break;
        }
        if (i == 99) rssStart = StatusMb(pid, "VmRSS:");
    }
    const double seconds = Ms(Clock::now() - start) / 1000;
    std::printf("soak: %lld clips in %.0f s (%.1f ms each), window shown; RSS after 100 clips %.0f MB, after %d clips "
                "%.0f MB\n",
                static_cast<long long>(Count(p.data)), seconds, seconds * 1000 / n, rssStart, n,
                StatusMb(pid, "VmRSS:"));
}

}  // namespace

int main(int argc, char** argv) {
    int soak = 10000;
    bool big = true;
    bool onlySoak = false;
    bool onlyHang = false;
    int hangCalls = 50;
    int rapidRuns = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--soak") == 0 && i + 1 < argc) soak = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--skip-big") == 0) big = false;
        if (std::strcmp(argv[i], "--only-soak") == 0) onlySoak = true;
        if (std::strcmp(argv[i], "--only-hang") == 0) {
            onlyHang = true;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) hangCalls = std::atoi(argv[++i]);
        }
        if (std::strcmp(argv[i], "--only-rapid") == 0) {
            rapidRuns = 1;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) rapidRuns = std::atoi(argv[++i]);
        }
        if (std::strcmp(argv[i], "--perf") == 0 && i + 1 < argc) perfFile = argv[++i];
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) kProgram = argv[++i];
    }
    try {
        if (rapidRuns > 0) {
            for (int run = 0; run < rapidRuns; ++run) {
                e2e::XSession x;
                RapidCopies(x);
            }
            return 0;
        }
        if (onlyHang) {
            e2e::XSession x;
            HungOwner(x, SB_BENCH_AWKWARD_OWNER, hangCalls);
            return 0;
        }
        if (!onlySoak) {
            { e2e::XSession x; RapidCopies(x); }
            { e2e::XSession x; HungOwner(x, SB_BENCH_AWKWARD_OWNER, hangCalls); }
            if (big) { e2e::XSession x; BigCopies(x); }
        }
        if (soak > 0) { e2e::XSession x; Soak(x, soak); }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_x11_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
