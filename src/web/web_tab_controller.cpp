/*
 * Turns the decisions of DecideTabChange, DecideAfterGrab and DecideClearHtmlView into widget
 * states, scratch-file writes and HtmlView navigations, and runs page grabs and the folder and Go
 * buttons for the clip in the viewer. The HTML text and the page location are strings owned by the
 * window and shared by reference, so the window sees every change made here. TabControl1Change
 * follows a fixed order: gather input, decide, apply the controls, rebuild the HTML text, grab if
 * asked, write the buffer, navigate, then replay held calls. While a grab runs, tab changes and
 * blankings are queued in afterGrab_ and replayed at the end of TabControl1Change.
 */
#include "web/web_tab_controller.h"

#include "store/file_io.h"
#include "web/cache/cache_locations.h"
#include "web/html_rewrite.h"
#include "web/html_view.h"
#include "web/html_view_state.h"
#include "web/page_folder.h"
#include "web/page_grab_runner.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace sb::web {
namespace {

// Index 0 is the text tab; the code treats no other index specially.
constexpr int kHtmlTab = 1;

// The widths of the source URL box and its panels: narrow beside the edit
// tools on the text tab, wide on the HTML tab where those tools are hidden.
struct UrlBoxWidths {
    int panel6 = 0;
    int panel7 = 0;
    int edit1 = 0;
};
constexpr UrlBoxWidths kTextTabWidths{416, 145, 137};
constexpr UrlBoxWidths kHtmlTabWidths{557, 350, 342};

// Panel6 only gets a maximum width and may still shrink, while Panel7 and Edit1 are pinned; for
// example the HTML tab gives 557, 350 and 342.
void ApplyUrlBoxWidths(const WebTabController::Widgets& ui, const UrlBoxWidths& w) {
    ui.Panel6->setMaximumWidth(w.panel6);
    ui.Panel7->setFixedWidth(w.panel7);
    ui.Edit1->setFixedWidth(w.edit1);
}

void ApplyWebControls(const WebTabController::Widgets& ui, const WebControls& c) {
    ui.SpeedButton31->setEnabled(c.grabEnabled);
    ui.SpeedButton33->setEnabled(c.openFolderEnabled);
    ui.SpeedButton37->setEnabled(c.sendEnabled);
    ui.SpeedButton37->setVisible(c.sendVisible);
    ui.SpeedButton38->setVisible(c.stopVisible);
    // An unset optional leaves the widget as it is; the same holds for memoVisible and
    // panel2Visible below.
    if (c.refreshEnabled) ui.SpeedButton32->setEnabled(*c.refreshEnabled);
    // The browser has its own tool tips; the list's step buttons keep quiet there.
    ui.SpeedButton29->setToolTip(c.navigationHintsShown ? QStringLiteral("Previous Item") : QString());
    ui.SpeedButton30->setToolTip(c.navigationHintsShown ? QStringLiteral("Next Item") : QString());
    // true shows stack page 0, the memo, and false shows page 1.
    if (c.memoVisible) ui.ViewerStack->setCurrentIndex(*c.memoVisible ? 0 : 1);
    if (c.panel2Visible) ui.Panel2->setVisible(*c.panel2Visible);

    ui.GrabWebPageWithFormatting1->setEnabled(c.grabWebPageWithFormattingEnabled);
    ui.OpenWebPageFolder1->setEnabled(c.openWebPageFolderEnabled);
    ui.Emailwebpage1->setEnabled(c.emailWebPageEnabled);
    ui.Refrash1->setEnabled(c.refreshMenuEnabled);
    ui.Stop1->setEnabled(c.stopMenuEnabled);
}

}  // namespace

WebTabController::WebTabController(Widgets widgets, const std::filesystem::path& dataFolder, store::ClipBuffer& buffer,
                                   const app::ClipSession& session, std::string& htmlText, std::string& pageLocation)
    : ui_(widgets), dataFolder_(dataFolder), buffer_(buffer), session_(session), htmlText_(htmlText),
      pageLocation_(pageLocation) {
    // WebBrowserHost is the parent and owns the view; this object never deletes it.
    htmlView_ = new HtmlView(ui_.WebBrowserHost);
    htmlView_->setDataFolder(dataFolder_);
    ui_.WebBrowserHost->layout()->addWidget(htmlView_);
    // The HTML tab on show is blanked when another view is selected.
    viewChanged_ = QObject::connect(&session_, &app::ClipSession::viewChanged, [this](bool clipStays) {
        if (!clipStays && ui_.TabControl1->currentIndex() == kHtmlTab) ClearHtmlView();
    });
}

WebTabController::~WebTabController() { QObject::disconnect(viewChanged_); }

void WebTabController::TabControl1Change() {
    // A grab keeps the event loop turning, so this call can arrive in the middle of one. It is
    // queued and replayed by RunCallsHeldByGrab.
    if (grabbing_) {
        afterGrab_.push_back([this] { TabControl1Change(); });
        return;
    }
    const auto& df = dataFolder_;
    // The record the HTML tab shows: the clip being shown or on show, or the
    // clip just captured; none when the view holds no clip.
    const store::ClipRecord* clip = session_.clipInViewer() ? &session_.record() : nullptr;

    TabChangeInput in;
    in.tabIndex = ui_.TabControl1->currentIndex();
    in.hasClip = clip != nullptr;
    // With no clip, the kind falls back to ckText and the folder name stays empty, so no page file
    // is looked up.
    in.clipKind = clip ? clip->Kind : store::ckText;
    in.pageFolderName = clip ? PageFolderName(*clip) : std::string();
    if (clip) {
        in.pageFileOnDisk = FindPageFile(df, in.pageFolderName);
        in.pageFileExists = in.pageFileOnDisk.has_value();
    }
    in.autoGrabOn = ui_.AutoGrabOn1->isChecked();
    in.dataFolder = df;
    // isHidden reads the panel's own flag, so the answer does not depend on whether its parents
    // are shown.
    in.panel2VisibleNow = !ui_.Panel2->isHidden();

    TabChangeResult out = DecideTabChange(in);
    ApplyWebControls(ui_, out.controls);
    // Tab indexes other than 0 and 1 leave the widths as they are.
    if (in.tabIndex == 0) ApplyUrlBoxWidths(ui_, kTextTabWidths);
    if (in.tabIndex == kHtmlTab) ApplyUrlBoxWidths(ui_, kHtmlTabWidths);
    // This may be replaced below by out.location; with no page file the location is cleared.
    pageLocation_ = out.pageFile ? out.pageFile->string() : std::string();

    // The text is also rebuilt before a grab, because GrabWebPage sends htmlText_ as the page to
    // rebuild.
    const bool rewrite = out.htmlBuffer == HtmlBufferWrite::Rewritten || out.callGrabWebPage;
    if (rewrite) {
        // Every showing starts again from the stored HTML part; an unreadable
        // buffer gives an empty page.
        store::ClipRecord part;
        // The record only carries the offset and length of the session's HTML part to
        // ReadHtmlBlock.
        part.HtmlOffset = session_.htmlPartOffset();
        part.HtmlLength = session_.htmlPartLength();
        const std::string html = buffer_.ReadHtmlBlock(part).value_or(std::string());
        htmlText_ = RewriteHtmlForView(html, in.clipKind);
    }
    if (out.callGrabWebPage) {
        GrabWebPage();
        // No page file after the grab: the rewritten clip itself is shown.
        out = DecideAfterGrab(std::move(out), FindPageFile(df, in.pageFolderName).has_value(), df);
        ApplyWebControls(ui_, out.controls);
    }
    // A scratch file that cannot be written leaves its old page in view.
    if (out.htmlBuffer == HtmlBufferWrite::Rewritten) (void)WriteHtmlBuffer(df, htmlText_);
    if (out.htmlBuffer == HtmlBufferWrite::Empty) (void)ClearHtmlBuffer(df);
    if (out.location) {
        pageLocation_ = out.location->string();
        htmlView_->setVisible(true);
        htmlView_->navigate(*out.location);
    }
    // Held calls run last, after this showing has been fully applied.
    RunCallsHeldByGrab();
}

void WebTabController::ClearHtmlView() {
    if (grabbing_) {
        afterGrab_.push_back([this] { ClearHtmlView(); });
        return;
    }
    ClearViewInput in;
    in.htmlTabActive = ui_.TabControl1->currentIndex() == kHtmlTab;
    in.panel2Visible = !ui_.Panel2->isHidden();
    in.dataFolder = dataFolder_;
    const ClearViewResult out = DecideClearHtmlView(in);

    if (out.clearHtmlBuffer) (void)ClearHtmlBuffer(dataFolder_);
    if (out.location) {
        pageLocation_ = out.location->string();
        htmlView_->navigate(*out.location);
    }
    if (out.clearSourceUrl) ui_.Edit1->clear();
    // Only enabled states are set here; visibility and widths keep what the last tab change gave
    // them.
    ui_.SpeedButton31->setEnabled(out.grabEnabled);
    ui_.SpeedButton33->setEnabled(out.openFolderEnabled);
    ui_.SpeedButton37->setEnabled(out.sendEnabled);
    ui_.GrabWebPageWithFormatting1->setEnabled(out.grabWebPageWithFormattingEnabled);
    ui_.OpenWebPageFolder1->setEnabled(out.openWebPageFolderEnabled);
    ui_.Emailwebpage1->setEnabled(out.emailWebPageEnabled);
    ui_.Refrash1->setEnabled(out.refreshMenuEnabled);
    ui_.Stop1->setEnabled(out.stopMenuEnabled);
}

void WebTabController::Refresh() { htmlView_->refresh(); }

void WebTabController::Stop() { htmlView_->stop(); }

void WebTabController::SpeedButton31Click() {
    // GrabWebPage may do nothing (grab running, no clip), but the redisplay still happens.
    GrabWebPage();
    TabControl1Change();
}

void WebTabController::GrabWebPage() {
    // The grabbing_ check stops a second grab from starting while the event loop turns inside
    // RunGrab.
    if (grabbing_ || !session_.clipInViewer()) return;
    const store::ClipRecord& clip = session_.record();
    GrabJob job;
    job.input.dataFolder = dataFolder_;
    job.input.pageFolderName = PageFolderName(clip);
    job.input.htmlText = htmlText_;
    job.input.sourceUrl = clip.SourceUrl;
    if (services_.extensions) job.input.extensions = *services_.extensions;
    job.cacheSetting = ReadCacheSetting(dataFolder_);
    job.cacheRoot = cache::UserCacheFolder();
    job.home = cache::UserHomeFolder();
    // The limits are copied out because job is moved into RunGrab on the next lines.
    const GrabLimits limits = job.input.limits;

    grabbing_ = true;
    // With no host the grab runs without a parent window.
    const GrabResult result = RunGrab(std::move(job), ui_.WebBrowserHost ? ui_.WebBrowserHost->window() : nullptr);
    grabbing_ = false;
    // An empty message, or no warn callback, means the grab ends silently.
    if (const std::string message = GrabEndMessage(result, limits); !message.empty() && services_.warn)
        services_.warn(QString::fromStdString(message));
}

void WebTabController::RunCallsHeldByGrab() {
    std::vector<std::function<void()>> pending;
    // The queue is swapped out first, so a call that queues itself again lands in a fresh list
    // instead of the one being walked.
    pending.swap(afterGrab_);
    for (auto& call : pending) call();
}

void WebTabController::SpeedButton33Click() {
    if (!session_.clipInViewer()) return;
    const std::string name = PageFolderName(session_.record());
    // The folder name is stored even when the folder turns out to be missing below.
    pageLocation_ = name;
    const std::optional<std::filesystem::path> folder = PageFolderPath(dataFolder_, name);
    std::error_code ec;
    const std::filesystem::path onDisk =
        folder ? store::ResolveCaseInsensitive(dataFolder_, folder->filename().string()) : std::filesystem::path();
    if (!folder || !std::filesystem::is_directory(onDisk, ec)) {
        if (services_.warn)
            services_.warn(QStringLiteral("The web page folder \"%1\" does not exist.")
                               .arg(QString::fromStdString((dataFolder_ / name).string())));
        return;
    }
    // Without an openUrl callback nothing happens; a false result warns only when warn is set.
    if (services_.openUrl && !services_.openUrl(onDisk.string()) && services_.warn)
        services_.warn(QStringLiteral("The web page folder \"%1\" could not be opened.")
                           .arg(QString::fromStdString(onDisk.string())));
}

void WebTabController::SpeedButton1Click() {
    // Whatever the box holds, edited or not, goes to the browser as one
    // argument; a browser that cannot be started shows nothing.
    const std::string address = ui_.Edit1->text().toStdString();
    // An empty box is not passed to the browser.
    if (services_.openUrl && !address.empty()) (void)services_.openUrl(address);
}

void WebTabController::ToggleAutoGrab() { ui_.AutoGrabOn1->setChecked(!ui_.AutoGrabOn1->isChecked()); }

}  // namespace sb::web
