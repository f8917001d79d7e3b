// main() for test programs that need Qt: one application object for all
// tests. Built twice: with SB_TEST_WIDGETS a QApplication, else a
// QGuiApplication.
#ifdef SB_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests run without a display. CTest sets the platform already; this
    // default covers the test discovery at build time and runs by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web view's sandbox cannot start as root (CI runs as root).
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web view needs it before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
