// A long grab on its worker while the window goes on: the progress window
// comes up, takes a click on "Stop", and the grab ends early with the page
// saved as far as it got.
#include "web/page_grab_runner.h"

#include "support/temp_folder.h"
#include "web/page_folder.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace sb::web {
namespace {

namespace fs = std::filesystem;

// Every address is cached, and every look-up takes a while.
class SlowCache : public cache::UrlCache {
public:
    std::optional<cache::CachedBody> Find(std::string_view) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cache::CachedBody body;
        body.bytes = "picture";
        body.contentType = "image/png";
        return body;
    }
};

TEST(PageGrabRunnerTest, StopInTheProgressWindowEndsALongGrab) {
    test::TempFolder tmp;
    constexpr int kPictures = 3000;  // a minute of look-ups unless stopped
    GrabJob job;
    job.input.dataFolder = tmp.path();
    job.input.pageFolderName = "Page -20261217";
    job.input.sourceUrl = "http://h/page.html";
    job.input.htmlText = "<html><body>";
    for (int i = 0; i < kPictures; ++i) job.input.htmlText += "<img src=\"/p?" + std::to_string(i) + "\">";
    job.input.htmlText += "</body></html>";
    job.openCaches = [] { return std::make_unique<SlowCache>(); };

    QWidget window;
    window.resize(400, 300);
    window.show();
    // The event loop goes on meanwhile; the test's own timer clicks Stop as
    // soon as the progress window shows, as a user would.
    int ticks = 0;
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        ++ticks;
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || clicked) return;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() != kGrabStopButton) continue;
            QTest::mouseClick(button, Qt::LeftButton);
            clicked = true;
        }
    });
    user.start(50);
    const GrabResult result = RunGrab(std::move(job), &window);
    user.stop();

    EXPECT_TRUE(clicked) << "no progress window with a Stop button";
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(result.filesSaved.size(), 0u);
    EXPECT_LT(result.filesSaved.size(), static_cast<std::size_t>(kPictures));
    EXPECT_TRUE(GrabEndMessage(result, {}).empty());
    // The page is saved, referring to what was grabbed before the Stop.
    ASSERT_TRUE(result.pageWritten);
    EXPECT_TRUE(fs::exists(tmp.path() / "Page -20261217" / kPageFileName));
    EXPECT_NE(result.page.find("<img src=\"1.png\">"), std::string::npos);
    EXPECT_NE(result.page.find("<img src=\"/p?" + std::to_string(kPictures - 1) + "\">"), std::string::npos);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace sb::web
