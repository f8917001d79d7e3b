// Start-up of the real program with a large history, under Xvfb with openbox
// and a tray host: the time and CPU time from exec to the tray icon docked
// and visible, the resident memory once start-up has settled (window not
// shown), and the time from the show hotkey (Ctrl+P) to the window mapped
// and to its list painted (the first pause of 150 ms), and the CPU time the
// show costs until the program has been idle for 500 ms.
//
//     startup_bench [--runs N] [--clips N] [label=]PROGRAM ...
//     startup_bench --clips N --write-folder DIR   (only writes such a history
//                                                 into DIR, for measuring by hand)
//
// Several programs (e.g. a build before a change and one after it) are
// started in turn, run by run, on the same data folder, so that they see the
// same load; each gets one start first that is not counted (the page cache,
// option.ini written). Figures are medians over the runs.
//
// CPU times come from /proc (10 ms ticks); RSS is the program's own
// VmRSS plus that of any process it started.
#include "process_figures.h"
#include "store/clip_buffer.h"
#include "store/clip_record.h"
#include "store/file_io.h"
#include "store/index_paths.h"
#include "support/x11/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using bench::CpuMs;
using bench::LoadAverage;
using bench::Median;
using bench::Ms;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace store = sb::store;

// --- /proc ---------------------------------------------------------------

pid_t ParentOf(pid_t pid) {
    const auto f = bench::StatFields(pid);  // state, then the parent (field 4)
    return f.size() < 2 ? -1 : static_cast<pid_t>(std::stol(f[1]));
}

double RssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The program and every process below it.
double TreeRssMb(pid_t root, int* processes) {
    std::vector<pid_t> tree{root};
    bool grew = true;
    std::vector<pid_t> all;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) all.push_back(std::stoi(name));
    }
    while (grew) {
        grew = false;
        for (pid_t p : all)
            if (std::find(tree.begin(), tree.end(), p) == tree.end() &&
                std::find(tree.begin(), tree.end(), ParentOf(p)) != tree.end()) {
                tree.push_back(p);
                grew = true;
            }
    }
    double sum = 0;
    for (pid_t p : tree) sum += RssMb(p);
    *processes = static_cast<int>(tree.size());
    return sum;
}

// --- X ---------------------------------------------------------------------

struct X {
    Display* d = nullptr;
    Atom pid = 0, clients = 0;
    explicit X(const std::string& display) {
        d = XOpenDisplay(display.c_str());
        if (!d) throw std::runtime_error("cannot open display " + display);
        pid = XInternAtom(d, "_NET_WM_PID", False);
        clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    }
    ~X() { XCloseDisplay(d); }

    long PidOf(Window w) const {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        long result = -1;
        if (XGetWindowProperty(d, w, pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
            data && n == 1 && format == 32)
            result = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return result;
    }
    bool Viewable(Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    bool IsTrayHost(Window w) const {
        XClassHint hint{};
        if (!XGetClassHint(d, w, &hint)) return false;
        const bool host = hint.res_class && std::string(hint.res_class) == "trayer";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return host;
    }
    // A viewable window of `owner` inside the tray host's windows below `w`.
    bool DockedBelow(Window w, pid_t owner, bool inHost) const {
        Window root, parent, *children = nullptr;
        unsigned int n;
        if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
        bool found = false;
        for (unsigned int i = 0; i < n && !found; ++i) {
            const bool host = inHost || IsTrayHost(children[i]);
            found = (host && PidOf(children[i]) == owner && Viewable(children[i])) ||
                    DockedBelow(children[i], owner, host);
        }
        if (children) XFree(children);
        return found;
    }
    // The icon docks in the tray host's panel (which the window manager frames).
    bool IconDocked(pid_t owner) const { return DockedBelow(DefaultRootWindow(d), owner, false); }
    // A managed, viewable toplevel window of `owner` (the main window).
    bool WindowShown(pid_t owner) const {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, DefaultRootWindow(d), clients, 0, 4096, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success &&
            data) {
            const auto* w = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < n && !found; ++i) found = PidOf(w[i]) == owner && Viewable(w[i]);
        }
        if (data) XFree(data);
        return found;
    }
    void CtrlP() const {
        const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L), p = XKeysymToKeycode(d, XK_p);
        XTestFakeKeyEvent(d, ctrl, True, 0);
        XTestFakeKeyEvent(d, p, True, 0);
        XTestFakeKeyEvent(d, p, False, 0);
        XTestFakeKeyEvent(d, ctrl, False, 0);
        XFlush(d);
    }
};

// --- the data folder -------------------------------------------------------

void WriteHistory(const fs::path& dir, int clips) {
    static const char* const kWords[] = {"invoice", "meeting", "address", "recipe", "quote", "link",
                                         "notes",   "draft",   "summary", "order",  "ticket", "log"};
    std::string index, buffer;
    index.reserve(static_cast<std::size_t>(clips) * store::kClipRecordSize);
    unsigned seed = 12345;
    for (int i = 0; i < clips; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string text = std::string(kWords[(seed >> 16) % 12]) + " " + std::to_string((seed >> 8) % 100000) +
                           " of clip " + std::to_string(i);
        text.append((seed >> 4) % 200, 'x');
        store::ClipRecord r;
        r.Kind = store::ckText;
        r.ContentOffset = static_cast<std::int32_t>(buffer.size());
        buffer += store::MakeContentBlock(text);
        r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
        r.SizeText = std::to_string(text.size());
        r.Title = text.substr(0, 40);
        r.DateText = std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/2024  10:11:12";
        r.SourceWindow = "Editor - notes" + std::to_string(i % 50) + ".txt";
        r.CategoryIndex = store::ciUnfiledText;
        const store::RecordBytes bytes = r.Encode();
        index.append(bytes.data(), bytes.size());
    }
    if (!store::ReplaceFileAtomically(dir / store::kHistoryIndexFile, index) ||
        !store::ReplaceFileAtomically(dir / store::kBufferFile, buffer))
        throw std::runtime_error("cannot write the history");
}

// --- one start ---------------------------------------------------------------

struct Figures {
    double trayMs = 0, trayCpuMs = 0;        // exec to icon docked
    double settledCpuMs = 0, rssMb = 0;      // start-up settled, window hidden
    int processes = 0;
    double mapMs = 0, paintedMs = 0, showCpuMs = 0;  // Ctrl+P to mapped, to idle
};

// Waits until the program has used no CPU for `quiet`; returns the time of
// its last observed progress.
Clock::time_point WaitIdle(pid_t pid, Clock::duration quiet, Clock::duration limit) {
    const auto start = Clock::now();
    double last = CpuMs(pid);
    auto lastChange = start;
    while (Clock::now() - lastChange < quiet && Clock::now() - start < limit) {
        std::this_thread::sleep_for(2ms);
        const double now = CpuMs(pid);
        if (now != last) {
            last = now;
            lastChange = Clock::now();
        }
    }
    return lastChange;
}

Figures StartOnce(sb::e2e::XSession& x, const X& xl, const fs::path& program, const fs::path& data) {
    Figures f;
    const auto t0 = Clock::now();
    auto app = x.startProgram(program, {"--data-folder", data.string()});
    const pid_t pid = app.pid();
    while (!xl.IconDocked(pid)) {
        if (!app.running() || Clock::now() - t0 > 60s) throw std::runtime_error("no tray icon: " + app.output());
        std::this_thread::sleep_for(5ms);  // a look at the window tree is some 100 round trips
    }
    f.trayMs = Ms(Clock::now() - t0);
    f.trayCpuMs = CpuMs(pid);
    WaitIdle(pid, 500ms, 20s);
    f.settledCpuMs = CpuMs(pid);
    f.rssMb = TreeRssMb(pid, &f.processes);
    if (xl.WindowShown(pid)) throw std::runtime_error("the window is shown at start");

    const double cpu0 = CpuMs(pid);
    const auto s0 = Clock::now();
    xl.CtrlP();
    while (!xl.WindowShown(pid)) {
        if (!app.running() || Clock::now() - s0 > 30s) throw std::runtime_error("window not shown: " + app.output());
        std::this_thread::sleep_for(1ms);
    }
    f.mapMs = Ms(Clock::now() - s0);
    // Painted: the first pause of 150 ms after the show. The show CPU counts
    // on to a pause of 500 ms, so that it also holds what the shown window
    // does in idle time after its first paint (the filter box reads its texts).
    const auto idle = WaitIdle(pid, 150ms, 20s);
    f.paintedMs = std::max(f.mapMs, Ms(idle - s0));
    WaitIdle(pid, 500ms, 20s);
    f.showCpuMs = CpuMs(pid) - cpu0;
    app.stop();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, clips = 100000;
    fs::path writeFolder;
    std::vector<std::pair<std::string, fs::path>> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--write-folder" && i + 1 < argc) writeFolder = argv[++i];
        else if (a == "--clips" && i + 1 < argc) clips = std::atoi(argv[++i]);
        else if (const auto eq = a.find('='); eq != std::string::npos) programs.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        else programs.emplace_back(a, a);
    }
    if (!writeFolder.empty()) {
        fs::create_directories(writeFolder);
        WriteHistory(writeFolder, clips);
        return 0;
    }
    if (programs.empty()) programs.emplace_back("Scrapbinder", SB_BENCH_SCRAPBINDER);
    if (auto missing = sb::e2e::XSession::missingTools(); !missing.empty() || sb::e2e::findExecutable("trayer").empty()) {
        std::cerr << "needs Xvfb, openbox, xclip and trayer\n";
        return 2;
    }
    try {
        sb::e2e::XSession x;
        x.startTray();
        sb::e2e::TempDataFolder data;
        WriteHistory(data.path(), clips);
        const X xl(x.display());
        std::cout << "clips " << clips << ", runs " << runs << ", load at start " << LoadAverage() << "\n";
        for (const auto& [label, program] : programs) StartOnce(x, xl, program, data.path());  // not counted
        std::vector<std::vector<Figures>> all(programs.size());
        for (int r = 0; r < runs; ++r)
            for (std::size_t p = 0; p < programs.size(); ++p) all[p].push_back(StartOnce(x, xl, programs[p].second, data.path()));
        std::cout << "load at end " << LoadAverage() << "\n\n";
        std::printf("%-12s %9s %9s %9s %8s %9s %10s %9s  %s\n", "program", "tray ms", "tray cpu", "start cpu",
                    "RSS MB", "map ms", "painted ms", "show cpu", "processes");
        for (std::size_t p = 0; p < programs.size(); ++p) {
            auto med = [&](double Figures::*m) {
                std::vector<double> v;
                for (const Figures& f : all[p]) v.push_back(f.*m);
                return Median(v);
            };
            std::printf("%-12s %9.0f %9.0f %9.0f %8.1f %9.0f %10.0f %9.0f  %d\n", programs[p].first.c_str(),
                        med(&Figures::trayMs), med(&Figures::trayCpuMs), med(&Figures::settledCpuMs),
                        med(&Figures::rssMb), med(&Figures::mapMs), med(&Figures::paintedMs),
                        med(&Figures::showCpuMs), all[p].back().processes);
            std::printf("%-12s runs tray ms:", "");
            for (const Figures& f : all[p]) std::printf(" %.0f", f.trayMs);
            std::printf("; RSS MB:");
            for (const Figures& f : all[p]) std::printf(" %.1f", f.rssMb);
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
