/*
 * Works out, without touching any widget, what the viewer's web controls and location should be
 * when the tab changes, after a page grab, and when the HTML view is cleared. The caller carries
 * out each result. When it asks for a grab, the caller grabs and then passes the same result to
 * DecideAfterGrab, which falls back to the rewritten buffer if no page file was made.
 */
#include "web/html_view_state.h"

#include "store/clip_record.h"
#include "store/text_fit.h"
#include "web/page_folder.h"
#include "web/scratch_files.h"

namespace sb::web {

namespace fs = std::filesystem;

// Keeps the location plus the file scheme within kMaxLocationChars, counted in characters. With
// room for 10, a 12-character path keeps its first 10.
fs::path CutLocation(const fs::path& path) {
    const std::string text = path.string();
    const std::size_t room = kMaxLocationChars - kFileScheme.size();
    if (sb::store::CharCount(text) <= room) return path;
    return fs::path(sb::store::FirstChars(text, room));
}

TabChangeResult DecideTabChange(const TabChangeInput& in) {
    TabChangeResult out;
    WebControls& c = out.controls;
    // Step 1: everything web-related starts off.
    c.grabEnabled = false;
    c.openFolderEnabled = false;
    c.sendEnabled = false;
    c.sendVisible = false;
    c.stopVisible = false;
    c.navigationHintsShown = true;

    out.pageFile = PageFilePath(in.dataFolder, in.pageFolderName);
    // Tracks panel 2's visibility after this change. For a tab index other than 0 or 1, it stays
    // as it is now, and the memo, panel and refresh fields keep their defaults.
    bool panel2Visible = in.panel2VisibleNow;

    if (in.tabIndex == 0) {
        c.memoVisible = true;
        c.panel2Visible = true;
        panel2Visible = true;
        c.refreshEnabled = false;
    } else if (in.tabIndex == 1) {
        c.memoVisible = false;
        c.panel2Visible = false;
        panel2Visible = false;
        c.refreshEnabled = true;
        c.stopVisible = true;
        c.sendEnabled = true;
        c.navigationHintsShown = false;

        const fs::path htmlBuffer = in.dataFolder / kHtmlBufferFile;
        // Only HTML and RTF-with-HTML clips can be grabbed or sent as a web page.
        const bool html = in.hasClip && (in.clipKind == sb::store::ckHtml || in.clipKind == sb::store::ckRtfHtml);
        if (html) {
            c.sendVisible = true;
            // An already grabbed page is shown from its path on disk when one is given, else from
            // the computed page path.
            if (in.pageFileExists && out.pageFile) {
                c.grabEnabled = false;
                c.openFolderEnabled = true;
                out.location = in.pageFileOnDisk ? *in.pageFileOnDisk : *out.pageFile;
            } else if (!in.autoGrabOn || in.clipKind == sb::store::ckRtfHtml || !out.pageFile) {
                out.htmlBuffer = HtmlBufferWrite::Rewritten;
                out.location = htmlBuffer;
                c.grabEnabled = true;
                c.openFolderEnabled = false;
            } else {
                c.grabEnabled = false;
                c.openFolderEnabled = true;
                // The location is the page file the grab is to make. DecideAfterGrab changes it if
                // the grab fails.
                out.callGrabWebPage = true;
                out.location = *out.pageFile;
            }
        } else if (in.hasClip) {
            out.location = in.dataFolder / kTextBufferFile;
            c.sendVisible = true;
            c.sendEnabled = false;
        } else {
            out.htmlBuffer = HtmlBufferWrite::Empty;
            out.location = htmlBuffer;
            c.sendVisible = true;
            c.sendEnabled = false;
        }
        // Every location chosen on the HTML tab is cut to fit.
        out.location = CutLocation(*out.location);
    }

    // Step 7: the Web menu mirrors the buttons.
    c.grabWebPageWithFormattingEnabled = c.grabEnabled;
    c.openWebPageFolderEnabled = c.openFolderEnabled;
    c.emailWebPageEnabled = c.sendVisible;
    // Refresh and stop in the menu work only while panel 2 is hidden, which is always the case on
    // the HTML tab.
    c.refreshMenuEnabled = !panel2Visible;
    c.stopMenuEnabled = !panel2Visible;
    return out;
}

// If the page file was made, only the grab request is cleared. Otherwise the result becomes that
// of the rewritten-buffer case, and the two grab menu mirrors are set again because step 7 has
// already run.
TabChangeResult DecideAfterGrab(TabChangeResult out, bool pageFileMade, const fs::path& dataFolder) {
    out.callGrabWebPage = false;
    if (pageFileMade) return out;
    WebControls& c = out.controls;
    out.htmlBuffer = HtmlBufferWrite::Rewritten;
    out.location = CutLocation(dataFolder / kHtmlBufferFile);
    c.grabEnabled = true;
    c.openFolderEnabled = false;
    c.grabWebPageWithFormattingEnabled = c.grabEnabled;
    c.openWebPageFolderEnabled = c.openFolderEnabled;
    return out;
}

ClearViewResult DecideClearHtmlView(const ClearViewInput& in) {
    ClearViewResult out;
    // The buffer is cleared and shown again only while the HTML tab is active. The source address
    // is cleared in every case.
    if (in.htmlTabActive) {
        out.clearHtmlBuffer = true;
        out.location = CutLocation(in.dataFolder / kHtmlBufferFile);
    }
    out.clearSourceUrl = true;
    out.grabEnabled = out.openFolderEnabled = out.sendEnabled = false;
    out.grabWebPageWithFormattingEnabled = out.grabEnabled;
    out.openWebPageFolderEnabled = out.openFolderEnabled;
    out.emailWebPageEnabled = false;
    out.refreshMenuEnabled = !in.panel2Visible;
    out.stopMenuEnabled = !in.panel2Visible;
    return out;
}

}  // namespace sb::web
