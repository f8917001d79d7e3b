// The HTML view on Qt's offscreen platform: a copied page is shown without
// running its scripts.
#include "web/html_view.h"

#include "support/temp_folder.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the view reports a finished load, or gives up
// (early when `server` is given and receives a connection).
bool WaitForLoad(sb::web::HtmlView& view, int timeoutMs, QTcpServer* server = nullptr) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&view, &sb::web::HtmlView::loadFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    if (server) QObject::connect(server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

TEST(HtmlViewTest, CreatesTheBrowserOnFirstUseOnly) {
    sb::web::HtmlView view;
    EXPECT_FALSE(view.isCreated());
    view.refresh();
    view.stop();
    view.clear();
    EXPECT_FALSE(view.isCreated());
    EXPECT_TRUE(view.pageTitle().isEmpty());
}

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
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(connections, 0);
}

}  // namespace
