// The viewer's HTML tab: what the web view, the web buttons and the Web menu
// show for the clip on show, and the blanking of the view.
#include "main_window.h"

#include "browse/clip_list_model.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "web/html_rewrite.h"
#include "web/html_view.h"
#include "web/html_view_state.h"
#include "web/page_folder.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace sb::shell {
namespace {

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

void ApplyUrlBoxWidths(MainWindowUi& ui, const UrlBoxWidths& w) {
    ui.Panel6->setMaximumWidth(w.panel6);
    ui.Panel7->setFixedWidth(w.panel7);
    ui.Edit1->setFixedWidth(w.edit1);
}

void ApplyWebControls(MainWindowUi& ui, const web::WebControls& c) {
    ui.SpeedButton31->setEnabled(c.grabEnabled);
    ui.SpeedButton33->setEnabled(c.openFolderEnabled);
    ui.SpeedButton37->setEnabled(c.sendEnabled);
    ui.SpeedButton37->setVisible(c.sendVisible);
    ui.SpeedButton38->setVisible(c.stopVisible);
    if (c.refreshEnabled) ui.SpeedButton32->setEnabled(*c.refreshEnabled);
    // The browser has its own tool tips; the list's step buttons keep quiet there.
    ui.SpeedButton29->setToolTip(c.navigationHintsShown ? QStringLiteral("Previous Item") : QString());
    ui.SpeedButton30->setToolTip(c.navigationHintsShown ? QStringLiteral("Next Item") : QString());
    if (c.memoVisible) ui.ViewerStack->setCurrentIndex(*c.memoVisible ? 0 : 1);
    if (c.panel2Visible) ui.Panel2->setVisible(*c.panel2Visible);

    ui.GrabWebPageWithFormatting1->setEnabled(c.grabWebPageWithFormattingEnabled);
    ui.OpenWebPageFolder1->setEnabled(c.openWebPageFolderEnabled);
    ui.Emailwebpage1->setEnabled(c.emailWebPageEnabled);
    ui.Refrash1->setEnabled(c.refreshMenuEnabled);
    ui.Stop1->setEnabled(c.stopMenuEnabled);
}

}  // namespace

void TForm1::ConnectWebCommands() {
    // One browser for the life of the window; its web engine is only started
    // by the first navigation, which happens on the HTML tab.
    htmlView_ = new web::HtmlView(ui_.WebBrowserHost);
    ui_.WebBrowserHost->layout()->addWidget(htmlView_);

    connect(ui_.SpeedButton32, &QToolButton::clicked, this, &TForm1::SpeedButton32Click);
    connect(ui_.Refrash1, &QAction::triggered, this, &TForm1::SpeedButton32Click);
    connect(ui_.SpeedButton38, &QToolButton::clicked, this, &TForm1::SpeedButton38Click);
    connect(ui_.Stop1, &QAction::triggered, this, &TForm1::SpeedButton38Click);
    // "Auto Grab On" is a checkable action: triggering it flips its mark,
    // and that mark is the switch the tab change reads.
}

const store::ClipRecord* TForm1::WebClipOnShow() const {
    return state_.ClipInViewer ? &state_.CurrentRecord : nullptr;
}

void TForm1::TabControl1Change() {
    const auto& df = state_.DataFolder;
    const store::ClipRecord* clip = WebClipOnShow();

    web::TabChangeInput in;
    in.tabIndex = ui_.TabControl1->currentIndex();
    in.hasClip = clip != nullptr;
    in.clipKind = clip ? clip->Kind : store::ckText;
    in.pageFolderName = clip ? web::PageFolderName(*clip) : std::string();
    if (clip) {
        in.pageFileOnDisk = web::FindPageFile(df, in.pageFolderName);
        in.pageFileExists = in.pageFileOnDisk.has_value();
    }
    in.autoGrabOn = ui_.AutoGrabOn1->isChecked();
    in.dataFolder = df;
    in.panel2VisibleNow = !ui_.Panel2->isHidden();

    const web::TabChangeResult out = web::DecideTabChange(in);
    ApplyWebControls(ui_, out.controls);
    if (in.tabIndex == 0) ApplyUrlBoxWidths(ui_, kTextTabWidths);
    if (in.tabIndex == kHtmlTab) ApplyUrlBoxWidths(ui_, kHtmlTabWidths);
    state_.PageLocation = out.pageFile ? out.pageFile->string() : std::string();

    const bool rewrite = out.htmlBuffer == web::HtmlBufferWrite::Rewritten || out.callGrabWebPage;
    if (rewrite) {
        // Every showing starts again from the stored HTML part; an unreadable
        // buffer gives an empty page.
        store::ClipRecord part;
        part.HtmlOffset = state_.HtmlPartOffset;
        part.HtmlLength = state_.HtmlPartLength;
        const std::string html = buffer_.ReadHtmlBlock(part).value_or(std::string());
        state_.HtmlText = web::RewriteHtmlForView(html, in.clipKind);
    }
    // A scratch file that cannot be written leaves its old page in view.
    if (out.htmlBuffer == web::HtmlBufferWrite::Rewritten) (void)web::WriteHtmlBuffer(df, state_.HtmlText);
    if (out.htmlBuffer == web::HtmlBufferWrite::Empty) (void)web::ClearHtmlBuffer(df);
    if (out.callGrabWebPage) {
        // Auto Grab would rebuild the page into its page folder here. The
        // grab is not part of this program yet, so no page file is made and
        // the view goes to where it would be, where the browser reports the
        // missing file, just as after a grab that found nothing to save.
    }
    if (out.location) {
        state_.PageLocation = out.location->string();
        htmlView_->setVisible(true);
        htmlView_->navigate(*out.location);
    }
}

void TForm1::ClearHtmlView() {
    web::ClearViewInput in;
    in.htmlTabActive = ui_.TabControl1->currentIndex() == kHtmlTab;
    in.panel2Visible = !ui_.Panel2->isHidden();
    in.dataFolder = state_.DataFolder;
    const web::ClearViewResult out = web::DecideClearHtmlView(in);

    if (out.clearHtmlBuffer) (void)web::ClearHtmlBuffer(state_.DataFolder);
    if (out.location) {
        state_.PageLocation = out.location->string();
        htmlView_->navigate(*out.location);
    }
    if (out.clearSourceUrl) ui_.Edit1->clear();
    ui_.SpeedButton31->setEnabled(out.grabEnabled);
    ui_.SpeedButton33->setEnabled(out.openFolderEnabled);
    ui_.SpeedButton37->setEnabled(out.sendEnabled);
    ui_.GrabWebPageWithFormatting1->setEnabled(out.grabWebPageWithFormattingEnabled);
    ui_.OpenWebPageFolder1->setEnabled(out.openWebPageFolderEnabled);
    ui_.Emailwebpage1->setEnabled(out.emailWebPageEnabled);
    ui_.Refrash1->setEnabled(out.refreshMenuEnabled);
    ui_.Stop1->setEnabled(out.stopMenuEnabled);
}

void TForm1::SpeedButton32Click() { htmlView_->refresh(); }

void TForm1::SpeedButton38Click() { htmlView_->stop(); }

void TForm1::AutoGrabOn1Click() { ui_.AutoGrabOn1->setChecked(!ui_.AutoGrabOn1->isChecked()); }

}  // namespace sb::shell
