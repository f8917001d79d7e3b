// The real program on the desktop pieces it meets at log-on: an XEmbed tray
// (trayer) that appears after the program started, a StatusNotifierItem
// tray (a watcher on a private session bus that reads the exported menu
// and presses the icon and the menu as a panel does), and the end of the
// session by SIGTERM or SIGINT, which runs the exit routine.
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;
const std::filesystem::path kWatcher = SB_E2E_SNI_WATCHER;

bool Shown(const XSession& x) { return !x.windowsTitled("Scrapbinder").empty(); }

// The window manager's windows, for failure messages.
std::string Windows(const XSession& x) {
    std::string out;
    for (const ClientWindow& w : x.clientWindows()) out += "\"" + w.title + "\" ";
    return out;
}

// The icon docked in trayer (trayer asks only for the width its icons need).
std::optional<WindowGeometry> DockedIcon(const XSession& x) {
    const auto r = x.run({"xdotool", "search", "--class", "trayer"});
    if (!r.ok()) return std::nullopt;
    std::istringstream ids(r.out);
    unsigned long id = 0;
    while (ids >> id)
        if (auto g = x.windowGeometry(id); g && g->width >= 16 && g->height >= 16) return g;
    return std::nullopt;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The program must not find the tester's own session bus and its tray.
const EnvChanges kNoSessionBus = {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};

std::vector<std::string> MissingTools(std::initializer_list<const char*> tools) {
    std::vector<std::string> missing = XSession::missingTools();
    for (const char* tool : tools)
        if (findExecutable(tool).empty()) missing.push_back(tool);
    return missing;
}

TEST(DesktopSessionE2eTest, AnXEmbedTrayThatAppearsLaterGetsTheIcon) {
    if (auto missing = MissingTools({"xdotool", "trayer"}); !missing.empty())
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    TempDataFolder data;
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()}, kNoSessionBus);
    // No tray yet: the window is shown, so that the program can be reached.
    ASSERT_TRUE(waitFor([&] { return !app.running() || Shown(x); }, 30s)) << app.output();
    ASSERT_TRUE(app.running()) << app.output();

    x.startTray();
    std::optional<WindowGeometry> icon;
    ASSERT_TRUE(waitFor([&] { return (icon = DockedIcon(x)).has_value(); }, 20s)) << app.output();

    // With the icon in the tray, minimising hides into it ...
    const unsigned long window = x.windowsTitled("Scrapbinder").front();
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == window; }, 10s));
    x.run({"xdotool", "windowminimize", std::to_string(window)});
    ASSERT_TRUE(waitFor([&] { return !Shown(x); }, 10s)) << Windows(x) << app.output();
    // ... and a press on the icon brings the window back.
    x.run({"xdotool", "mousemove", std::to_string(icon->x + icon->width / 2),
           std::to_string(icon->y + icon->height / 2), "click", "1"});
    EXPECT_TRUE(waitFor([&] { return Shown(x); }, 10s)) << app.output();
}

TEST(DesktopSessionE2eTest, AStatusNotifierTrayShowsTheMenuAndPressesTheIcon) {
    if (auto missing = MissingTools({"dbus-daemon", "dbus-send"}); !missing.empty())
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    TempDataFolder data;
    test::TempFolder bus("sbbus");
    const std::string address = "unix:path=" + (bus / "socket").string();
    auto daemon = x.startProgram("dbus-daemon", {"--session", "--nofork", "--address=" + address});
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(bus / "socket"); }, 10s)) << daemon.output();
    const EnvChanges onBus = {{"DBUS_SESSION_BUS_ADDRESS", address}};
    auto watcher = x.startProgram(kWatcher, {bus.path().string()}, onBus);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(bus / "ready") || !watcher.running(); }, 10s))
        << watcher.output();
    ASSERT_TRUE(watcher.running()) << watcher.output();

    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()}, onBus);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(bus / "menu") || !app.running(); }, 30s))
        << app.output() << watcher.output();
    const std::string item = ReadFile(bus / "items").substr(0, ReadFile(bus / "items").find('\n'));
    std::map<std::string, std::string> ids;  // label -> id
    std::vector<std::string> labels;
    std::istringstream lines(ReadFile(bus / "menu"));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        ids[line.substr(tab + 1)] = line.substr(0, tab);
        labels.push_back(line.substr(tab + 1));
    }
    // The root, then the tray menu in its order with its separators.
    const std::vector<std::string> expected = {"",
                                               " About Scrapbinder 4.0",
                                               "-",
                                               " Select Next Item      Ctrl + =  ",
                                               " Select Previous Item      Ctrl + - ",
                                               "-",
                                               " Capture On            Ctrl + Q",
                                               " Magic Paste On",
                                               " Empty The Clipboard   F12",
                                               "-",
                                               " Show Scrapbinder      Ctrl + W",
                                               "-",
                                               " Exit Scrapbinder"};
    ASSERT_EQ(labels.size(), expected.size()) << ReadFile(bus / "menu");
    for (std::size_t i : {1u, 2u, 7u, 8u, 12u}) EXPECT_EQ(labels[i], expected[i]) << i;
    EXPECT_EQ(labels[10].rfind(" Show Scrapbinder", 0), 0u) << labels[10];
    // The tray counts: the window starts hidden.
    EXPECT_FALSE(Shown(x));

    auto send = [&](std::vector<std::string> call) {
        call.insert(call.begin(), {"dbus-send", "--session", "--print-reply", "--dest=" + item});
        return x.run(call, {10s, "", onBus});
    };
    // A left press on the icon, as the tray tells it.
    ASSERT_TRUE(send({"/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"}).ok());
    ASSERT_TRUE(waitFor([&] { return Shown(x); }, 10s)) << app.output();
    // Minimising hides into the tray, and the menu's Show brings it back.
    const unsigned long window = x.windowsTitled("Scrapbinder").front();
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == window; }, 10s));
    x.run({"xdotool", "windowminimize", std::to_string(window)});
    ASSERT_TRUE(waitFor([&] { return !Shown(x); }, 10s)) << Windows(x) << app.output();
    const std::string menuPath = "/MenuBar";
    auto click = [&](const std::string& id) {
        return send(
            {menuPath, "com.canonical.dbusmenu.Event", "int32:" + id, "string:clicked", "variant:int32:0", "uint32:0"});
    };
    ASSERT_TRUE(click(ids[labels[10]]).ok());
    ASSERT_TRUE(waitFor([&] { return Shown(x); }, 10s)) << app.output();
    // The menu's Exit ends the program.
    ASSERT_TRUE(click(ids[" Exit Scrapbinder"]).ok());
    ASSERT_TRUE(app.waitExit(20s)) << app.output();
    EXPECT_EQ(app.exitCode(), 0) << app.output();
}

// SIGTERM (logout, shutdown) and SIGINT (Ctrl+C) end the program through
// its exit routine: the window's place is saved, the folder's lock is
// released, and the next start puts the window where it was.
TEST(DesktopSessionE2eTest, SigtermAndSigintSaveTheWindowState) {
    if (auto missing = MissingTools({"xdotool"}); !missing.empty())
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    TempDataFolder data;
    data.write("option.ini", "[Option]\r\nSaveWinState=1\r\n");
    auto start = [&] {
        auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()}, kNoSessionBus);
        // Without a tray the window is shown at start.
        EXPECT_TRUE(waitFor([&] { return !app.running() || Shown(x); }, 30s)) << app.output();
        return app;
    };
    auto app = start();
    for (const auto& [sig, to] : {std::pair{SIGTERM, std::pair{210, 160}}, std::pair{SIGINT, std::pair{90, 70}}}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE(app.running()) << app.output();
        const unsigned long window = x.windowsTitled("Scrapbinder").front();
        // Moved again until it has moved: a window manager still framing the
        // window may put it back where it chose.
        std::optional<WindowGeometry> placed;
        ASSERT_TRUE(waitFor(
            [&] {
                placed = x.windowGeometry(window);
                if (placed && std::abs(placed->x - to.first) <= 20 && std::abs(placed->y - to.second) <= 40)
                    return true;
                x.run({"xdotool", "windowmove", std::to_string(window), std::to_string(to.first),
                       std::to_string(to.second)});
                return false;
            },
            15s, 250ms));
        app.signal(sig);
        ASSERT_TRUE(app.waitExit(20s)) << app.output();
        EXPECT_EQ(app.exitCode(), 0) << app.output();
        EXPECT_NE(data.read("option.ini").find("[WinState]"), std::string::npos) << data.read("option.ini");

        app = start();
        ASSERT_TRUE(Shown(x)) << app.output();
        // Once the window manager has framed it.
        std::optional<WindowGeometry> back;
        EXPECT_TRUE(waitFor(
            [&] {
                back = x.windowGeometry(x.windowsTitled("Scrapbinder").front());
                return back && back->x == placed->x && back->y == placed->y;
            },
            15s))
            << (back ? std::to_string(back->x) + "," + std::to_string(back->y) : "gone") << " for " << placed->x << ","
            << placed->y;
    }
}

}  // namespace
}  // namespace sb::e2e
