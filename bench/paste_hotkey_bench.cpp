// An item hotkey pasting into another program, on the real program under
// Xvfb with openbox: the time from the hotkey's press to the clip's text in
// the focused field of the project's form program (tests/e2e/
// paste_form_main.cpp), and the CPU time the program spends on one paste.
//
//     paste_hotkey_bench [--presses N] [PROGRAM]
//
// The whole combination (Ctrl+Alt+K down, K up, Ctrl and Alt up) is sent
// through XTest in one go, so no wait for the user's modifiers is in the
// figure. The form stamps each change of its first field with the
// monotonic clock (the one steady_clock reads here), so the figure ends
// when the text is in the field, not when a file about it is seen. Between
// presses the field is emptied and the program left idle.
//
// CPU times come from /proc (10 ms ticks), summed over the presses.
#include "e2e/paste_form_clips.h"
#include "process_figures.h"
#include "support/x11/x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using bench::CpuMs;
using bench::LoadAverage;
using bench::Median;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The form's stamp lines: monotonic nanoseconds and the first field's text.
struct Stamp {
    long long ns = 0;
    std::string text;
};
std::vector<Stamp> ReadStamps(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Stamp> out;
    std::string line;
    while (std::getline(in, line)) {
        const auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        out.push_back({std::atoll(line.substr(0, blank).c_str()), line.substr(blank + 1)});
    }
    return out;
}

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Keys {
public:
    explicit Keys(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
        if (!d_) throw std::runtime_error("cannot open display " + display);
    }
    ~Keys() { XCloseDisplay(d_); }
    // Presses the keys in order and releases them in reverse, all at once.
    void Chord(std::initializer_list<KeySym> syms) const {
        std::vector<KeyCode> codes;
        for (KeySym s : syms) codes.push_back(XKeysymToKeycode(d_, s));
        for (KeyCode c : codes) XTestFakeKeyEvent(d_, c, True, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(d_, *it, False, 0);
        XFlush(d_);
    }

private:
    Display* d_;
};

}  // namespace

int main(int argc, char** argv) {
    int presses = 25;
    fs::path program = SB_BENCH_SCRAPBINDER;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--presses" && i + 1 < argc)
            presses = std::atoi(argv[++i]);
        else
            program = a;
    }
    if (auto missing = sb::e2e::XSession::missingTools(); !missing.empty()) {
        std::cerr << "needs Xvfb, openbox and xclip\n";
        return 2;
    }
    try {
        using sb::e2e::waitFor;
        sb::e2e::XSession x;  // no tray: the main window shows itself
        sb::e2e::TempDataFolder data;
        if (!sb::e2e::WritePasteFormClips(data.path())) throw std::runtime_error("cannot write the clips");
        const fs::path fieldsFile = data / "form.txt", stampFile = data / "stamps.txt";
        auto form = x.startProgram(SB_BENCH_PASTE_FORM, {fieldsFile.string(), "Bench Form", stampFile.string()});
        if (!waitFor([&] { return !x.windowsTitled("Bench Form").empty(); }, 15s))
            throw std::runtime_error("no form window: " + form.output());
        const unsigned long formWindow = x.windowsTitled("Bench Form").front();

        auto app = x.startProgram(program, {"--data-folder", data.path().string()});
        if (!waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s) ||
            !app.running())
            throw std::runtime_error("no main window: " + app.output());
        const pid_t pid = app.pid();
        // The user goes back to the form and works there. (Asked again until
        // it holds: the main window may map and take the focus after the
        // first ask.)
        auto formInFront = [&] {
            if (!waitFor(
                    [&] {
                        if (x.activeWindow().value_or(0) == formWindow) return true;
                        x.activateWindow(formWindow);
                        return false;
                    },
                    10s, 200ms))
                throw std::runtime_error("the form does not take the focus");
        };
        formInFront();
        std::this_thread::sleep_for(1s);

        const Keys keys(x.display());
        // Empties the field, leaves the program idle, presses the hotkey and
        // waits for the clip's text; the time of the press and the arrival,
        // or nothing when no text came.
        auto pressOnce = [&](Clock::duration wait) -> std::optional<std::pair<long long, Stamp>> {
            formInFront();
            keys.Chord({XK_Control_L, XK_a});
            keys.Chord({XK_Delete});
            if (!waitFor(
                    [&] {
                        const auto s = ReadStamps(stampFile);
                        return s.empty() || s.back().text.empty();
                    },
                    5s))
                throw std::runtime_error("the field was not emptied");
            std::this_thread::sleep_for(300ms);  // idle again
            const std::size_t seen = ReadStamps(stampFile).size();
            const long long pressed = NowNs();
            keys.Chord({XK_Control_L, XK_Alt_L, XK_k});
            Stamp arrived;
            const bool ok = waitFor(
                [&] {
                    const auto s = ReadStamps(stampFile);
                    for (std::size_t k = seen; k < s.size(); ++k)
                        if (s[k].text == "B") {
                            arrived = s[k];
                            return true;
                        }
                    return false;
                },
                std::chrono::duration_cast<std::chrono::milliseconds>(wait), 1ms);
            std::this_thread::sleep_for(300ms);  // the program's work after the paste counts too
            if (!ok) return std::nullopt;
            return std::make_pair(pressed, arrived);
        };
        // Until one press has pasted (the program may still be settling),
        // then one more; neither is counted.
        int warm = 0;
        for (int tries = 0; warm < 2; ++tries) {
            if (tries == 10) {
                std::ifstream fields(fieldsFile);
                const std::string text((std::istreambuf_iterator<char>(fields)), {});
                throw std::runtime_error("no press pastes; active window " +
                                         std::to_string(x.activeWindow().value_or(0)) + ", form " +
                                         std::to_string(formWindow) + ", fields \"" + text + "\"; " + app.output());
            }
            if (pressOnce(2s)) ++warm;
        }
        std::cout << "presses " << presses << ", load at start " << LoadAverage() << "\n";
        std::vector<double> ms, cpu;
        int lost = 0;
        for (int i = 0; i < presses; ++i) {
            const double cpu0 = CpuMs(pid);
            const auto r = pressOnce(3s);
            cpu.push_back(CpuMs(pid) - cpu0);
            if (!r) {
                ++lost;
                continue;
            }
            ms.push_back(static_cast<double>(r->second.ns - r->first) / 1e6);
        }
        if (ms.empty()) throw std::runtime_error("no press pasted");
        std::cout << "load at end " << LoadAverage() << "\n";
        double cpuSum = 0;
        for (double c : cpu) cpuSum += c;
        std::printf("item hotkey press to text in the field: median %.1f ms, max %.1f ms, min %.1f ms (%zu presses)\n",
                    Median(ms), *std::max_element(ms.begin(), ms.end()), *std::min_element(ms.begin(), ms.end()),
                    ms.size());
        std::printf("Scrapbinder CPU per press (emptying the field, the press, 300 ms after): %.1f ms on average\n",
                    cpuSum / static_cast<double>(cpu.size()));
        std::printf("presses whose text never came (3 s): %d\n", lost);
        std::printf("each press, ms:");
        for (double m : ms) std::printf(" %.1f", m);
        std::printf("\n");
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
