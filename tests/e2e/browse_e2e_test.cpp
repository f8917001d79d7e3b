// The real program under Xvfb: clips copied in another window show up in the
// list, and choosing one with the keyboard puts it back on the X clipboard
// (magic paste) without storing it a second time, also after a capture has
// taken over the viewer.
#include "e2e/copy_until_captured.h"
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;
const std::filesystem::path kScreenshot = SB_E2E_SCREENSHOT_FILE;

using Geometry = WindowGeometry;

// The clip list's header, found through the window tree: with native child
// windows every widget has an X window, and the header is the topmost wide,
// short one holding a single child of its own size (its viewport).
// Coordinates within mainWindow; none when no window fits.
std::optional<Geometry> FindListHeader(const XSession& x, unsigned long mainWindow) {
    const auto tree = x.run({"xwininfo", "-tree", "-id", std::to_string(mainWindow)});
    if (!tree.ok()) return std::nullopt;
    struct Node {
        std::size_t indent;
        Geometry g;
    };
    std::vector<Node> nodes;
    const std::regex line(R"(^(\s*)0x[0-9a-f]+ .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    std::istringstream in(tree.out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        nodes.push_back({m[1].str().size(), {std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])}});
    }
    const auto self = x.run({"xwininfo", "-id", std::to_string(mainWindow)});
    std::smatch left, top;
    const std::regex leftLine(R"(Absolute upper-left X:\s+(-?\d+))"), topLine(R"(Absolute upper-left Y:\s+(-?\d+))");
    if (!self.ok() || !std::regex_search(self.out, left, leftLine) || !std::regex_search(self.out, top, topLine))
        return std::nullopt;
    std::optional<Geometry> best;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Geometry& g = nodes[i].g;
        if (g.width < 300 || g.height < 10 || g.height > 40) continue;
        std::vector<Geometry> children;
        std::size_t childIndent = 0;
        for (std::size_t j = i + 1; j < nodes.size() && nodes[j].indent > nodes[i].indent; ++j) {
            if (childIndent == 0) childIndent = nodes[j].indent;
            if (nodes[j].indent == childIndent) children.push_back(nodes[j].g);
        }
        if (children.size() != 1 || children[0].width != g.width || children[0].height != g.height) continue;
        if (!best || g.y < best->y) best = g;
    }
    if (best) best->x -= std::stoi(left[1]), best->y -= std::stoi(top[1]);
    return best;
}

TEST(BrowseE2eTest, ChosenClipGoesBackOnTheClipboardWithoutANewRecord) {
    if (auto missing = XSession::missingTools(); !missing.empty() || findExecutable("xdotool").empty()) {
        if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    }
    XSession x;  // no tray: the main window shows itself at start-up
    TempDataFolder data;
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    ASSERT_TRUE(app.running()) << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();
    ASSERT_TRUE(std::filesystem::exists(data / "clip.inx"));

    // Copies made in the main window are not captured: copy elsewhere.
    TestWindow notes(x, "Scratch notes");
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Scratch notes").empty(); }, 10s));
    x.activateWindow(notes.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == notes.id(); }, 10s));

    const std::string first = "first clip: the older one";
    const std::string second = "second clip: the newer one";
    auto count = [&] { return store::CountRecords(data / "clip.inx"); };
    auto activeTitle = [&] {
        const unsigned long active = x.activeWindow().value_or(0);
        for (const auto& w : x.clientWindows())
            if (w.id == active) return "active window: \"" + w.title + "\"\n";
        return "active window: " + std::to_string(active) + "\n";
    };
    auto copyUntilCaptured = [&](const std::string& text, std::int64_t expected) {
        return CopyUntilCaptured(x, data / "clip.inx", text, expected);
    };
    ASSERT_TRUE(copyUntilCaptured(first, 1)) << activeTitle() << app.output();
    ASSERT_TRUE(copyUntilCaptured(second, 2)) << activeTitle() << app.output();

    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    const auto g = x.windowGeometry(mainWindow);
    ASSERT_TRUE(g.has_value());

    // The list lies right of the 121-pixel tree, below the menu and the tool
    // bar, and is 190 pixels high; newest clip first. A click into its empty
    // part below the two rows gives it the focus without choosing a row
    // (that part is wide, so the heights of fonts and bars do not matter);
    // Home and Down then reach the second row, and releasing Down shows it.
    const int listX = 121 + 60;
    const int listEmptyY = 200;
    ASSERT_GT(g->width, listX);
    ASSERT_GT(g->height, listEmptyY);
    const auto click = x.run({"xdotool", "mousemove", "--window", std::to_string(mainWindow), std::to_string(listX),
                              std::to_string(listEmptyY), "click", "1"});
    ASSERT_TRUE(click.ok()) << click.describe();
    const auto keys = x.run({"xdotool", "key", "--delay", "50", "Home", "Down"});
    ASSERT_TRUE(keys.ok()) << keys.describe();

    EXPECT_TRUE(waitFor([&] { return x.xclipGet("text/plain", 2s) == first; }, 10s))
        << "clipboard: " << x.xclipGet("text/plain").value_or("<none>") << "\n"
        << app.output();
    EXPECT_EQ(count(), 2) << "the program's own clipboard write is not a new clip";

    // The other clip, back up with Up.
    const auto up = x.run({"xdotool", "key", "Up"});
    ASSERT_TRUE(up.ok()) << up.describe();
    EXPECT_TRUE(waitFor([&] { return x.xclipGet("text/plain", 2s) == second; }, 10s))
        << "clipboard: " << x.xclipGet("text/plain").value_or("<none>");
    EXPECT_EQ(count(), 2);

    // The second clip is on show. A copy in another program takes over the
    // viewer; choosing the second clip again must put it back on the
    // clipboard, not leave the third there.
    const std::string third = "third clip: copied while the second was on show";
    x.activateWindow(notes.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == notes.id(); }, 10s));
    ASSERT_TRUE(copyUntilCaptured(third, 3)) << activeTitle() << app.output();
    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    // The captured clip's row is on top and current; Down reaches the second.
    const auto down = x.run({"xdotool", "key", "Down"});
    ASSERT_TRUE(down.ok()) << down.describe();
    EXPECT_TRUE(waitFor([&] { return x.xclipGet("text/plain", 2s) == second; }, 10s))
        << "clipboard: " << x.xclipGet("text/plain").value_or("<none>") << "\n"
        << app.output();
    EXPECT_EQ(count(), 3);

    if (std::getenv("SB_E2E_SCREENSHOT") != nullptr && !findExecutable("import").empty()) {
        // Show the older clip again for the picture.
        x.run({"xdotool", "key", "Down"});
        waitFor([&] { return x.xclipGet("text/plain", 2s) == first; }, 10s);
        std::filesystem::create_directories(kScreenshot.parent_path());
        const auto shot = x.run({"import", "-window", std::to_string(mainWindow), kScreenshot.string()});
        EXPECT_TRUE(shot.ok()) << shot.describe();
    }
}

// A click on the list's "Title" header sorts the rows by title, with the
// mouse on the real program.
TEST(BrowseE2eTest, HeaderClickSortsTheList) {
    std::vector<std::string> missing = XSession::missingTools();
    for (const char* tool : {"xdotool", "xwininfo"})
        if (findExecutable(tool).empty()) missing.push_back(tool);
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << join(missing, ", ");
    XSession x;
    TempDataFolder data;
    auto start = [&](const EnvChanges& env) {
        return x.startProgram(kProgram, {"--data-folder", data.path().string()}, env);
    };
    auto waitForWindow = [&](const ChildProcess& app) {
        return waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s) &&
               app.running();
    };
    // A first start with native child windows lets xwininfo tell where the
    // header lies. With them other programs' copies are not captured, so
    // the clicks go to a second, ordinary start with the same window state.
    std::optional<Geometry> header;
    {
        auto measured = start({{"QT_USE_NATIVE_WINDOWS", "1"}});
        ASSERT_TRUE(waitForWindow(measured)) << measured.output();
        const unsigned long window = x.windowsTitled("Scrapbinder").front();
        // The splitters settle a turn after the window shows: take the
        // place once it has stayed the same for a while.
        int same = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                const auto now = FindListHeader(x, window);
                same = now && header && now->x == header->x && now->y == header->y && now->width == header->width
                           ? same + 1
                           : 0;
                header = now;
                return same >= 5;
            },
            10s, 100ms));
        measured.stop();
        ASSERT_TRUE(waitFor([&] { return x.windowsTitled("Scrapbinder").empty(); }, 10s));
    }
    auto app = start({});
    ASSERT_TRUE(waitForWindow(app)) << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();

    TestWindow notes(x, "Scratch notes");
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Scratch notes").empty(); }, 10s));
    x.activateWindow(notes.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == notes.id(); }, 10s));
    auto count = [&] { return store::CountRecords(data / "clip.inx"); };
    auto copyUntilCaptured = [&](const std::string& text, std::int64_t expected) {
        return CopyUntilCaptured(x, data / "clip.inx", text, expected);
    };
    // Newest first the list reads Cherry, Apple, Banana; sorted by title
    // either way, Banana is the second row.
    const std::string apple = "Apple", banana = "Banana", cherry = "Cherry";
    ASSERT_TRUE(copyUntilCaptured(banana, 1)) << app.output();
    ASSERT_TRUE(copyUntilCaptured(apple, 2)) << app.output();
    ASSERT_TRUE(copyUntilCaptured(cherry, 3)) << app.output();

    x.activateWindow(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s));
    const int x0 = header->x + 40;  // inside "Title", the first column
    auto clickAt = [&](int y) {
        const auto r = x.run({"xdotool", "mousemove", "--window", std::to_string(mainWindow), std::to_string(x0),
                              std::to_string(y), "click", "1"});
        return r.ok() ? std::string() : r.describe();
    };
    auto clipboardIs = [&](const std::string& text) {
        return waitFor([&] { return x.xclipGet("text/plain", 2s) == text; }, 10s);
    };

    // Choose the second row (the sort keeps the selection and needs one):
    // a click on the first row, then Down.
    ASSERT_EQ(clickAt(header->y + header->height + 4), "");
    ASSERT_TRUE(x.run({"xdotool", "key", "Down"}).ok());
    ASSERT_TRUE(clipboardIs(apple)) << "clipboard: " << x.xclipGet("text/plain").value_or("<none>") << "\n"
                                    << app.output();

    ASSERT_EQ(clickAt(header->y + header->height / 2), "");
    ASSERT_TRUE(x.run({"xdotool", "key", "--delay", "50", "Home", "Down"}).ok());
    EXPECT_TRUE(clipboardIs(banana)) << "header at " << header->x << "," << header->y << " " << header->width << "x"
                                     << header->height << ", second row after the sort: "
                                     << x.xclipGet("text/plain").value_or("<none>") << "\n"
                                     << app.output();
    EXPECT_EQ(count(), 3);
}

}  // namespace
}  // namespace sb::e2e
