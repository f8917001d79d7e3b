#pragma once
// What the viewer's tab change and the blanking of the HTML view do to the
// web buttons, the Web menu, the scratch file and the browser, decided
// without touching any widget or file.
#include <filesystem>
#include <optional>
#include <string>

namespace sb::web {

// A location is handed to the browser in a buffer of 300 wide characters,
// terminator included.
inline constexpr std::size_t kMaxLocationChars = 299;
inline constexpr std::string_view kFileScheme = "file://";

struct WebControls {
    bool grabEnabled = false;        // SpeedButton31 "Grab Integrated Web Page"
    bool openFolderEnabled = false;  // SpeedButton33 "Open this Website Foler"
    bool sendEnabled = false;        // SpeedButton37 "Send this Web Page"
    bool sendVisible = false;
    bool stopVisible = false;            // SpeedButton38 "Stop"
    std::optional<bool> refreshEnabled;  // SpeedButton32 "Refresh "; nullopt: left as it is
    bool navigationHintsShown = true;    // hints of SpeedButton29 / SpeedButton30
    std::optional<bool> memoVisible;     // Memo1
    std::optional<bool> panel2Visible;   // Panel2, the edit tool panel

    // The Web menu, mirroring the buttons.
    bool grabWebPageWithFormattingEnabled = false;  // GrabWebPageWithFormatting1
    bool openWebPageFolderEnabled = false;          // OpenWebPageFolder1
    bool emailWebPageEnabled = false;               // Emailwebpage1
    bool refreshMenuEnabled = false;                // Refrash1
    bool stopMenuEnabled = false;                   // Stop1
};

enum class HtmlBufferWrite {
    None,       // leave "HTMLBuffer.htm" as it is
    Rewritten,  // write the rewritten HTML part of the clip on show
    Empty,      // make it an empty file
};

struct TabChangeInput {
    int tabIndex = -1;  // -1 no tab, 0 "TEXT/RTF", 1 "HTML"
    bool hasClip = false;
    int clipKind = 0;
    bool pageFileExists = false;
    // The page file as found on disk (FindPageFile), when its spelling may
    // differ from the computed one; the computed path is used without it.
    std::optional<std::filesystem::path> pageFileOnDisk;
    bool autoGrabOn = true;
    std::filesystem::path dataFolder;
    std::string pageFolderName;
    // Current visibility of Panel2, for the menu when no tab is selected.
    bool panel2VisibleNow = true;
};

struct TabChangeResult {
    WebControls controls;
    HtmlBufferWrite htmlBuffer = HtmlBufferWrite::None;
    bool callGrabWebPage = false;
    // The page file of the clip on show (PageLocation before navigating);
    // nullopt when its page folder name is unusable as a folder name.
    std::optional<std::filesystem::path> pageFile;
    // Where the browser goes, already cut so that "file://" + location holds
    // at most 299 characters; nullopt: no navigation.
    std::optional<std::filesystem::path> location;
};

// The decisions of the tab change. The caller writes the scratch file, runs
// the grab and navigates in that order. With no clip on show the HTML tab
// shows an emptied "HTMLBuffer.htm", as for a clip that is not HTML but with
// nothing stale left in view. A clip whose page folder name is unusable is
// treated as not grabbed and is never grabbed automatically.
TabChangeResult DecideTabChange(const TabChangeInput& input);

// What the tab shows after the grab that DecideTabChange asked for: the
// grabbed page when the grab made its page file; otherwise the rewritten
// clip from "HTMLBuffer.htm", offering the grab button as for a clip shown
// with Auto Grab off (a page file that is missing tells the user nothing).
TabChangeResult DecideAfterGrab(TabChangeResult decided, bool pageFileMade, const std::filesystem::path& dataFolder);

struct ClearViewInput {
    bool htmlTabActive = false;
    bool panel2Visible = true;
    std::filesystem::path dataFolder;
};

struct ClearViewResult {
    bool clearHtmlBuffer = false;  // make "HTMLBuffer.htm" empty
    std::optional<std::filesystem::path> location;
    bool clearSourceUrl = true;  // Edit1 := empty
    bool grabEnabled = false;
    bool openFolderEnabled = false;
    bool sendEnabled = false;
    bool grabWebPageWithFormattingEnabled = false;
    bool openWebPageFolderEnabled = false;
    bool emailWebPageEnabled = false;
    bool refreshMenuEnabled = false;
    bool stopMenuEnabled = false;
};

// The blanking of the HTML view (ClearHtmlView).
ClearViewResult DecideClearHtmlView(const ClearViewInput& input);

// The path cut so that "file://" + path holds at most 299 characters (cut at
// a character boundary).
std::filesystem::path CutLocation(const std::filesystem::path& path);

}  // namespace sb::web
