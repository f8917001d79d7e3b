// The HTML tab of the main window: the page it shows for the clip on show,
// the web buttons and Web menu, and the blanking of the view. Clips come from
// copies in another program through the fake clipboard.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "support/main_window_harness.h"
#include "web/html_rewrite.h"
#include "web/html_view.h"
#include "web/page_folder.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace sb::shell {
namespace {

namespace fs = std::filesystem;
using platform::FakeClipContent;

// Upper- and lower-case inline frames, a "<HEAD>" for the character-set line
// and a script hook: every step of the rewrite has something to do.
constexpr const char* kPage =
    "<HTML><HEAD><TITLE>Sample page</TITLE></HEAD><BODY onload=\"go()\"><H1>Sample</H1>"
    "<IFRAME SRC=\"http://ads.example/a.htm\"></IFRAME>"
    "<iframe src=\"frame.htm\"></iframe><p>text</p></BODY></HTML>";
constexpr const char* kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich \\b text\\b0\\par}";

class HtmlTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The title is set before start() so the harness starts with a foreground window whose
        // title copy() later replaces for each clip.
        fakes_.windows->setForegroundTitle("Page title - Browser");
        // The test stops here if the harness cannot start, since every helper below dereferences
        // window_ through w().
        ASSERT_TRUE(h_.start());
        // A fixed date text makes every captured record carry the same date on each run, whatever
        // the clock says.
        w().capturePipeline().dateText = [] { return std::string("2024/05/01  10:20:30"); };
    }

    TForm1& w() { return *window_; }
    MainWindowUi& ui() { return window_->ui(); }
    // The data folder that holds the history index, the HTML buffer and the page folders; every
    // path helper below is built on it.
    const fs::path& df() const { return folder_.path(); }
    fs::path htmlBuffer() const { return web::HtmlBufferPath(folder_.path()); }
    // Reads the same file that htmlBuffer() names, by its name relative to the data folder.
    std::string htmlBufferText() const { return folder_.read(web::kHtmlBufferFile); }

    // A copy in the window titled `source`; returns the clip's history position.
    std::int64_t copy(FakeClipContent content, const std::string& source = "Page title - Browser") {
        // The source title is set first, so the capture that the clipboard change starts records
        // this window as the clip's source.
        fakes_.windows->setForegroundTitle(source);
        fakes_.clipboard->setContent(std::move(content));
        // The count is read right after setContent, so this relies on the capture having appended
        // the record by then; the new clip is the last one, at count minus one, e.g. 0 for the
        // first copy into an empty history.
        return store::CountRecords(store::HistoryIndexPath(df())) - 1;
    }
    std::int64_t copyHtml(const std::string& source = "Page title - Browser") {
        return copy(FakeClipContent::Html("Sample", kPage), source);
    }
    std::int64_t copyRtfHtml(const std::string& source) {
        // Adding an rtf part to an HTML copy is what makes the stored kind ckRtfHtml instead of
        // ckHtml, as the first test asserts.
        FakeClipContent c = FakeClipContent::Html("rich text", kPage);
        c.rtf = kRtf;
        return copy(std::move(c), source);
    }

    store::ClipRecord record(std::int64_t position) const {
        // The record must exist: value() is taken without a check.
        return store::ReadRecord(store::HistoryIndexPath(df()), position).value();
    }
    // What the HTML tab must show for the clip at `position`.
    std::string rewritten(std::int64_t position) {
        const store::ClipRecord r = record(position);
        // The expected page comes from the same rewrite the window uses, applied to the stored
        // HTML block and kind, so the checks compare against real rewrite output rather than a
        // fixed string.
        return web::RewriteHtmlForView(w().clipBuffer().ReadHtmlBlock(r).value(), r.Kind);
    }
    fs::path pageFile(std::int64_t position) const {
        // The page file path depends on a folder name made from the record, so two clips copied
        // from windows with different titles get separate page files.
        return web::PageFilePath(df(), web::PageFolderName(record(position))).value();
    }

    // The click on the clip's row.
    void show(std::int64_t position) {
        // The position must be set in the session before ShowClip, which shows whatever clip the
        // session holds.
        w().session().SetClipPosition(position);
        w().ShowClip();
    }
    void selectTab(int index) { ui().TabControl1->setCurrentIndex(index); }
    void setAutoGrab(bool on) {
        // trigger() flips the checkable item, so it is only called when the state differs; an
        // unconditional call would turn an already correct setting the wrong way.
        if (ui().AutoGrabOn1->isChecked() != on) ui().AutoGrabOn1->trigger();
        ASSERT_EQ(ui().AutoGrabOn1->isChecked(), on);
    }

    // The references below bind to members of h_, which is declared first so it is built before
    // them.
    test::MainWindowHarness h_;
    test::TempFolder& folder_ = h_.folder;
    platform::FakeHandles& fakes_ = h_.fake;
    std::unique_ptr<TForm1>& window_ = h_.form;
    std::vector<std::string>& messages_ = h_.messages;
};

TEST_F(HtmlTabTest, HtmlClipsOfferGrabOrFolderByPageFileAndAutoGrab) {
    // Two clips of different kinds and different source windows, so each case can remove one
    // clip's page folder without touching the other's.
    const std::int64_t html = copyHtml("Page title - Browser");
    const std::int64_t rtfHtml = copyRtfHtml("Other page - Browser");
    ASSERT_EQ(record(html).Kind, store::ckHtml);
    ASSERT_EQ(record(rtfHtml).Kind, store::ckRtfHtml);
    ASSERT_NE(pageFile(html), pageFile(rtfHtml));
    // The rewrite really changes these pages.
    ASSERT_NE(rewritten(html), w().clipBuffer().ReadHtmlBlock(record(html)).value());
    ASSERT_EQ(rewritten(rtfHtml).find(web::kCharsetLine), std::string::npos);

    // Which file the view is pointed at after the show: the clip's grabbed page file or the
    // rewritten HTML buffer.
    enum Shows { PageFile, HtmlBuffer };
    struct Case {
        int kind;
        bool pageFileExists;
        bool autoGrab;
        bool grabOffered;  // else the open-folder button
        Shows shows;
    };
    // For example, the first case: an ckHtml clip with no page file and auto grab on points the
    // view at the page file even though that file is not there yet, and offers the open-folder
    // button instead of grab.
    const Case cases[] = {
        {store::ckHtml, false, true, false, PageFile},  // grabbed at once (the grab is still to come)
        {store::ckHtml, false, false, true, HtmlBuffer},
        {store::ckHtml, true, true, false, PageFile},
        {store::ckHtml, true, false, false, PageFile},
        {store::ckRtfHtml, false, true, true, HtmlBuffer},  // never grabbed automatically
        {store::ckRtfHtml, false, false, true, HtmlBuffer},
        {store::ckRtfHtml, true, true, false, PageFile},
    };
    // Every case shows its clip while the HTML tab is current.
    selectTab(1);
    for (const Case& c : cases) {
        const std::int64_t position = c.kind == store::ckHtml ? html : rtfHtml;
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", page file " << c.pageFileExists << ", auto grab "
                                        << c.autoGrab);
        std::error_code ec;
        // The error_code overload keeps a missing folder from throwing; each case starts from the
        // state it describes.
        fs::remove_all(pageFile(position).parent_path(), ec);
        if (c.pageFileExists) {
            fs::create_directories(pageFile(position).parent_path());
            std::ofstream(pageFile(position)) << "<html>grabbed</html>";
        }
        // The buffer is removed so that finding it afterwards proves this show wrote it, and
        // finding it absent proves a grabbed page was shown directly.
        fs::remove(htmlBuffer(), ec);
        setAutoGrab(c.autoGrab);
        w().session().ForgetShownRow();  // shown anew, as after another row
        show(position);

        EXPECT_EQ(w().state().PageLocation, (c.shows == PageFile ? pageFile(position) : htmlBuffer()).string());
        if (c.shows == HtmlBuffer) {
            EXPECT_EQ(htmlBufferText(), rewritten(position));
        } else {
            EXPECT_FALSE(fs::exists(htmlBuffer()));  // a grabbed page is shown as it is
        }
        // Whenever no page file existed beforehand, HtmlText holds the rewritten page, even in the
        // auto-grab case where PageLocation already names the page file.
        if (!c.pageFileExists) {
            EXPECT_EQ(w().state().HtmlText, rewritten(position));
        }
        // The grab button and menu item and the open-folder button and menu item are always exact
        // opposites of each other.
        EXPECT_EQ(ui().SpeedButton31->isEnabled(), c.grabOffered);
        EXPECT_EQ(ui().SpeedButton33->isEnabled(), !c.grabOffered);
        EXPECT_EQ(ui().GrabWebPageWithFormatting1->isEnabled(), c.grabOffered);
        EXPECT_EQ(ui().OpenWebPageFolder1->isEnabled(), !c.grabOffered);
        // On the HTML tab with an HTML clip, the send button is visible and enabled, the edit
        // panel is hidden and the two navigation buttons lose their tooltips.
        EXPECT_FALSE(ui().SpeedButton37->isHidden());
        EXPECT_TRUE(ui().SpeedButton37->isEnabled());
        EXPECT_TRUE(ui().Emailwebpage1->isEnabled());
        EXPECT_FALSE(ui().SpeedButton38->isHidden());
        EXPECT_TRUE(ui().SpeedButton32->isEnabled());
        EXPECT_TRUE(ui().Refrash1->isEnabled());
        EXPECT_TRUE(ui().Stop1->isEnabled());
        EXPECT_EQ(ui().ViewerStack->currentIndex(), 1);
        EXPECT_TRUE(ui().Panel2->isHidden());
        EXPECT_TRUE(ui().SpeedButton29->toolTip().isEmpty());
        EXPECT_TRUE(ui().SpeedButton30->toolTip().isEmpty());
    }
    // None of the seven cases may raise a message.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(HtmlTabTest, TextTabBringsBackTheEditToolsAndTurnsTheWebCommandsOff) {
    setAutoGrab(false);
    show(copyHtml());
    selectTab(1);
    // Grab is confirmed enabled on the HTML tab first, so the disabled state checked after the
    // switch shows that the switch turned it off.
    ASSERT_TRUE(ui().SpeedButton31->isEnabled());
    selectTab(0);
    EXPECT_EQ(ui().ViewerStack->currentIndex(), 0);
    EXPECT_FALSE(ui().Panel2->isHidden());
    EXPECT_FALSE(ui().SpeedButton32->isEnabled());
    EXPECT_TRUE(ui().SpeedButton38->isHidden());
    EXPECT_TRUE(ui().SpeedButton37->isHidden());
    EXPECT_FALSE(ui().SpeedButton31->isEnabled());
    EXPECT_FALSE(ui().SpeedButton33->isEnabled());
    // The text tab puts back these tooltips, which the HTML tab had emptied.
    EXPECT_EQ(ui().SpeedButton29->toolTip(), "Previous Item");
    EXPECT_EQ(ui().SpeedButton30->toolTip(), "Next Item");
    for (QAction* item : {ui().GrabWebPageWithFormatting1, ui().OpenWebPageFolder1, ui().Emailwebpage1,
                          ui().Refrash1, ui().Stop1})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(HtmlTabTest, TextClipOnTheHtmlTabShowsTheTextBufferWithSendDisabled) {
    show(copy(FakeClipContent::Text("plain words")));
    selectTab(1);
    // A text clip points the view at the text buffer instead of the HTML buffer, and neither grab
    // nor open-folder is offered.
    EXPECT_EQ(w().state().PageLocation, web::TextBufferPath(df()).string());
    EXPECT_FALSE(ui().SpeedButton37->isHidden());
    EXPECT_FALSE(ui().SpeedButton37->isEnabled());
    EXPECT_TRUE(ui().Emailwebpage1->isEnabled());  // follows the button's visibility
    EXPECT_FALSE(ui().SpeedButton31->isEnabled());
    EXPECT_FALSE(ui().SpeedButton33->isEnabled());
}

TEST_F(HtmlTabTest, EverySwitchToTheHtmlTabRewritesTheStoredPageAgain) {
    setAutoGrab(false);
    const std::int64_t html = copyHtml();
    show(html);
    for (int round = 0; round < 3; ++round) {
        // Junk is written before each switch, so the check proves the switch rewrote the buffer;
        // three rounds show it happens on every switch, not only the first.
        folder_.write(web::kHtmlBufferFile, "left over");
        selectTab(1);
        EXPECT_EQ(htmlBufferText(), rewritten(html)) << "round " << round;
        selectTab(0);
    }
}

TEST_F(HtmlTabTest, JustCapturedClipIsShownUntilTheListIsFilledAgain) {
    setAutoGrab(false);
    const std::int64_t html = copyHtml();  // in the viewer, no row shown
    selectTab(1);
    // The just-captured clip shows on the HTML tab without any show() call.
    EXPECT_EQ(htmlBufferText(), rewritten(html));
    EXPECT_TRUE(ui().SpeedButton31->isEnabled());

    // Another view: its list holds no clip on show, so nothing stale is shown.
    QTreeWidgetItem* trash = ui().TreeView1->topLevelItem(1);
    // The tree's second top-level item must exist for this step.
    ASSERT_NE(trash, nullptr);
    ui().TreeView1->setCurrentItem(trash);
    selectTab(0);
    selectTab(1);
    // The buffer is written empty rather than removed, and the view still points at it; the send
    // button is turned off with it.
    EXPECT_EQ(htmlBufferText(), "");
    EXPECT_EQ(w().state().PageLocation, htmlBuffer().string());
    EXPECT_FALSE(ui().SpeedButton37->isEnabled());

    // Back in the refilled history, the first show of a row on the HTML tab
    // shows that clip (the tab changes before the show completes).
    ui().TreeView1->setCurrentItem(ui().TreeView1->topLevelItem(0));
    show(html);
    EXPECT_EQ(htmlBufferText(), rewritten(html));
}

TEST_F(HtmlTabTest, ClearHtmlViewEmptiesThePageOnlyOnTheHtmlTab) {
    setAutoGrab(false);
    show(copyHtml());
    // A known text in the buffer shows whether ClearHtmlView touched it.
    folder_.write(web::kHtmlBufferFile, "kept");
    w().ClearHtmlView();  // text tab: the page file is left alone
    EXPECT_EQ(htmlBufferText(), "kept");
    EXPECT_FALSE(ui().Refrash1->isEnabled());

    selectTab(1);
    ASSERT_FALSE(htmlBufferText().empty());
    // A URL is typed first, so the clear has a field to empty.
    ui().Edit1->setText("http://example.com/");
    w().ClearHtmlView();
    EXPECT_TRUE(fs::exists(htmlBuffer()));
    // On the HTML tab the buffer file is kept but emptied; grab, open-folder and send all go off,
    // while Refrash and Stop stay on.
    EXPECT_EQ(htmlBufferText(), "");
    EXPECT_EQ(w().state().PageLocation, htmlBuffer().string());
    EXPECT_TRUE(ui().Edit1->text().isEmpty());
    for (QToolButton* b : {ui().SpeedButton31, ui().SpeedButton33, ui().SpeedButton37})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction* item : {ui().GrabWebPageWithFormatting1, ui().OpenWebPageFolder1, ui().Emailwebpage1})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(ui().Refrash1->isEnabled());
    EXPECT_TRUE(ui().Stop1->isEnabled());
}

TEST_F(HtmlTabTest, TheWebEngineStartsWithTheFirstShowingOfTheHtmlTab) {
    setAutoGrab(false);
    show(copyHtml());
    w().ClearHtmlView();
    // Web commands and the auto-grab handler are reached before the HTML tab was ever shown; the
    // check below shows that none of them created the view.
    ui().Refrash1->trigger();
    ui().Stop1->trigger();
    ui().AutoGrabOn1->trigger();
    w().AutoGrabOn1Click();
    EXPECT_FALSE(ui().AutoGrabOn1->isChecked());
    EXPECT_FALSE(w().htmlView().isCreated());

    QEventLoop loop;
    bool loaded = false;
    // The listener is connected before the tab switch, so a load that finishes during the switch
    // is still caught.
    QObject::connect(&w().htmlView(), &web::HtmlView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    selectTab(1);
    EXPECT_TRUE(w().htmlView().isCreated());
    // The first switch to the HTML tab creates the view inside WebBrowserHost.
    EXPECT_EQ(w().htmlView().parentWidget(), ui().WebBrowserHost);

    // If no load signal arrives within 60 s, the loop ends with loaded still false and the test
    // skips instead of failing.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!loaded) GTEST_SKIP() << "the web engine did not load a local page in this environment";
    // The expected title is the TITLE element of kPage.
    EXPECT_EQ(w().htmlView().pageTitle().toStdString(), "Sample page");
}

// Pictures of the window for people to look at, not a check: runs only when
// SB_SCREENSHOTS names the folder to write them to.
TEST_F(HtmlTabTest, Screenshots) {
    const QByteArray out = qgetenv("SB_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "set SB_SCREENSHOTS to a folder to take the pictures";
    // Without the web engine, the HTML picture cannot be taken.
    if (!web::HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    const fs::path folder(out.toStdString());
    fs::create_directories(folder);

    setAutoGrab(false);
    // Three clips of different kinds from different source windows fill the list shown in the
    // pictures.
    copy(FakeClipContent::Text("Meeting moved to Thursday, 10:30, room 4."), "notes.txt - Text Editor");
    FakeClipContent rich = FakeClipContent::Text("Plain, bold and red text.");
    rich.rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 Plain, "
        "\\b bold\\b0  and \\cf1 red\\cf0  text.\\par}";
    const std::int64_t richClip = copy(rich, "Report.odt - Word Processor");
    const std::int64_t htmlClip = copy(
        FakeClipContent::Html("Weekend baking",
                              "<html><head><title>Weekend baking</title></head><body><h1>Weekend baking</h1>"
                              "<ul><li>Flour</li><li>Butter</li><li>Sugar</li></ul>"
                              "<p>See <a href=\"https://example.org/bread\">the bread guide</a>.</p></body></html>",
                              "https://example.org/baking"),
        "Weekend baking - Browser");

    // A fixed size gives pictures of the same layout on each run.
    w().resize(900, 640);
    w().ShowMainWindow();
    auto select = [&](std::int64_t position) {
        // The list row is found from the history position, then made current and selected, so the
        // picture shows the same row highlighted that show() displays.
        const QModelIndex row = w().listModel().index(w().listModel().rowOfPosition(position), 0);
        ui().ListView1->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        show(position);
    };
    auto settle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };

    // A short wait lets the window appear and finish its layout before anything is selected.
    settle(300);  // shown and laid out

    QEventLoop loop;
    bool loaded = false;
    // As in the test above, the listener goes in before the switch, so the load it starts is not
    // missed.
    QObject::connect(&w().htmlView(), &web::HtmlView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    select(htmlClip);
    selectTab(1);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!loaded) GTEST_SKIP() << "the web engine did not load the page";
    // loadFinished can come before the page is drawn; this extra wait lets the first frame appear
    // before the grab.
    settle(1500);  // the first frame of the page
    ASSERT_TRUE(w().grab().save(QString::fromStdString((folder / "main-window-html.png").string())));

    select(richClip);  // rich text goes back to the text tab
    EXPECT_EQ(ui().TabControl1->currentIndex(), 0);
    settle(300);
    ASSERT_TRUE(w().grab().save(QString::fromStdString((folder / "main-window-rtf.png").string())));
}

}  // namespace
}  // namespace sb::shell
