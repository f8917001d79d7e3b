// Export, print, links and the hand-off commands of the main window, driven
// like a user on the fake desktop.
#include "store/ini_file.h"
#include "web/page_folder.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace sb::shell {
namespace {

namespace fs = std::filesystem;

class ExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        h_.fake.windows->setForegroundTitle("Editor - notes.txt");
        ASSERT_TRUE(h_.start());
        ASSERT_TRUE(h_.show());
    }
    TForm1& w() { return *h_.form; }
    void showFirstClip() {
        QTreeView* list = w().ui().ListView1;
        const QModelIndex at = list->model()->index(0, 0);
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit list->clicked(at);
    }
    std::string key(const char* name) {
        return store::IniFile(h_.folder / "ziptool.ini").ReadString("Publish", name, "<missing>");
    }
    void installTool() { h_.folder.write("Ravelin", "#!/bin/sh\n"); }
    const std::vector<fs::path>& started() { return h_.fake.launcher->started(); }

    sb::test::MainWindowHarness h_;
};

}  // namespace

TEST_F(ExportWindowTest, BackupDataWritesActionFourAndStartsRavelin) {
    installTool();
    h_.folder.write("ziptool.ini", "[Publish]\r\nAction=2\r\nZipFile=/x/sendto.txt\r\nAttachmentName=a.txt\r\n");
    QTest::keyClick(&w(), Qt::Key_F3);
    EXPECT_EQ(key("Action"), "4");
    EXPECT_EQ(key("ZipFile"), "/x/sendto.txt");  // the last mail job stays
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], h_.folder / "Ravelin");
    EXPECT_TRUE(h_.messages.empty());
}

TEST_F(ExportWindowTest, MissingRavelinSaysSoAndWritesNothing) {
    w().ui().BackupTheDatabase1->trigger();
    ASSERT_EQ(h_.messages.size(), 1u);
    EXPECT_NE(h_.messages[0].find("Ravelin"), std::string::npos);
    EXPECT_TRUE(started().empty());
    EXPECT_FALSE(h_.exists("ziptool.ini"));
}

TEST_F(ExportWindowTest, MailClipWritesTheTextAndTheMailJob) {
    installTool();
    h_.copyText("to be mailed");
    showFirstClip();
    QTest::mouseClick(w().ui().SpeedButton22, Qt::LeftButton);
    EXPECT_EQ(h_.folder.read("sendto.txt"), "to be mailed");
    EXPECT_EQ(key("Action"), "2");
    EXPECT_EQ(key("ZipFile"), (h_.folder / "sendto.txt").string());
    EXPECT_EQ(key("AttachmentName"), "Editor - notes.txt.txt");
    ASSERT_EQ(started().size(), 1u);
    EXPECT_TRUE(h_.messages.empty());
}

TEST_F(ExportWindowTest, ExportWritesTheTextUnderTheChosenName) {
    h_.copyText("line one\r\nline two");
    showFirstClip();
    h_.dialogs.saveAnswers = {std::nullopt, h_.folder / "out/clipsave"};
    fs::create_directories(h_.folder / "out");
    QTest::mouseClick(w().ui().SpeedButton6, Qt::LeftButton);  // cancelled
    EXPECT_TRUE(fs::is_empty(h_.folder / "out"));
    w().ui().Savethisitemas1->trigger();
    EXPECT_EQ(h_.folder.read("out/clipsave.txt"), "line one\nline two");

    h_.dialogs.saveAnswers = {h_.folder / "missing/x.txt"};
    w().ui().Export1->trigger();
    ASSERT_EQ(h_.messages.size(), 1u);  // cannot be written: said so
    EXPECT_NE(h_.messages[0].find("missing"), std::string::npos);
}

TEST_F(ExportWindowTest, PrintUsesTheClipTitleAndLinksPassTheSelectionUnchanged) {
    h_.copyText(" http://example.org/a ");
    showFirstClip();
    QTest::mouseClick(w().ui().SpeedButton18, Qt::LeftButton);
    ASSERT_EQ(h_.dialogs.printed.size(), 1u);

    QTextCursor all(w().ui().Memo1->document());
    all.select(QTextCursor::Document);
    w().ui().Memo1->setTextCursor(all);
    w().ui().Setasweblink1->trigger();
    w().ui().Setasemail1->trigger();
    const auto& opened = h_.fake.launcher->opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], " http://example.org/a ");
    EXPECT_EQ(opened[1], "mailto: http://example.org/a ");
}

TEST_F(ExportWindowTest, SendThisWebPageZipsAGrabbedPageFolderThroughRavelin) {
    h_.folder.write("Ravelin", "#!/bin/sh\n");
    h_.copy(platform::FakeClipContent::Html("Weekend baking", "<p>Flour</p>", "https://example.org/bake"));
    showFirstClip();
    // The page as a grab leaves it: its folder with the page file.
    const auto page = web::PageFilePath(h_.folder.path(), web::PageFolderName(h_.history().at(0))).value();
    fs::create_directories(page.parent_path());
    h_.folder.write(fs::relative(page, h_.folder.path()).string(), "<html>page</html>");
    QTabBar* tabs = w().ui().TabControl1;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    ASSERT_TRUE(w().ui().Emailwebpage1->isEnabled());

    QTest::keyClick(&w(), Qt::Key_F8);  // E-mail Web Page
    EXPECT_EQ(key("Action"), "1");      // zip and mail
    EXPECT_EQ(key("ZipFile"), (page.parent_path() / "*.*").string());
    EXPECT_EQ(key("AttachmentName"), web::PageFolderName(h_.history().at(0)) + ".zip");
    EXPECT_EQ(key("SourceUrl"), "https://example.org/bake");
    ASSERT_EQ(h_.fake.launcher->started().size(), 1u);
    EXPECT_EQ(h_.fake.launcher->started()[0], h_.folder / "Ravelin");
    EXPECT_TRUE(h_.messages.empty());
}

TEST(ExportLinksTest, WebSiteAndSupportGoWhereOptionIniSays) {
    // Defaults first, then addresses of an installer's own.
    for (const bool configured : {false, true}) {
        test::MainWindowHarness h;
        if (configured)
            h.folder.write("option.ini", "[Links]\r\nWebSite=https://example.net/sb\r\nSupport=help@example.net\r\n");
        ASSERT_TRUE(h.start());
        h.form->ui().N14->trigger();
        h.form->ui().Support1->trigger();
        const auto& opened = h.fake.launcher->opened();
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0], configured ? "https://example.net/sb" : "https://scrapbinder.org/");
        EXPECT_EQ(opened[1].rfind(configured ? "mailto:help@example.net" : "mailto:support@scrapbinder.org", 0), 0u)
            << opened[1];
    }
}

TEST_F(ExportWindowTest, NoClipOnShowSaysSo) {
    QTest::mouseClick(w().ui().SpeedButton6, Qt::LeftButton);
    QTest::mouseClick(w().ui().SpeedButton22, Qt::LeftButton);
    EXPECT_EQ(h_.messages, (std::vector<std::string>{"Select a clip first.", "Select a clip first."}));
}

TEST_F(ExportWindowTest, CategoryPublisherWritesAPageOrStartsPublish) {
    h_.copyText("published text");
    h_.dialogs.saveAnswers = {h_.folder / "page"};
    QTest::mouseClick(w().ui().SpeedButton26, Qt::LeftButton);
    EXPECT_NE(h_.folder.read("page.html").find("published text"), std::string::npos);
    // The page is headed with the caption of the view on show.
    EXPECT_NE(h_.folder.read("page.html").find("<title>Clip History</title>"), std::string::npos);
    ASSERT_EQ(h_.fake.launcher->opened().size(), 1u);
    EXPECT_EQ(h_.fake.launcher->opened()[0], (h_.folder / "page.html").string());

    h_.folder.write("Publish", "#!/bin/sh\n");
    w().ui().OutPutThisCategoryasHtmlFlie1->trigger();
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], h_.folder / "Publish");
}

}  // namespace sb::shell
