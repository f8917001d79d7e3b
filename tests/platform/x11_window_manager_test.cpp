// Window activation and keystrokes against a real X server with a window
// manager: a private Xvfb display with openbox, the other program's windows
// played by a second X client that records the keys it receives.
// Skipped when Xvfb, xclip or openbox is not installed.
#include "platform/keys.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_key_sender.h"
#include "platform/x11/x11_window_system.h"
#include "support/x11/x_session.h"
#include "x_test_client.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

namespace sb::platform {
namespace {

using namespace std::chrono_literals;
using Press = test::XTestClient::Press;

e2e::XSession* g_session = nullptr;
std::string g_skipReason;
std::string g_setupError;

// Polls until `done` holds; the deadline only bounds a broken run.
bool WaitUntil(const std::function<bool()>& done) { return e2e::waitFor(done, 5s, 10ms); }

bool Contains(const std::vector<WindowId>& list, WindowId window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

class WindowManagerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
        ASSERT_TRUE(g_setupError.empty()) << g_setupError;
        client_ = std::make_unique<test::XTestClient>(g_session->display());
        ASSERT_TRUE(client_->connected());
    }
    // A window of the other program, once the window manager has listed and
    // shown it and (as openbox does with new windows) given it the focus, so
    // that no late focus change of its own crosses a test's.
    WindowId showWindow(const std::string& title, const std::string& instance, const std::string& className) {
        const WindowId w = client_->createWindow(title, instance, className);
        EXPECT_TRUE(WaitUntil([&] { return Contains(windows_.stackingOrder(), w); })) << title;
        EXPECT_TRUE(WaitUntil([&] { return windows_.state(w) == WindowState::Normal; })) << title;
        e2e::waitFor([&] { return windows_.activeWindow() == w; }, 1s);
        return w;
    }

    X11WindowSystem windows_;
    std::unique_ptr<test::XTestClient> client_;
};

TEST_F(WindowManagerTest, StackingOrderActiveWindowTitlesAndClasses) {
    const WindowId first = showWindow("First window", "first", "FirstApp");
    const WindowId second = showWindow("Second window", "second", "SecondApp");

    g_session->activateWindow(first);  // the user clicks it
    ASSERT_TRUE(WaitUntil([&] { return windows_.activeWindow() == first; }));
    ASSERT_TRUE(WaitUntil([&] { return windows_.stackingOrder().back() == first; }));
    const std::vector<WindowId> order = windows_.stackingOrder();
    const auto at = [&](WindowId w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(at(second), at(first)) << "bottom to top";

    EXPECT_EQ(windows_.foregroundWindowTitle(), "First window");
    EXPECT_EQ(windows_.title(second), "Second window");
    EXPECT_EQ(windows_.windowClass(second), (WindowClass{"second", "SecondApp"}));
    EXPECT_EQ(windows_.state(first), WindowState::Normal);
    EXPECT_EQ(windows_.state(second), WindowState::Normal);

    // A window that has gone answers "none", never an X error.
    client_->destroyWindow(second);
    ASSERT_TRUE(WaitUntil([&] { return !Contains(windows_.stackingOrder(), second); }));
    EXPECT_EQ(windows_.state(second), WindowState::Gone);
    EXPECT_EQ(windows_.title(second), "");
    EXPECT_EQ(windows_.windowClass(second), WindowClass{});
    EXPECT_EQ(windows_.state(kNoWindow), WindowState::Gone);
}

TEST_F(WindowManagerTest, RaiseAndWaitForFocusSwitchWindowsAndRestoreAMinimisedOne) {
    const WindowId first = showWindow("First window", "first", "FirstApp");
    const WindowId second = showWindow("Second window", "second", "SecondApp");

    for (const WindowId target : {first, second, first}) {
        ASSERT_TRUE(windows_.raise(target));
        ASSERT_TRUE(windows_.waitForFocus(target, 5s)) << target;
        EXPECT_EQ(windows_.activeWindow(), target);
        EXPECT_TRUE(WaitUntil([&] { return windows_.stackingOrder().back() == target; }));
    }
    // Waiting for a window that was not raised ends at the timeout.
    EXPECT_FALSE(windows_.waitForFocus(second, 100ms));

    client_->minimize(first);
    ASSERT_TRUE(WaitUntil([&] { return windows_.isMinimized(first); }));
    ASSERT_TRUE(windows_.raise(first));
    EXPECT_TRUE(windows_.waitForFocus(first, 5s));
    EXPECT_EQ(windows_.state(first), WindowState::Normal);

    client_->destroyWindow(second);
    ASSERT_TRUE(WaitUntil([&] { return windows_.state(second) == WindowState::Gone; }));
    EXPECT_FALSE(windows_.raise(second));
    EXPECT_FALSE(windows_.waitForFocus(second, 50ms));
    EXPECT_EQ(windows_.activeWindow(), first);
}

class KeySenderTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        target_ = showWindow("Form", "form", "Form");
        ASSERT_TRUE(windows_.raise(target_));
        ASSERT_TRUE(windows_.waitForFocus(target_, 5s));
    }
    std::vector<Press> presses(std::initializer_list<std::pair<unsigned long, int>> keys) const {
        std::vector<Press> list;
        for (const auto& [keysym, modifiers] : keys) list.push_back({target_, keysym, modifiers});
        return list;
    }

    X11KeySender keys_;
    WindowId target_ = kNoWindow;
};

TEST_F(KeySenderTest, StrokesArriveWithTheirModifiersAndLeaveNoKeyDown) {
    EXPECT_TRUE(keys_.modifiersHeld().empty());
    const struct {
        KeyStroke stroke;
        std::vector<Press> arrives;
    } cases[] = {
        {kCtrlV, presses({{XK_Control_L, 0}, {XK_v, 2}})},
        {KeyStroke::Of({}, 'A'), presses({{XK_a, 0}})},
        {kCtrlShiftV, presses({{XK_Shift_L, 0}, {XK_Control_L, 4}, {XK_v, 6}})},
        {kShiftInsert, presses({{XK_Shift_L, 0}, {XK_Insert, 4}})},
        {KeyStroke::Of(Modifier::Alt, 'K'), presses({{XK_Alt_L, 0}, {XK_k, 1}})},
        {kTab, presses({{XK_Tab, 0}})},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(keys_.send(c.stroke), SendResult::Sent) << c.stroke.text();
        EXPECT_EQ(client_->takePresses(c.arrives.size()), c.arrives) << c.stroke.text();
        EXPECT_TRUE(keys_.modifiersHeld().empty()) << c.stroke.text() << " left a modifier down";
    }
}

TEST_F(KeySenderTest, ModifiersTheUserHoldsAreSeenAndNotPressedAgain) {
    client_->press(XK_Control_L);
    EXPECT_EQ(keys_.modifiersHeld(), Modifiers(Modifier::Ctrl));
    EXPECT_EQ(client_->takePresses(1), presses({{XK_Control_L, 0}}));

    ASSERT_EQ(keys_.send(kCtrlV), SendResult::Sent);
    EXPECT_EQ(client_->takePresses(1), presses({{XK_v, 2}}));
    EXPECT_EQ(keys_.modifiersHeld(), Modifiers(Modifier::Ctrl)) << "the user's own key stays down";

    client_->press(XK_Shift_R);
    client_->press(XK_Alt_L);
    client_->press(XK_Super_L);
    EXPECT_EQ(keys_.modifiersHeld(), Modifier::Ctrl | Modifier::Shift | Modifier::Alt | Modifier::Super);
    client_->takePresses(3);

    keys_.releaseModifiers();
    EXPECT_TRUE(keys_.modifiersHeld().empty());
    ASSERT_EQ(keys_.send(KeyStroke::Of({}, 'B')), SendResult::Sent);
    EXPECT_EQ(client_->takePresses(1), presses({{XK_b, 0}})) << "released, not pressed again";
}

TEST_F(KeySenderTest, KeysAreFoundInTheLayoutInForce) {
    // A key the stored codes name but the server's layout lacks.
    int vk = 0;
    for (const int candidate : {135, 134, 133, 132, 131, 130, 41, 43, 47}) {
        if (!client_->hasKeysym(KeysymForVirtualKey(candidate))) {
            vk = candidate;
            break;
        }
    }
    if (vk == 0) GTEST_SKIP() << "every candidate key is in the layout";
    const unsigned long keysym = KeysymForVirtualKey(vk);
    const KeyStroke stroke = KeyStroke::Of({}, vk);
    EXPECT_EQ(keys_.send(stroke), SendResult::UnknownKey);

    // The layout changes: a key now carries it.
    const int keycode = client_->mapSpareKey(keysym);
    ASSERT_NE(keycode, 0);
    EXPECT_EQ(keys_.send(stroke), SendResult::Sent);
    EXPECT_EQ(client_->takePresses(1), presses({{keysym, 0}}));

    client_->unmapKey(keycode);
    EXPECT_EQ(keys_.send(stroke), SendResult::UnknownKey);
    EXPECT_TRUE(client_->takePresses(0).empty());
}

// The active window is heard as it changes, through the event loop; a dock
// panel (trayer, as on a real desktop) is told apart from application
// windows. Last in the file: the panel stays on the display.
// The watch reports changes of value, and X hands a new client the window
// numbers of one that has gone: a window of this test may get the very
// number _NET_ACTIVE_WINDOW still holds from an earlier test's closed window.
// So the watch starts once both windows are up, and the test activates first
// the one that is not active.
TEST_F(WindowManagerTest, ActiveWindowChangesAreHeardAndADockIsAPanel) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const WindowId first = showWindow("First window", "first", "FirstApp");
    const WindowId second = showWindow("Second window", "second", "SecondApp");
    std::vector<WindowId> heard;
    ASSERT_TRUE(windows_.watchActiveWindow([&](WindowId w) { heard.push_back(w); }));
    // Whether the window manager gives a new window the focus, and whether it
    // takes an activation before it manages the window, is its own business:
    // the test asks again until the change is heard.
    auto activateAndHear = [&](WindowId w) {
        return e2e::waitFor(
            [&] {
                QCoreApplication::processEvents();
                if (!heard.empty() && heard.back() == w) return true;
                g_session->activateWindow(w);
                return false;
            },
            10s, 100ms);
    };
    const WindowId other = windows_.activeWindow() == first ? second : first;
    const WindowId back = other == first ? second : first;
    ASSERT_TRUE(activateAndHear(other)) << "heard " << heard.size();
    EXPECT_TRUE(activateAndHear(back)) << "heard " << heard.size();
    EXPECT_EQ(windows_.type(first), WindowType::Application);

    if (e2e::findExecutable("trayer").empty() || e2e::findExecutable("xdotool").empty())
        GTEST_SKIP() << "not installed: trayer or xdotool";
    g_session->startTray();
    const auto found = g_session->run({"xdotool", "search", "--class", "trayer"});
    ASSERT_TRUE(found.ok()) << found.describe();
    // Its toplevel among the windows of its class (GTK adds a hidden leader).
    std::istringstream ids(found.out);
    std::vector<WindowType> types;
    for (unsigned long id = 0; ids >> id;) types.push_back(windows_.type(id));
    EXPECT_NE(std::find(types.begin(), types.end(), WindowType::Panel), types.end()) << found.out;
    windows_.watchActiveWindow({});
}

}  // namespace
}  // namespace sb::platform

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    using sb::e2e::XSession;
    if (const auto missing = XSession::missingTools(/*windowManager=*/true); !missing.empty()) {
        sb::platform::g_skipReason = "not installed: " + sb::e2e::join(missing, ", ");
        return RUN_ALL_TESTS();
    }
    std::unique_ptr<XSession> session;
    try {
        XSession::Options options;
        options.screen = "640x480x24";
        session = std::make_unique<XSession>(options);
    } catch (const std::exception& e) {
        sb::platform::g_setupError = std::string("no X server: ") + e.what();
        return RUN_ALL_TESTS();
    }
    // The pieces under test open the display named here.
    ::setenv("DISPLAY", session->display().c_str(), 1);
    ::unsetenv("XAUTHORITY");
    // openbox (3.6 on Debian 12) lists the first window mapped after its
    // start only once another one comes: throw-away windows are shown
    // until the window list is live, so that the tests see every window.
    {
        sb::platform::X11WindowSystem windows;
        sb::platform::test::XTestClient probe(session->display());
        std::vector<unsigned long> probes;
        for (int i = 0; i < 5 && windows.stackingOrder().empty(); ++i) {
            probes.push_back(probe.createWindow("probe", "probe", "Probe"));
            sb::e2e::waitFor([&] { return !windows.stackingOrder().empty(); }, std::chrono::seconds(1));
        }
        for (const unsigned long w : probes) probe.destroyWindow(w);
        sb::e2e::waitFor([&] { return windows.stackingOrder().empty(); }, std::chrono::seconds(5));
    }
    sb::platform::g_session = session.get();
    const int rc = RUN_ALL_TESTS();
    sb::platform::g_session = nullptr;
    return rc;
}
