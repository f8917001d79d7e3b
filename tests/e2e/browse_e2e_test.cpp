// The real program under Xvfb: clips copied in another window show up in the
// list, and choosing one with the keyboard puts it back on the X clipboard
// (magic paste) without storing it a second time, also after a capture has
// taken over the viewer.
#include "store/clip_index_file.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;
const std::filesystem::path kScreenshot = SB_E2E_SCREENSHOT_FILE;

using Geometry = WindowGeometry;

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
    // The program learns that its window lost the focus one turn of its
    // event loop after the window manager has moved it, and ignores a copy
    // made in between as one made in its own window. Such a copy leaves no
    // trace, so copying again until the clip arrives is safe; copying the
    // same text again once it has arrived stores nothing (it is on view).
    auto copyUntilCaptured = [&](const std::string& text, std::int64_t expected) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            x.xclipSet("text/plain", text);
            if (waitFor([&] { return count() >= expected; }, 3s)) return count() == expected;
        }
        return false;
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

}  // namespace
}  // namespace sb::e2e
