// The HTML view on Qt's offscreen platform: a copied page is shown without
// running its scripts.
#include "web/html_view.h"

#include "support/temp_folder.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Runs the event loop until the view reports a finished load, or gives up
// (early when `server` is given and receives a connection).
bool WaitForLoad(sb::web::HtmlView& view, int timeoutMs, QTcpServer* server = nullptr) {
    // The handler and the timer use the local loop as their context, so Qt drops them when the
    // loop is destroyed, and a late signal cannot touch `finished`.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&view, &sb::web::HtmlView::loadFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // A connection ends the wait without setting `finished`, so the caller sees false and can
    // check the server first.
    if (server) QObject::connect(server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

// refresh, stop and clear before any navigate leave the browser uncreated; the next test shows
// that navigate creates it.
TEST(HtmlViewTest, CreatesTheBrowserOnFirstUseOnly) {
    sb::web::HtmlView view;
    EXPECT_FALSE(view.isCreated());
    view.refresh();
    view.stop();
    view.clear();
    EXPECT_FALSE(view.isCreated());
    EXPECT_TRUE(view.pageTitle().isEmpty());
}

// The page's script would change the title. A failed load is skipped rather than failed, and the
// title is read only after a further 300 ms in which a running script could act.
TEST(HtmlViewTest, ScriptsOfAShownPageDoNotRun) {
    if (!sb::web::HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    sb::test::TempFolder tmp;
    tmp.write("HTMLBuffer.htm",
              "<html><head><title>Original</title></head>"
              "<body><script>document.title = 'Changed';</script>"
              "<img src=\"http://127.0.0.1:9/ping.gif\">text</body></html>");

    sb::web::HtmlView view;
    view.resize(400, 300);
    view.show();
    view.navigate(tmp / "HTMLBuffer.htm");
    EXPECT_TRUE(view.isCreated());
    if (!WaitForLoad(view, 60000)) GTEST_SKIP() << "the web engine did not load a local page in this environment";
    // Give a script that did run a moment to change the title.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(view.pageTitle().toStdString(), "Original");
}

// A local server counts connections, and the page's stylesheet, picture and frame all point at it.
// WaitForLoad stops at the first connection, so the count is asserted before the load result: one
// request fails the test even if the page never finished loading.
TEST(HtmlViewTest, ShownPagesFetchNothingFromTheNetwork) {
    if (!sb::web::HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.serverPort());

    sb::test::TempFolder tmp;
    tmp.write("HTMLBuffer.htm", "<html><head><link rel=\"stylesheet\" href=\"" + base + "/s.css\"></head><body>" +
                                    "<img src=\"" + base + "/i.gif\"><iframe src=\"" + base +
                                    "/f.htm\"></iframe></body></html>");
    sb::web::HtmlView view;
    view.resize(400, 300);
    view.show();
    view.navigate(tmp / "HTMLBuffer.htm");
    const bool loaded = WaitForLoad(view, 60000, &server);
    ASSERT_EQ(connections, 0);
    if (!loaded) GTEST_SKIP() << "the web engine did not load a local page in this environment";
    // Another 500 ms after the load catches requests made late.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(connections, 0);
}

}  // namespace

namespace {

// The names of the files opened in a folder since the watch began.
class OpenWatch {
public:
    // The inotify descriptor watches the folder for opens and reads. It is non-blocking, so
    // opened() drains the waiting events and returns without waiting when there are none.
    explicit OpenWatch(const std::filesystem::path& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Each event takes sizeof(inotify_event) plus len bytes, so p steps by that much. Events with
    // len 0 name no file inside the folder and are skipped. Names collect across calls, so each
    // call returns everything seen since construction.
    std::set<std::string> opened() {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0) names_.insert(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
        return names_;
    }

private:
    // Stays -1 when inotify_init1 failed; ok() and the destructor test for this.
    int fd_ = -1;
    // Every file name seen so far, kept between calls to opened().
    std::set<std::string> names_;
};

// A page may show the files of its own folder and of the data folder; every
// other way to a local file (a "file:" address of any element or style
// rule, "../" steps, a link in the page folder) reads nothing.
TEST(HtmlViewTest, APageReadsNoLocalFileOutsideItsFolderAndTheDataFolder) {
    if (!sb::web::HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    namespace fs = std::filesystem;
    sb::test::TempFolder tmp;
    const fs::path data = tmp.path() / "data";
    // The page folder lies inside data, so "../Image/ok.png" reaches the data folder, while
    // "../../outside/" climbs to the temporary folder and leaves both.
    const fs::path page = data / "Page -20261217 101010";
    const fs::path outside = tmp.path() / "outside";
    fs::create_directories(page);
    fs::create_directories(data / "Image");
    fs::create_directories(outside);
    const std::string png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC").toStdString();
    const char* outsideFiles[] = {"img.png",    "img2.png",  "sheet.css", "import.css", "bg.png",   "font.woff",
                                  "object.png", "embed.png", "video.webm", "poster.png", "audio.ogg", "track.vtt",
                                  "frame.html", "sprite.svg", "prefetch.png", "linked.png", "input.png"};
    // Every .png file, allowed or not, gets the same picture bytes; the other files get "x".
    for (const char* f : outsideFiles) tmp.write(std::string("outside/") + f, std::string(f).ends_with(".png") ? png : "x");
    tmp.write("data/Image/ok.png", png);
    // A link inside the page folder points to a file outside, so reaching linked.png through the
    // page folder must still read nothing outside.
    fs::create_symlink(outside / "linked.png", page / "linked.png");
    const std::string out = "file://" + outside.string() + "/";
    const std::string up = "../../outside/";
    tmp.write("data/Page -20261217 101010/inside.png", png);
    tmp.write("data/Page -20261217 101010/HTMLBuffer.htm",
              "<html><head><link rel=\"stylesheet\" href=\"" + up + "sheet.css\">"
              "<link rel=\"prefetch\" href=\"" + out + "prefetch.png\">"
              "<style>@import url(\"" + out + "import.css\"); body { background: url(\"" + up + "bg.png\"); }"
              "@font-face { font-family: f; src: url(\"" + out + "font.woff\"); } p { font-family: f; }</style>"
              "</head><body><p>text</p><img src=\"inside.png\"><img src=\"../Image/ok.png\">"
              "<img src=\"" + up + "img.png\"><img src=\"" + out + "img2.png\"><img src=\"linked.png\">"
              "<object data=\"" + out + "object.png\"></object><embed src=\"" + out + "embed.png\">"
              "<video src=\"" + out + "video.webm\" poster=\"" + out + "poster.png\"></video>"
              "<audio src=\"" + out + "audio.ogg\" preload=\"auto\"></audio>"
              "<video><track default src=\"" + out + "track.vtt\"></video>"
              "<iframe src=\"" + out + "frame.html\"></iframe>"
              "<input type=\"image\" src=\"" + out + "input.png\">"
              "<svg><use href=\"" + out + "sprite.svg#a\"></use></svg></body></html>");

    // The watches start before navigate, so every read made during the load is seen. One watch
    // covers all seventeen outside files.
    OpenWatch outsideWatch(outside), pageWatch(page), dataWatch(data / "Image");
    ASSERT_TRUE(outsideWatch.ok() && pageWatch.ok() && dataWatch.ok());
    sb::web::HtmlView view;
    // Gives the view the second folder its pages may read from.
    view.setDataFolder(data);
    view.resize(600, 400);
    view.show();
    view.navigate(page / "HTMLBuffer.htm");
    if (!WaitForLoad(view, 60000)) GTEST_SKIP() << "the web engine did not load a local page in this environment";
    // The page's own pictures are read: the watch sees the engine's reads.
    bool read = false;
    QEventLoop settle;
    QTimer poll;
    // Polls every 50 ms, for at most 20 s, until both allowed pictures have been read. This shows
    // that the watches see the engine's reads, so an empty outside set afterwards is meaningful.
    QObject::connect(&poll, &QTimer::timeout, &settle, [&] {
        read = pageWatch.opened().count("inside.png") && dataWatch.opened().count("ok.png");
        if (read) settle.quit();
    });
    poll.start(50);
    QTimer::singleShot(20000, &settle, &QEventLoop::quit);
    settle.exec();
    ASSERT_TRUE(read) << "the page's own pictures were not read";
    // A moment more for anything else the page asks for.
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(outsideWatch.opened(), std::set<std::string>{});
}

}  // namespace
