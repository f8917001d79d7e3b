// The real program under Xvfb: a category made through the Category Manager
// with the keyboard files a matching copy (made with xclip in another
// window) into its index file and leaves a non-matching one unfiled; a
// search through the same dialog finds it; Purge Clip History then leaves
// only the unfiled clip in the history.
#include "e2e/copy_until_captured.h"
#include "store/clip_index_file.h"
#include "store/line_list.h"
#include "support/x11/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sb::e2e {
namespace {

const std::filesystem::path kProgram = SB_E2E_SCRAPBINDER;

TEST(OrganizeE2eTest, CategoryThroughTheDialogThenSearchAndPurge) {
    if (auto missing = XSession::missingTools(); !missing.empty() || findExecutable("xdotool").empty()) {
        if (findExecutable("xdotool").empty()) missing.push_back("xdotool");
        GTEST_SKIP() << "not installed: " << join(missing, ", ");
    }
    XSession x;
    TempDataFolder data;
    auto app = x.startProgram(kProgram, {"--data-folder", data.path().string()});
    ASSERT_TRUE(waitFor([&] { return !app.running() || x.windowsTitled("Scrapbinder").size() == 1; }, 30s))
        << app.output();
    const unsigned long mainWindow = x.windowsTitled("Scrapbinder").front();
    auto focusMain = [&] {
        x.activateWindow(mainWindow);
        return waitFor([&] { return x.activeWindow().value_or(0) == mainWindow; }, 10s);
    };
    auto dialogShown = [&] { return waitFor([&] { return !x.windowsTitled("Category Manager").empty(); }, 10s); };
    auto dialogGone = [&] { return waitFor([&] { return x.windowsTitled("Category Manager").empty(); }, 10s); };

    // Categories > New Category; name "Shop", condition 1 "invoice", OK.
    ASSERT_TRUE(focusMain());
    x.run({"xdotool", "key", "--delay", "100", "alt+c", "n"});
    ASSERT_TRUE(dialogShown()) << app.output();
    x.run({"xdotool", "key", "--delay", "60", "ctrl+a"});
    x.run({"xdotool", "type", "--delay", "40", "Shop"});
    x.run({"xdotool", "key", "--delay", "60", "Tab", "Tab", "Tab", "Tab"});
    x.run({"xdotool", "type", "--delay", "40", "invoice"});
    x.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(dialogGone());
    // The tree file is the last of the category's files to be written.
    ASSERT_TRUE(waitFor(
        [&] {
            const auto tree = store::LoadLineList(data / "List.dat");
            return tree && std::find(tree->begin(), tree->end(), "\tShop") != tree->end();
        },
        10s))
        << app.output();
    EXPECT_TRUE(std::filesystem::exists(data / "data" / "Shopclip.inx"));
    EXPECT_EQ(store::LoadLineList(data / "CategoryName.dat"), (store::LineList{"Shop"}));

    // Another program copies a matching and a non-matching text.
    TestWindow notes(x, "Scratch notes");
    ASSERT_TRUE(waitFor([&] { return !x.windowsTitled("Scratch notes").empty(); }, 10s));
    x.activateWindow(notes.id());
    ASSERT_TRUE(waitFor([&] { return x.activeWindow().value_or(0) == notes.id(); }, 10s));
    auto count = [&] { return store::CountRecords(data / "clip.inx"); };
    auto copyUntilCaptured = [&](const std::string& text, std::int64_t expected) {
        return CopyUntilCaptured(x, data / "clip.inx", text, expected);
    };
    ASSERT_TRUE(copyUntilCaptured("Your INVOICE number 42", 1)) << app.output();
    ASSERT_TRUE(copyUntilCaptured("a shopping list", 2)) << app.output();
    const auto filed = store::ReadAllRecords(data / "data" / "Shopclip.inx").value_or(std::vector<store::ClipRecord>{});
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].CategoryIndex, 0);
    EXPECT_EQ(store::ReadAllRecords(data / "clip.inx")->at(1).CategoryIndex, store::ciUnfiledText);

    // Categories > Search...: the keyboard starts in the keyword.
    ASSERT_TRUE(focusMain());
    x.run({"xdotool", "key", "--delay", "100", "alt+c", "s"});
    ASSERT_TRUE(dialogShown()) << app.output();
    x.run({"xdotool", "type", "--delay", "40", "number 42"});
    x.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(dialogGone());
    ASSERT_TRUE(waitFor([&] { return store::CountRecords(data / "searchclip.inx") == 1; }, 10s)) << app.output();
    EXPECT_EQ(store::LoadLineList(data / "keyword.dat")->size(), 7u);  // the search's rule was never saved

    // Tools > Purge Clip History (F11), confirmed with Return.
    ASSERT_TRUE(focusMain());
    x.run({"xdotool", "key", "F11"});
    // The question box carries the program's name too.
    ASSERT_TRUE(waitFor([&] { return x.windowsTitled("Scrapbinder").size() == 2; }, 10s)) << app.output();
    x.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(waitFor([&] { return count() == 1; }, 10s)) << app.output();
    EXPECT_EQ(store::ReadAllRecords(data / "clip.inx")->at(0).CategoryIndex, store::ciUnfiledText);
    EXPECT_EQ(store::CountRecords(data / "data" / "Shopclip.inx"), 1);
}

}  // namespace
}  // namespace sb::e2e
