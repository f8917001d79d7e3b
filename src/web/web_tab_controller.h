#pragma once
// The viewer's HTML tab: what the web view, the web buttons and the Web menu
// show for the clip on show, the blanking of the view, and reload and stop.
// The decisions come from html_view_state.h; this object applies them.
#include "app/clip_session.h"
#include "store/clip_buffer.h"
#include "store/rule_tables.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QWidget;

namespace sb::web {

class HtmlView;

class WebTabController {
public:
    struct Widgets {
        QTabBar* TabControl1 = nullptr;
        QWidget* WebBrowserHost = nullptr;
        QStackedWidget* ViewerStack = nullptr;
        QWidget* Panel2 = nullptr;
        QWidget* Panel6 = nullptr;
        QWidget* Panel7 = nullptr;
        QLineEdit* Edit1 = nullptr;
        QToolButton* SpeedButton29 = nullptr;  // Previous Item
        QToolButton* SpeedButton30 = nullptr;  // Next Item
        QToolButton* SpeedButton31 = nullptr;  // Grab
        QToolButton* SpeedButton32 = nullptr;  // Refresh
        QToolButton* SpeedButton33 = nullptr;  // Open this Website Folder
        QToolButton* SpeedButton37 = nullptr;  // Send
        QToolButton* SpeedButton38 = nullptr;  // Stop
        QAction* AutoGrabOn1 = nullptr;
        QAction* GrabWebPageWithFormatting1 = nullptr;
        QAction* OpenWebPageFolder1 = nullptr;
        QAction* Emailwebpage1 = nullptr;
        QAction* Refrash1 = nullptr;
        QAction* Stop1 = nullptr;
    };

    // Creates the one browser of the window in WebBrowserHost; its web
    // engine is only started by the first navigation, on the HTML tab.
    WebTabController(Widgets widgets, const std::filesystem::path& dataFolder, store::ClipBuffer& buffer,
                     const app::ClipSession& session, std::string& htmlText, std::string& pageLocation);
    ~WebTabController();
    WebTabController(const WebTabController&) = delete;
    WebTabController& operator=(const WebTabController&) = delete;

    // Shows the clip on show on the active tab of TabControl1.
    void TabControl1Change();
    // Blanks the HTML view and disables the web buttons.
    void ClearHtmlView();
    void Refresh();
    void Stop();
    // Flips "Auto Grab On".
    void ToggleAutoGrab();

    // What the grab and the page folder commands need from the window.
    struct GrabServices {
        const store::ExtensionList* extensions = nullptr;  // HFileExt.dat, loaded at start-up
        std::function<bool(const std::string&)> openUrl;   // the desktop's default handler, one argument
        std::function<void(const QString&)> warn;
    };
    void setGrabServices(GrabServices services) { services_ = std::move(services); }

    // "Grab Integrated Web Page" (SpeedButton31, Ctrl+G): grabs the clip on
    // show, then shows it again.
    void SpeedButton31Click();
    // Rebuilds the page of the clip on show in its page folder from the
    // browsers' caches (nothing when the folder exists already).
    void GrabWebPage();
    // "Open this Website Folder" (SpeedButton33, Open Web Page Folder).
    void SpeedButton33Click();
    // "Go" (SpeedButton1): the address in the Source URL box, in the
    // desktop's web browser.
    void SpeedButton1Click();

    HtmlView& htmlView() { return *htmlView_; }

private:
    void RunCallsHeldByGrab();

    Widgets ui_;
    const std::filesystem::path& dataFolder_;
    store::ClipBuffer& buffer_;
    const app::ClipSession& session_;  // the clip on show
    QMetaObject::Connection viewChanged_;  // a new view blanks the HTML view
    std::string& htmlText_;
    std::string& pageLocation_;
    HtmlView* htmlView_ = nullptr;  // owned by WebBrowserHost
    GrabServices services_;
    // A grab keeps the event loop turning: a tab change or a blanking asked
    // for meanwhile runs when it is done.
    bool grabbing_ = false;
    std::vector<std::function<void()>> afterGrab_;
};

}  // namespace sb::web
