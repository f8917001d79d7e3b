// The page grab and the page folder commands in the main window: a clip
// copied from a page that a real Chromium cached (the entries in fixtures/),
// grabbed by Auto Grab on show and by Ctrl+G; Open Web Page Folder and Go
// through the fake desktop.
#include "support/main_window_harness.h"
#include "web/cache/cache_locations.h"
#include "web/html_view.h"
#include "web/page_folder.h"
#include "web/scratch_files.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sb::web {
namespace {

namespace fs = std::filesystem;
using platform::FakeClipContent;

const fs::path kFixtures = SB_WEB_FIXTURES;
constexpr const char* kPageUrl = "http://127.0.0.1:18765/index.html";

// What Chromium puts on the clipboard for a selection of the test page:
// addresses made absolute, plus one relative reference into a sub-folder.
constexpr const char* kCopiedHtml =
    "<LINK rel=\"stylesheet\" href=\"http://127.0.0.1:18765/style.css\">"
    "<H1>Cache test page</H1><P>Three pictures, one sheet.</P>"
    "<IMG src=\"img/red.png\" alt=\"red\"><IMG src=\"http://127.0.0.1:18765/blue.png\" alt=\"blue\">"
    "<IMG src=\"http://127.0.0.1:18765/green.png\" alt=\"green\">";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PageGrabWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the test's own cache is searched, never the user's.
        std::ofstream(h_.folder.path() / "option.ini")
            << "[PageGrab]\nCaches=chromium:" << (kFixtures / "chromium").string() << "\n";
        std::ofstream(h_.folder.path() / "HFileExt.dat") << ".css\r\n.png\r\n.js\r\n";
        ASSERT_TRUE(h_.start());
        ASSERT_TRUE(h_.show());
    }

    shell::MainWindowUi& ui() { return h_.form->ui(); }

    // A copy in the browser, shown in the viewer (the captured clip).
    void copyFromBrowser() {
        h_.fake.windows->setForegroundTitle("Cache test page - Chromium");
        h_.copy(FakeClipContent::Html("Cache test page", kCopiedHtml, kPageUrl));
        ASSERT_EQ(h_.history().back().Kind, store::ckHtml);
    }
    fs::path pageFolder() { return h_.folder.path() / PageFolderName(h_.history().back()); }
    void setAutoGrab(bool on) {
        if (ui().AutoGrabOn1->isChecked() != on) ui().AutoGrabOn1->trigger();
    }
    void clickHtmlTab() {
        QTabBar* tabs = ui().TabControl1;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(tabs->currentIndex(), 1);
    }
    // The folder holds every file byte for byte as the server meant it, and
    // the page refers to them by local names.
    void expectGrabbedPage() {
        const fs::path folder = pageFolder();
        EXPECT_EQ(ReadFile(folder / "style.css"), ReadFile(kFixtures / "site/style.css"));
        EXPECT_EQ(ReadFile(folder / "red.png"), ReadFile(kFixtures / "site/img/red.png"));
        EXPECT_EQ(ReadFile(folder / "blue.png"), ReadFile(kFixtures / "site/blue.png"));
        EXPECT_EQ(ReadFile(folder / "green.png"), ReadFile(kFixtures / "site/green.png"));
        const std::string page = ReadFile(folder / kPageFileName);
        for (const char* ref : {"href=\"style.css\"", "src=\"red.png\"", "src=\"blue.png\"", "src=\"green.png\""})
            EXPECT_NE(page.find(ref), std::string::npos) << ref << " in " << page;
        EXPECT_EQ(page.find("127.0.0.1"), std::string::npos) << page;
        EXPECT_EQ(h_.form->state().PageLocation, (folder / kPageFileName).string());
        EXPECT_FALSE(ui().SpeedButton31->isEnabled());
        EXPECT_TRUE(ui().SpeedButton33->isEnabled());
        EXPECT_TRUE(ui().OpenWebPageFolder1->isEnabled());
    }

    test::MainWindowHarness h_;
};

TEST_F(PageGrabWindowTest, AutoGrabRebuildsThePageWhenTheHtmlTabShowsIt) {
    setAutoGrab(true);
    copyFromBrowser();
    clickHtmlTab();
    expectGrabbedPage();
}

TEST_F(PageGrabWindowTest, CtrlGGrabsThePageOnShow) {
    setAutoGrab(false);
    copyFromBrowser();
    clickHtmlTab();
    ASSERT_TRUE(ui().SpeedButton31->isEnabled());
    EXPECT_FALSE(fs::exists(pageFolder()));
    QTest::keyClick(ui().TabControl1, Qt::Key_G, Qt::ControlModifier);
    expectGrabbedPage();
}

TEST_F(PageGrabWindowTest, WithoutAPageFileTheRewrittenClipIsShown) {
    setAutoGrab(true);
    copyFromBrowser();
    // A page folder left without its page file is never grabbed into again.
    fs::create_directories(pageFolder());
    clickHtmlTab();
    EXPECT_FALSE(fs::exists(pageFolder() / kPageFileName));
    EXPECT_EQ(h_.form->state().PageLocation, HtmlBufferPath(h_.folder.path()).string());
    EXPECT_NE(ReadFile(HtmlBufferPath(h_.folder.path())).find("Cache test page"), std::string::npos);
    EXPECT_TRUE(ui().SpeedButton31->isEnabled());
    EXPECT_FALSE(ui().SpeedButton33->isEnabled());
    EXPECT_TRUE(h_.messages.empty());
}

TEST_F(PageGrabWindowTest, OpenWebPageFolderOpensItOrSaysItIsGone) {
    setAutoGrab(true);
    copyFromBrowser();
    clickHtmlTab();
    ASSERT_TRUE(ui().SpeedButton33->isEnabled());
    QTest::mouseClick(ui().SpeedButton33, Qt::LeftButton);
    ASSERT_EQ(h_.fake.launcher->opened().size(), 1u);
    EXPECT_EQ(h_.fake.launcher->opened().back(), pageFolder().string());

    fs::remove_all(pageFolder());
    ui().OpenWebPageFolder1->trigger();
    h_.flush();
    EXPECT_EQ(h_.fake.launcher->opened().size(), 1u);
    ASSERT_EQ(h_.messages.size(), 1u);
    EXPECT_NE(h_.messages.front().find("does not exist"), std::string::npos) << h_.messages.front();
}

TEST_F(PageGrabWindowTest, GoHandsTheSourceUrlBoxToTheBrowserAsOneArgument) {
    setAutoGrab(false);
    copyFromBrowser();
    ASSERT_EQ(ui().Edit1->text().toStdString(), kPageUrl);
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    // Edited first: spaces and all, the text is one argument.
    ui().Edit1->setText("http://127.0.0.1:18765/a page.html");
    QTest::mouseClick(ui().SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(h_.fake.launcher->opened(), (std::vector<std::string>{kPageUrl, "http://127.0.0.1:18765/a page.html"}));
}

// A picture of the rebuilt page on the HTML tab for people to look at, not
// a check: runs only when SB_SCREENSHOTS names the folder to write it to.
TEST_F(PageGrabWindowTest, Screenshot) {
    const QByteArray out = qgetenv("SB_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "set SB_SCREENSHOTS to a folder to take the picture";
    if (!HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    setAutoGrab(true);
    copyFromBrowser();
    h_.form->resize(900, 640);
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&h_.form->htmlView(), &HtmlView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    clickHtmlTab();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!loaded) GTEST_SKIP() << "the web engine did not load the page";
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    fs::create_directories(out.toStdString());
    ASSERT_TRUE(
        h_.form->grab().save(QString::fromStdString((fs::path(out.toStdString()) / "grabbed-page.png").string())));
}

}  // namespace
}  // namespace sb::web
