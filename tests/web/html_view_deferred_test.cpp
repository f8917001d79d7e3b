// The HTML view in a program that deferred the web engine's OpenGL start-up,
// as Scrapbinder's main does: nothing of OpenGL exists until the first
// browser, which then gets a real share context and shows a page.
#include "web/html_view.h"

#include "support/temp_folder.h"

#include <QApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QTimer>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(HtmlViewDeferredTest, NoSharedOpenGLUntilTheFirstBrowserWhichShowsItsPage) {
    if (!sb::web::HtmlView::hasWebEngine()) GTEST_SKIP() << "built without Qt WebEngine";
    // Until the first browser: a placeholder that opened nothing.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QOpenGLContext* const before = QOpenGLContext::globalShareContext();
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->isValid());

    sb::test::TempFolder tmp;
    tmp.write("HTMLBuffer.htm", "<html><head><title>Shown late</title></head><body>text</body></html>");
    sb::web::HtmlView view;
    view.resize(400, 300);
    view.show();
    view.navigate(tmp / "HTMLBuffer.htm");
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_NE(QOpenGLContext::globalShareContext(), before);

    QEventLoop loop;
    bool ok = false;
    QObject::connect(&view, &sb::web::HtmlView::loadFinished, &loop, [&](bool finished) {
        ok = finished;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(ok) << "the page did not load";
    EXPECT_EQ(view.pageTitle().toStdString(), "Shown late");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    sb::web::HtmlView::deferEngineStartUp();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
