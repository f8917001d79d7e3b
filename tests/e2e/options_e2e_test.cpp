// The real program under Xvfb with openbox and a tray host: the tray icon
// shows and hides the window, the global hotkeys work (also with Num Lock
// on), a hotkey changed in the Option dialog works after OK while the old
// one no longer does, and the window comes back at its saved place.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;

using Geometry = WindowGeometry;

// The tray host's window, once an icon is docked in it (trayer asks only
// for the width its icons need).
std::optional<Geometry> DockedIcon(const XSession& x) {
    const auto r = x.run({"xdotool", "search", "--class", "trayer"});
    if (!r.ok()) return std::nullopt;
    unsigned long id = 0;
    std::size_t at = 0;
    while (std::sscanf(r.out.c_str() + at, "%lu", &id) == 1) {
        if (auto g = x.windowGeometry(id); g && g->width >= 16 && g->height >= 16) return g;
        at = r.out.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return std::nullopt;
}

bool Shown(const XSession& x) { return !x.windowsTitled("Scrapbinder").empty(); }

std::int64_t Clips(const TempDataFolder& data) { return store::CountRecords(data / "clip.inx"); }

// Copies in another program and says whether a clip was stored.
bool CopyIsStored(XSession& x, const TempDataFolder& data, const std::string& text) {
    const std::int64_t before = Clips(data);
    x.xclipSet("text/plain", text);
    return waitFor([&] { return Clips(data) > before; }, 3s);
}

TEST(OptionsE2eTest, TrayHotkeysOptionDialogAndWindowPlace) {
    std::vector<std::string> missing = XSession::missingTools();
    for (const char* tool : {"xdotool", "trayer"})
        if (findExecutable(tool).empty()) missing.push_back(tool);
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");

    XSession x;
    x.startTray();
    TempDataFolder data;
    data.write("option.ini", "[Option]\r\nSaveWinState=1\r\n");
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});

    // The icon docks in the tray; the window stays hidden.
    std::optional<Geometry> icon;
    ASSERT_TRUE(waitFor([&] { return !app.running() || (icon = DockedIcon(x)).has_value(); }, 30s)) << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(data / "clip.inx"); }, 10s));
    EXPECT_FALSE(Shown(x));
    const std::string cx = std::to_string(icon->x + icon->width / 2);
    const std::string cy = std::to_string(icon->y + icon->height / 2);
    // Apart by more than a double click's time: the second press of a double
    // click is not a press of its own.
    auto clickIcon = [&] {
        std::this_thread::sleep_for(700ms);
        x.run({"xdotool", "mousemove", cx, cy, "click", "1"});
    };

    // Left clicks show and hide the window.
    clickIcon();
    ASSERT_TRUE(waitFor([&] { return Shown(x); }, 10s)) << app.output();
    const unsigned long window = x.windowsTitled("Scrapbinder").front();
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == window; }, 10s));
    clickIcon();
    ASSERT_TRUE(waitFor([&] { return !Shown(x); }, 10s)) << app.output();

    // Copies are made in another program's window.
    TestWindow notes(x, "Scratch notes");
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Scratch notes").empty(); }, 10s));
    auto toNotes = [&] {
        x.activateWindow(notes.id());
        return waitFor([&] { return x.activeWindow().value_or(0) == notes.id(); }, 10s);
    };
    ASSERT_TRUE(toNotes());

    // Ctrl+Q switches capture off and on, also with Num Lock on.
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "Num Lock on" : "Num Lock off");
        if (numLock) x.run({"xdotool", "key", "Num_Lock"});
        x.run({"xdotool", "key", "ctrl+q"});
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(CopyIsStored(x, data, std::string("while off ") + (numLock ? "1" : "0")));
        x.run({"xdotool", "key", "ctrl+q"});
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(CopyIsStored(x, data, std::string("while on ") + (numLock ? "1" : "0"))) << app.output();
    }
    x.run({"xdotool", "key", "Num_Lock"});

    // Tools > Option: capture on/off becomes Ctrl+Alt+W.
    x.run({"xdotool", "key", "ctrl+p"});
    ASSERT_TRUE(waitFor([&] { return Shown(x) && x.activeWindow().value_or(0) == window; }, 10s)) << app.output();
    x.run({"xdotool", "key", "ctrl+i"});
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Option").empty(); }, 10s)) << app.output();
    const unsigned long dialog = x.windowsTitled("Option").front();
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == dialog; }, 10s));
    // To the hotkey page (its first box takes the keys), the combination,
    // then Tab through the other three boxes to OK.
    x.run({"xdotool", "key", "--delay", "80", "ctrl+Tab"});
    x.run({"xdotool", "key", "--delay", "80", "ctrl+alt+w"});
    x.run({"xdotool", "key", "--delay", "80", "Tab", "Tab", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitFor([&] { return x.windowsTitled("Option").empty(); }, 10s)) << app.output();
    ASSERT_TRUE(waitFor([&] { return data.read("option.ini").find("Key0=87") != std::string::npos; }, 5s))
        << data.read("option.ini");
    EXPECT_NE(data.read("option.ini").find("Shiftkey0=3"), std::string::npos);
    // Hide the window again, so copies are made "elsewhere".
    x.run({"xdotool", "key", "ctrl+p"});
    ASSERT_TRUE(waitFor([&] { return !Shown(x); }, 10s));
    ASSERT_TRUE(toNotes());

    x.run({"xdotool", "key", "ctrl+q"});  // the old combination does nothing now
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(CopyIsStored(x, data, "old key pressed"));
    x.run({"xdotool", "key", "ctrl+alt+w"});
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(CopyIsStored(x, data, "new key pressed"));
    x.run({"xdotool", "key", "ctrl+alt+w"});
    std::this_thread::sleep_for(300ms);

    // The window's place survives a restart with SaveWinState on.
    x.run({"xdotool", "key", "ctrl+p"});
    ASSERT_TRUE(waitFor([&] { return Shown(x); }, 10s));
    x.run({"xdotool", "windowmove", std::to_string(window), "210", "160"});
    ASSERT_TRUE(waitFor(
        [&] {
            const auto g = x.windowGeometry(window);
            return g && g->x >= 200 && g->x <= 230;
        },
        5s));
    const auto placed = x.windowGeometry(window);
    // Closing the window (Alt+F4 through openbox) is the program's own exit,
    // which saves the place.
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == window; }, 10s));
    x.run({"xdotool", "key", "alt+F4"});
    ASSERT_TRUE(app.waitExit(15s)) << app.output();
    ASSERT_NE(data.read("option.ini").find("[WinState]"), std::string::npos) << data.read("option.ini");
    auto again = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return DockedIcon(x).has_value(); }, 30s)) << again.output();
    clickIcon();
    ASSERT_TRUE(waitFor([&] { return Shown(x); }, 10s)) << again.output();
    const auto back = x.windowGeometry(x.windowsTitled("Scrapbinder").front());
    ASSERT_TRUE(back && placed);
    EXPECT_EQ(back->x, placed->x);
    EXPECT_EQ(back->y, placed->y);
}

}  // namespace
}  // namespace sb::e2e
