// The tray icon, showing and hiding, minimising, and the window's place and
// size across a restart, on the real main window and the fake desktop.
#include "shell/window_settings.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {

using sb::shell::ClampToScreens;
using sb::test::MainWindowHarness;

TEST(TrayWindowTest, ClampToScreens) {
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect saved;
        QList<QRect> screens;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"inside stays", QRect(38, 44, 744, 528), two, QRect(38, 44, 744, 528)},
        {"on the second screen stays", QRect(2000, 100, 800, 600), two, QRect(2000, 100, 800, 600)},
        {"monitor gone: onto the first",
         QRect(2000, 100, 800, 600),
         {QRect(0, 0, 1920, 1080)},
         QRect(1120, 100, 800, 600)},
        {"far away", QRect(-5000, -5000, 744, 528), two, QRect(0, 0, 744, 528)},
        {"straddling: the larger part wins", QRect(1800, 10, 600, 400), two, QRect(1920, 10, 600, 400)},
        {"larger than the screen shrinks",
         QRect(10, 10, 3000, 2000),
         {QRect(0, 30, 1024, 738)},
         QRect(0, 30, 1024, 738)},
        {"a panel at the top pushes it down",
         QRect(100, 0, 400, 300),
         {QRect(0, 30, 1024, 738)},
         QRect(100, 30, 400, 300)},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampToScreens(c.saved, c.screens), c.expected) << c.name;
}

TEST(TrayWindowTest, LeftClicksShowAndHideAndRightClickPopsTheMenu) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    EXPECT_FALSE(w.form->isVisible());
    w.fake.tray->pressLeft();
    w.flush();
    EXPECT_TRUE(w.form->isVisible());
    w.fake.tray->pressLeft();
    w.flush();
    EXPECT_FALSE(w.form->isVisible());
    w.fake.tray->pressRight(QPoint(50, 50));
    w.flush();
    EXPECT_TRUE(w.form->ui().PopupMenu1->isVisible());
    w.form->ui().PopupMenu1->hide();
}

TEST(TrayWindowTest, MinimisingHidesIntoTheTrayAndComesBackAsItWas) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    w.fake.tray->pressLeft();
    w.flush();
    w.form->resize(700, 500);
    w.form->move(60, 70);
    const QRect before = w.form->geometry();
    w.form->showMinimized();
    w.flush();
    w.flush();
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_FALSE(w.form->state().ShownInFront);
    w.fake.tray->pressLeft();
    w.flush();
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_FALSE(w.form->isMinimized());
    EXPECT_EQ(w.form->geometry().size(), before.size());
}

// With no notification area the window must stay reachable: it minimises
// as usual (a taskbar button) and Ctrl+P brings it back.
TEST(TrayWindowTest, WithoutATrayMinimisingMinimises) {
    MainWindowHarness w;
    w.fake.tray->setAvailable(false);
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.form->isVisible());
    w.form->showMinimized();
    w.flush();
    w.flush();
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_TRUE(w.form->isMinimized());
    w.fake.hotkeys->press(1);  // Ctrl+P
    w.flush();
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_FALSE(w.form->isMinimized());
}

// A tray that comes after the program: the icon was added all along (the
// desktop docks it when the tray appears), and from then on minimising
// hides into it. The icon offers the tray menu itself, so trays that show
// an exported menu have one.
TEST(TrayWindowTest, ATrayThatAppearsLaterGetsTheIconAndItsMenu) {
    MainWindowHarness w;
    w.fake.tray->setAvailable(false);
    ASSERT_TRUE(w.start());
    EXPECT_TRUE(w.form->isVisible());
    ASSERT_FALSE(w.fake.tray->calls().empty());
    EXPECT_EQ(w.fake.tray->calls().back().action, sb::platform::FakeTray::Action::Add);
    EXPECT_EQ(w.fake.tray->menu(), w.form->ui().PopupMenu1);

    w.fake.tray->setAvailable(true);
    w.form->showMinimized();
    w.flush();
    w.flush();
    EXPECT_FALSE(w.form->isVisible());
    w.fake.tray->pressLeft();
    w.flush();
    EXPECT_TRUE(w.form->isVisible());
}

// Section "WinState" is written at exit and read at the next start only
// with SaveWinState on; maximised at exit writes nothing.
TEST(TrayWindowTest, WindowStateAcrossARestart) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        bool save;
        bool maximise;
    };
    for (const Case& c : {Case{"saved", true, false}, Case{"not saved", false, false}, Case{"maximised", true, true}}) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        const std::string ini = c.save ? "[Option]\r\nSaveWinState=1\r\n" : "[Option]\r\nSaveWinState=0\r\n";
        w.folder.write("option.ini", ini);
        ASSERT_TRUE(w.start());
        w.fake.tray->pressLeft();
        w.flush();
        const QRect place(screen.left() + 20, screen.top() + 30, 720, 520);
        w.form->resize(place.size());
        w.form->move(place.topLeft());
        w.form->ui().AutoGrabOn1->setChecked(false);
        if (c.maximise) w.form->showMaximized();
        w.flush();
        w.form->ExitProgram();
        if (!c.save || c.maximise) {
            EXPECT_EQ(w.folder.read("option.ini"), ini);
        }
        ASSERT_TRUE(w.restart());
        if (c.save && !c.maximise) {
            EXPECT_EQ(w.form->size(), place.size());
            EXPECT_EQ(w.form->pos(), place.topLeft());
            EXPECT_FALSE(w.form->ui().AutoGrabOn1->isChecked());
        } else {
            EXPECT_TRUE(w.form->ui().AutoGrabOn1->isChecked());
        }
    }
}

// Numbers anyone can type into option.ini: the window still fits a screen,
// and the tree is never wider than the window.
TEST(TrayWindowTest, ExtremeNumbersInTheOptionFileAreBoundedToTheScreen) {
    const char* states[] = {
        "Form1Left=2147483000\r\nForm1Top=2147483000\r\nForm1Width=2147483647\r\nForm1Height=2147483647\r\n"
        "TreeViewWidth=2147483647\r\n",
        "Form1Left=-2147483648\r\nForm1Top=-2147483648\r\nForm1Width=-5\r\nForm1Height=0\r\n"
        "TreeViewWidth=-2147483648\r\n",
        "Form1Left=10\r\nForm1Top=10\r\nForm1Width=99999999999\r\nForm1Height=400\r\nTreeViewWidth=99999\r\n",
    };
    for (const char* state : states) {
        MainWindowHarness w;
        w.folder.write("option.ini", std::string("[Option]\r\nSaveWinState=1\r\n[WinState]\r\n") + state);
        ASSERT_TRUE(w.start()) << state;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w.form->geometry())) << state;
        w.fake.tray->pressLeft();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
        w.flush();
        // Shown, the desktop may add its frame around it: the size still fits.
        EXPECT_LE(w.form->width(), screen.width()) << state;
        EXPECT_LE(w.form->height(), screen.height()) << state;
        EXPECT_LE(w.form->ui().Splitter1->sizes().value(0), w.form->width()) << state;
        EXPECT_GE(w.form->ui().Splitter1->sizes().value(0), 0) << state;
    }
}

TEST(TrayWindowTest, AWindowSavedOnAMonitorThatIsGoneComesBackOnAScreen) {
    MainWindowHarness w;
    w.folder.write("option.ini", "[Option]\r\nSaveWinState=1\r\n[WinState]\r\nForm1Left=5000\r\nForm1Top=3000\r\n"
                                 "Form1Width=790\r\nForm1Height=500\r\nTreeViewWidth=140\r\n");
    ASSERT_TRUE(w.start());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.form->geometry())) << w.form->geometry().x() << "," << w.form->geometry().y();
    EXPECT_EQ(w.form->size(), QSize(790, 500));
    // The tree's width holds once the window is laid out, and is saved as
    // read when the window was never shown.
    w.form->ExitProgram();
    EXPECT_NE(w.folder.read("option.ini").find("TreeViewWidth=140"), std::string::npos);
    ASSERT_TRUE(w.restart());
    w.fake.tray->pressLeft();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    w.flush();
    EXPECT_EQ(w.form->ui().Splitter1->sizes().value(0), 140);
    EXPECT_EQ(w.form->size(), QSize(790, 500));
}

}  // namespace
