/*
 * Checks the decisions behind the HTML view's tab changes, what follows an automatic grab, and
 * clearing the view, with no browser involved. Each test fills a TabChangeInput, mostly through
 * Input, then calls DecideTabChange, DecideAfterGrab or DecideClearHtmlView. It compares the
 * returned control states, the location to show, how HTMLBuffer.htm is to be written and whether a
 * grab is to be called. Controls held as optionals stay unset when a decision leaves them alone,
 * as with no tab selected.
 */
#include "web/html_view_state.h"

#include "store/clip_record.h"
#include "store/text_fit.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using sb::web::DecideTabChange;
using sb::web::HtmlBufferWrite;
using sb::web::TabChangeInput;

// Builds the input for a clip that exists, with data folder /data and page folder "Page
// -20240501". The tests vary only the tab, the kind, whether the page file exists and whether
// automatic grabbing is on, and change other fields afterwards where needed.
TabChangeInput Input(int tab, int kind, bool pageFileExists, bool autoGrab) {
    TabChangeInput in;
    in.tabIndex = tab;
    in.hasClip = true;
    in.clipKind = kind;
    in.pageFileExists = pageFileExists;
    in.autoGrabOn = autoGrab;
    in.dataFolder = "/data";
    in.pageFolderName = "Page -20240501";
    return in;
}

TEST(HtmlViewStateTest, HtmlTabForEveryKind) {
    const fs::path pageFile = "/data/Page -20240501/HTMLBuffer.htm";
    // Walks every combination of kind 0 to 4, page file present or absent, and automatic grab on
    // or off: 20 cases. SCOPED_TRACE labels each case, so a failure names its case.
    for (int kind = 0; kind <= 4; ++kind) {
        for (bool exists : {false, true}) {
            for (bool autoGrab : {false, true}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " exists " << exists << " auto " << autoGrab);
                const auto r = DecideTabChange(Input(1, kind, exists, autoGrab));
                const auto& c = r.controls;
                // Common to the HTML tab.
                EXPECT_EQ(c.memoVisible, false);
                EXPECT_EQ(c.panel2Visible, false);
                EXPECT_EQ(c.refreshEnabled, true);
                EXPECT_TRUE(c.stopVisible);
                EXPECT_FALSE(c.navigationHintsShown);
                EXPECT_TRUE(c.refreshMenuEnabled);
                EXPECT_TRUE(c.stopMenuEnabled);
                EXPECT_TRUE(c.sendVisible);
                EXPECT_TRUE(c.emailWebPageEnabled);
                // The page file path is reported whether or not the page is shown from it, as long
                // as the folder name is usable; the ".." case further down gets none.
                EXPECT_EQ(r.pageFile, pageFile);
                // The two menu items follow their buttons in every one of the 20 cases.
                EXPECT_EQ(c.grabWebPageWithFormattingEnabled, c.grabEnabled);
                EXPECT_EQ(c.openWebPageFolderEnabled, c.openFolderEnabled);

                // Only the two HTML-bearing kinds can be sent. The branches below are tried in
                // order, so an existing page file wins over automatic grabbing.
                const bool html = kind == sb::store::ckHtml || kind == sb::store::ckRtfHtml;
                EXPECT_EQ(c.sendEnabled, html);
                // A clip without HTML is shown from TextBuffer.htm in the data folder, and
                // HTMLBuffer.htm is left unwritten.
                if (!html) {
                    EXPECT_EQ(r.location, fs::path("/data/TextBuffer.htm"));
                    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::None);
                    EXPECT_FALSE(c.grabEnabled);
                    EXPECT_FALSE(c.openFolderEnabled);
                    EXPECT_FALSE(r.callGrabWebPage);
                } else if (exists) {
                    EXPECT_EQ(r.location, pageFile);
                    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::None);
                    EXPECT_FALSE(c.grabEnabled);
                    EXPECT_TRUE(c.openFolderEnabled);
                    EXPECT_FALSE(r.callGrabWebPage);
                } else if (autoGrab && kind == sb::store::ckHtml) {
                    EXPECT_EQ(r.location, pageFile);
                    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::None);
                    EXPECT_FALSE(c.grabEnabled);
                    EXPECT_TRUE(c.openFolderEnabled);
                    EXPECT_TRUE(r.callGrabWebPage);
                } else {
                    // Shown from the scratch file; kind 4 is never grabbed
                    // automatically and keeps the grab button.
                    EXPECT_EQ(r.location, fs::path("/data/HTMLBuffer.htm"));
                    // Rewritten means HTMLBuffer.htm in the data folder is written from the clip
                    // before it is shown.
                    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::Rewritten);
                    EXPECT_TRUE(c.grabEnabled);
                    EXPECT_FALSE(c.openFolderEnabled);
                    EXPECT_FALSE(r.callGrabWebPage);
                }
            }
        }
    }
}

// On tab 0, the text tab, every web control is off whatever the kind, no location is loaded, and
// nothing is written or grabbed. Navigation hints show only here.
TEST(HtmlViewStateTest, TextTabAndNoTab) {
    for (int kind = 0; kind <= 4; ++kind) {
        const auto text = DecideTabChange(Input(0, kind, true, true));
        EXPECT_EQ(text.controls.memoVisible, true);
        EXPECT_EQ(text.controls.panel2Visible, true);
        EXPECT_EQ(text.controls.refreshEnabled, false);
        EXPECT_FALSE(text.controls.grabEnabled || text.controls.openFolderEnabled || text.controls.sendEnabled ||
                     text.controls.sendVisible || text.controls.stopVisible);
        EXPECT_TRUE(text.controls.navigationHintsShown);
        EXPECT_FALSE(text.controls.refreshMenuEnabled || text.controls.stopMenuEnabled ||
                     text.controls.emailWebPageEnabled);
        EXPECT_FALSE(text.location.has_value());
        EXPECT_EQ(text.htmlBuffer, HtmlBufferWrite::None);
        EXPECT_FALSE(text.callGrabWebPage);
    }
    // Tab -1 selects no tab. The memo, Panel2 and the refresh button are left without a value, so
    // the caller keeps their state, while the refresh menu item is still decided from
    // panel2VisibleNow.
    auto none = Input(-1, sb::store::ckHtml, false, true);
    none.panel2VisibleNow = false;
    const auto r = DecideTabChange(none);
    EXPECT_FALSE(r.controls.memoVisible.has_value());
    EXPECT_FALSE(r.controls.panel2Visible.has_value());
    EXPECT_FALSE(r.controls.refreshEnabled.has_value());
    EXPECT_TRUE(r.controls.refreshMenuEnabled);  // Panel2 is hidden
    EXPECT_FALSE(r.location.has_value());
    EXPECT_FALSE(r.callGrabWebPage);
}

// Without a clip, the HTML tab shows an emptied scratch file, and nothing can be sent or grabbed.
// A folder name such as ".." yields no page file, so even an existing page file with automatic
// grabbing on falls back to the rewritten clip.
TEST(HtmlViewStateTest, NoClipAndUnusableFolderName) {
    auto in = Input(1, sb::store::ckHtml, false, true);
    in.hasClip = false;
    auto r = DecideTabChange(in);
    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::Empty);
    EXPECT_EQ(r.location, fs::path("/data/HTMLBuffer.htm"));
    EXPECT_FALSE(r.callGrabWebPage);
    EXPECT_FALSE(r.controls.sendEnabled);

    in = Input(1, sb::store::ckHtml, true, true);
    in.pageFolderName = "..";
    r = DecideTabChange(in);
    EXPECT_FALSE(r.pageFile.has_value());
    EXPECT_FALSE(r.callGrabWebPage);
    EXPECT_EQ(r.htmlBuffer, HtmlBufferWrite::Rewritten);
    EXPECT_EQ(r.location, fs::path("/data/HTMLBuffer.htm"));
}

TEST(HtmlViewStateTest, LongLocationsAreCut) {
    auto in = Input(1, sb::store::ckHtml, true, false);
    in.dataFolder = "/" + std::string(200, 'd');
    in.pageFolderName = std::string(60, 'p') + "\xC3\xA9" + std::string(100, 'q');
    in.pageFileOnDisk = in.dataFolder / in.pageFolderName / "HTMLBuffer.htm";
    const auto r = DecideTabChange(in);
    ASSERT_TRUE(r.location.has_value());
    const std::string url = "file://" + r.location->string();
    EXPECT_EQ(sb::store::CharCount(url), sb::web::kMaxLocationChars);
    EXPECT_EQ(sb::store::FirstChars(in.pageFileOnDisk->string(), 292), r.location->string());
}

// DecideAfterGrab takes the earlier decision and whether the grab left a page file. With one, the
// page is shown and only its folder is offered. Without one, the clip is rewritten and shown, with
// grabbing offered again and sending kept. Neither outcome asks for another grab.
TEST(HtmlViewStateTest, AfterAutoGrabThePageOrElseTheRewrittenClip) {
    auto in = Input(1, sb::store::ckHtml, false, true);
    in.dataFolder = "/data";
    in.pageFolderName = "Page -2024";
    const auto decided = DecideTabChange(in);
    ASSERT_TRUE(decided.callGrabWebPage);

    const auto grabbed = sb::web::DecideAfterGrab(decided, true, in.dataFolder);
    EXPECT_FALSE(grabbed.callGrabWebPage);
    EXPECT_EQ(grabbed.location, fs::path("/data/Page -2024/HTMLBuffer.htm"));
    EXPECT_EQ(grabbed.htmlBuffer, HtmlBufferWrite::None);
    EXPECT_TRUE(grabbed.controls.openFolderEnabled && grabbed.controls.openWebPageFolderEnabled);
    EXPECT_FALSE(grabbed.controls.grabEnabled || grabbed.controls.grabWebPageWithFormattingEnabled);

    // No page file: the clip itself, with the grab offered again.
    const auto failed = sb::web::DecideAfterGrab(decided, false, in.dataFolder);
    EXPECT_FALSE(failed.callGrabWebPage);
    EXPECT_EQ(failed.location, fs::path("/data/HTMLBuffer.htm"));
    EXPECT_EQ(failed.htmlBuffer, HtmlBufferWrite::Rewritten);
    EXPECT_TRUE(failed.controls.grabEnabled && failed.controls.grabWebPageWithFormattingEnabled);
    EXPECT_FALSE(failed.controls.openFolderEnabled || failed.controls.openWebPageFolderEnabled);
    EXPECT_TRUE(failed.controls.sendVisible && failed.controls.sendEnabled);
}

// On the HTML tab, the scratch file is emptied and reloaded, with the refresh and stop menu items
// on; otherwise nothing is loaded and those items are off. Both clear the source address and
// disable every grab, folder, send and e-mail control.
TEST(HtmlViewStateTest, ClearHtmlView) {
    const auto onHtml = sb::web::DecideClearHtmlView({true, false, "/data"});
    EXPECT_TRUE(onHtml.clearHtmlBuffer);
    EXPECT_EQ(onHtml.location, fs::path("/data/HTMLBuffer.htm"));
    EXPECT_TRUE(onHtml.refreshMenuEnabled && onHtml.stopMenuEnabled);

    const auto onText = sb::web::DecideClearHtmlView({false, true, "/data"});
    EXPECT_FALSE(onText.clearHtmlBuffer);
    EXPECT_FALSE(onText.location.has_value());
    EXPECT_FALSE(onText.refreshMenuEnabled || onText.stopMenuEnabled);
    for (const auto& r : {onHtml, onText}) {
        EXPECT_TRUE(r.clearSourceUrl);
        EXPECT_FALSE(r.grabEnabled || r.openFolderEnabled || r.sendEnabled || r.grabWebPageWithFormattingEnabled ||
                     r.openWebPageFolderEnabled || r.emailWebPageEnabled);
    }
}

}  // namespace
