// main() for test programs that need widgets: one QApplication for all tests.
#include <QApplication>

#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widget tests run without a display. CTest sets the platform already;
    // this default covers the test discovery at build time and runs by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web view's sandbox cannot start as root (CI runs as root).
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
