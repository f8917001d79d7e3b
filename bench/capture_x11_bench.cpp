// The real capture path of the real program under Xvfb with openbox:
//
//  1. 300 text copies by xclip, one every 20 ms (window hidden in the tray):
//     how many are kept, and the program's CPU time per clip.
//  2. An owner that announces text and never answers (window shown): how
//     long the window takes to answer a _NET_WM_PING meanwhile (the window's
//     thread answers it), against the same pings with no such owner.
//  3. Peak memory (VmHWM) around a 200 MB text copy (above the default size
//     limit: not stored) and a 48 MB one (stored), by xclip.
//  4. Soak: N captures (10,000 by default) with the window shown, by an
//     owner in this process, each waited for on disk: resident memory at
//     the start and the end.
//
//     capture_x11_bench [--soak N] [--skip-big] [--only-soak] [--program PATH]
//
// --program runs another build of the program (one from before a change).
//
// CPU times come from /proc (10 ms ticks).
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace e2e = sb::e2e;

fs::path kProgram = SB_BENCH_SCRAPBINDER;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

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

// Times a _NET_WM_PING round trip to `window`; -1 when no answer within 20 s.
struct Pinger {
    Display* d;
    Atom protocols, ping;
    explicit Pinger(const std::string& display) {
        d = XOpenDisplay(display.c_str());
        if (!d) throw std::runtime_error("cannot open " + display);
        protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        ping = XInternAtom(d, "_NET_WM_PING", False);
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    }
    ~Pinger() { XCloseDisplay(d); }
    double Ping(Window w, long stamp) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = static_cast<long>(w);
        const auto start = Clock::now();
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
        while (Clock::now() - start < 20s) {
            while (XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if (r.type == ClientMessage && r.xclient.data.l[0] == static_cast<long>(ping) &&
                    r.xclient.data.l[1] == stamp)
                    return Ms(Clock::now() - start);
            }
            std::this_thread::sleep_for(1ms);
        }
        return -1;
    }
};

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

void RapidCopies(e2e::XSession& x) {
    x.startTray();
    Program p(x);
    const int n = 300;
    const pid_t pid = p.app.pid();
    const double cpu0 = CpuMs(pid);
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        std::this_thread::sleep_until(start + i * 20ms);
        x.xclipSet("text/plain", "Rapid copy number " + std::to_string(i) + " of the burst\nsecond line");
    }
    const double spacing = Ms(Clock::now() - start) / n;
    e2e::waitFor([&] { return Count(p.data) >= n; }, 30s);
    std::this_thread::sleep_for(1s);
    const double cpu = CpuMs(pid) - cpu0;
    const std::int64_t kept = Count(p.data);
    std::printf("rapid copies: %lld of %d kept, %.1f ms apart on average; program CPU %.0f ms, %.2f ms per clip\n",
                static_cast<long long>(kept), n, spacing, cpu, cpu / static_cast<double>(std::max<std::int64_t>(kept, 1)));
}

void HungOwner(e2e::XSession& x, const fs::path& awkwardOwner) {
    Program p(x);
    const unsigned long w = MainWindow(x);
    if (!w) throw std::runtime_error("no main window");
    Pinger pinger(x.display());
    auto series = [&](const char* what, Clock::duration length) {
        std::vector<double> times;
        const auto end = Clock::now() + length;
        long stamp = 1;
        while (Clock::now() < end) {
            times.push_back(pinger.Ping(w, stamp++));
            std::this_thread::sleep_for(50ms);
        }
        std::sort(times.begin(), times.end());
        std::printf("window answers (%s): %zu pings, median %.1f ms, max %.1f ms\n", what, times.size(),
                    times[times.size() / 2], times.back());
    };
    series("no copy going on", 2s);
    auto owner = x.startProgram(awkwardOwner, {"hang", "never delivered"});
    e2e::waitFor([&] { return owner.output().find("owned") != std::string::npos; }, 10s);
    series("an owner that never answers", 3s);
    std::printf("clips after the hung owner: %lld (0 expected)\n", static_cast<long long>(Count(p.data)));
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--soak") == 0 && i + 1 < argc) soak = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--skip-big") == 0) big = false;
        if (std::strcmp(argv[i], "--only-soak") == 0) onlySoak = true;
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) kProgram = argv[++i];
    }
    try {
        if (!onlySoak) {
            { e2e::XSession x; RapidCopies(x); }
            { e2e::XSession x; HungOwner(x, SB_BENCH_AWKWARD_OWNER); }
            if (big) { e2e::XSession x; BigCopies(x); }
        }
        if (soak > 0) { e2e::XSession x; Soak(x, soak); }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_x11_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
