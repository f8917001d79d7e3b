// Global hotkeys through the desktop portal's shortcuts interface, against
// a fake portal (sb_fake_shortcuts_portal) on a private session bus: what is
// bound, in which notation, how changes are rebound, and that Activated
// becomes the hotkey's press; then on the real main window with the fake
// desktop, a capture toggle and an item hotkey's paste from the portal.
#include "platform/desktop/portal_hotkeys.h"
#include "e2e/paste_form_clips.h"
#include "paste/paste_controller.h"
#include "support/main_window_harness.h"
#include "support/virtual_scheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace sb;
using namespace sb::platform;
using namespace std::chrono_literals;

const QString kFakePortal = QStringLiteral(SB_FAKE_SHORTCUTS_PORTAL);

// A session bus of the test's own, started from a configuration that
// starts no services: only what the test runs is on it.
class PrivateBus {
public:
    bool start() {
        if (!dir_.isValid()) return false;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   dir_.path().toUtf8() +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) return false;
        if (!QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000)) return false;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("test-bus-%1").arg(++connections_)));
        return bus_->isConnected();
    }
    ~PrivateBus() {
        for (QProcess* p : services_) {
            p->terminate();
            p->waitForFinished(3000);
            delete p;
        }
        if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    // Starts the fake portal on the bus; true once it owns the portal's name.
    bool startPortal(const QStringList& args = {}) {
        auto* p = new QProcess;
        services_.push_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(kFakePortal, args);
        return QTest::qWaitFor(
            [&] { return bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")); },
            10000);
    }
    QDBusConnection& bus() { return *bus_; }

    // The fake portal's control interface.
    QVariant control(const QString& method, const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("org.scrapbinder.test.FakePortal"), method);
        call.setArguments(args);
        const QDBusMessage answer = bus_->call(call, QDBus::Block, 5000);
        return answer.arguments().value(0);
    }
    QString bound() { return control(QStringLiteral("Bound")).toString(); }
    uint binds() { return control(QStringLiteral("Binds")).toUInt(); }
    bool activate(const QString& id) { return control(QStringLiteral("Activate"), {id}).toBool(); }
    // Waits until the portal holds exactly `expected`.
    bool waitForBound(const QString& expected) {
        return QTest::qWaitFor([&] { return bound() == expected; }, 5000);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> bus_;
    std::vector<QProcess*> services_;
    static inline int connections_ = 0;
};

class PortalHotkeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "not installed: dbus-daemon";
        ASSERT_TRUE(bus.start());
    }
    PrivateBus bus;
};

TEST(PortalHotkeysNotation, TriggersAndShortcutIds) {
    struct Case {
        int modifiers;
        int virtualKey;
        const char* trigger;
    };
    for (const Case& c : {Case{2, 'Q', "CTRL+q"}, Case{3, 'K', "CTRL+ALT+k"}, Case{4 | 8, 112, "SHIFT+LOGO+F1"},
                          Case{7, 13, "CTRL+ALT+SHIFT+Return"}, Case{2, 0x10, ""}, Case{2, 0, ""}})
        EXPECT_EQ(PortalHotkeys::TriggerText(c.modifiers, c.virtualKey), c.trigger) << c.trigger;
    EXPECT_EQ(PortalHotkeys::HotkeyOfShortcut(PortalHotkeys::ShortcutId(12)), 12);
    for (const char* foreign : {"hotkey-", "hotkey-x", "hotkey--3", "toggle", ""})
        EXPECT_EQ(PortalHotkeys::HotkeyOfShortcut(QString::fromLatin1(foreign)), -1) << foreign;
}

TEST_F(PortalHotkeysTest, OfferedOnlyByAPortalWithTheInterface) {
    EXPECT_FALSE(PortalHotkeys::Offered(bus.bus(), 2000));  // no portal at all
    ASSERT_TRUE(bus.startPortal({QStringLiteral("--without-shortcuts")}));
    EXPECT_FALSE(PortalHotkeys::Offered(bus.bus(), 2000));
}

TEST_F(PortalHotkeysTest, CombinationsAreBoundTogetherReboundOnChangeAndActivatedPresses) {
    ASSERT_TRUE(bus.startPortal());
    ASSERT_TRUE(PortalHotkeys::Offered(bus.bus(), 2000));
    auto local = std::make_unique<FakeHotkeys>();
    FakeHotkeys* grabs = local.get();
    PortalHotkeys keys(bus.bus(), std::move(local));
    QSignalSpy pressed(&keys, &Hotkeys::pressed);

    keys.describe(0, "Disable Capture");
    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    EXPECT_TRUE(keys.registerHotkey(4, 3, 'K'));
    EXPECT_EQ(keys.registerHotkey(5, 2, 'Q').failure, HotkeyFailure::TakenByThisProgram);
    EXPECT_EQ(keys.registerHotkey(6, 2, 0x10).failure, HotkeyFailure::UnknownKey);  // Shift is no key
    // A bare key (Esc during a paste) is not the desktop's to bind.
    EXPECT_TRUE(keys.registerHotkey(1000, 0, 27));
    EXPECT_TRUE(grabs->isRegistered(1000));
    ASSERT_TRUE(bus.waitForBound(QStringLiteral("hotkey-0=CTRL+q=Disable Capture\n"
                                                "hotkey-4=CTRL+ALT+k=Scrapbinder hotkey 4\n")))
        << bus.bound().toStdString();
    EXPECT_EQ(bus.binds(), 1u);  // one request for the whole start
    EXPECT_EQ(bus.control(QStringLiteral("Registered")).toString(), "scrapbinder");
    EXPECT_EQ(grabs->registered().size(), 1u);

    ASSERT_TRUE(bus.activate(QStringLiteral("hotkey-4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 1; }, 5000));
    EXPECT_EQ(pressed[0][0].toInt(), 4);
    ASSERT_TRUE(grabs->press(1000));
    EXPECT_EQ(pressed.size(), 2);
    EXPECT_EQ(pressed[1][0].toInt(), 1000);

    // Unregistered: bound no longer, and a late activation is dropped.
    keys.unregisterHotkey(4);
    keys.unregisterHotkey(1000);
    EXPECT_FALSE(grabs->isRegistered(1000));
    ASSERT_TRUE(bus.waitForBound(QStringLiteral("hotkey-0=CTRL+q=Disable Capture\n"))) << bus.bound().toStdString();
    for (const char* id : {"hotkey-4", "hotkey-9", "something-else"})
        ASSERT_TRUE(bus.activate(QString::fromLatin1(id)));
    ASSERT_TRUE(bus.activate(QStringLiteral("hotkey-0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 3; }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(pressed.size(), 3);
    EXPECT_EQ(pressed[2][0].toInt(), 0);
}

// A portal that makes no session (the user said no, the call fails, or no
// answer ever comes): the combinations become grabs of the program's own
// windows, as without a portal, and the Option dialog will name the
// commands to bind.
class PortalWithoutSessionTest : public PortalHotkeysTest, public testing::WithParamInterface<const char*> {};

TEST_P(PortalWithoutSessionTest, LeavesTheKeysToTheProgramsOwnWindows) {
    ASSERT_TRUE(bus.startPortal({QString::fromLatin1(GetParam())}));
    auto local = std::make_unique<FakeHotkeys>();
    FakeHotkeys* grabs = local.get();
    PortalHotkeys keys(bus.bus(), std::move(local));
    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.reachEveryWindow(); }, 15000));
    EXPECT_EQ(grabs->registered().at(0), (FakeHotkeys::Registration{0, 2, 'Q'}));
    EXPECT_TRUE(keys.registerHotkey(4, 3, 'K'));
    EXPECT_TRUE(grabs->isRegistered(4));
    QSignalSpy pressed(&keys, &Hotkeys::pressed);
    ASSERT_TRUE(grabs->press(4));
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 4);
    EXPECT_FALSE(bus.activate(QStringLiteral("hotkey-0")));  // no session to activate in
    EXPECT_EQ(bus.binds(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalWithoutSessionTest,
                         testing::Values("--refusing", "--failing-session", "--silent-session"));

// The program on the fake desktop with the portal for its hotkeys: the
// portal's activation of "Disable Capture" switches capture, and that of an
// item hotkey pastes its clip into the program in front.
TEST_F(PortalHotkeysTest, TheWindowAnswersThePortalsActivations) {
    ASSERT_TRUE(bus.startPortal());
    test::MainWindowHarness h;
    ASSERT_TRUE(e2e::WritePasteFormClips(h.folder.path()));  // "B" has item hotkey 0, Ctrl+Alt+K
    h.platform->hotkeys = std::make_unique<PortalHotkeys>(bus.bus(), std::move(h.platform->hotkeys));
    ASSERT_TRUE(h.platform->hotkeys->reachEveryWindow());
    h.folder.write("option.ini", "[Option]\r\n");
    ASSERT_TRUE(h.start());
    test::VirtualScheduler scheduler{*h.fake.clock};
    h.form->pasteController().runner().setScheduler(scheduler.scheduler());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString b = bus.bound();
            return b.contains(QStringLiteral("hotkey-0=CTRL+q=Disable Capture\n")) &&
                   b.contains(QStringLiteral("hotkey-4=CTRL+ALT+k=Paste the clip of item hotkey 0\n"));
        },
        5000))
        << bus.bound().toStdString();
    EXPECT_TRUE(h.fake.tray->messages().empty());

    ASSERT_TRUE(h.form->state().Switches.CaptureEnabled);
    ASSERT_TRUE(bus.activate(QStringLiteral("hotkey-0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.form->state().Switches.CaptureEnabled; }, 5000));
    h.copyText("not while capture is off");
    EXPECT_EQ(h.history().size(), 3u);

    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    h.fake.keys->clear();
    ASSERT_TRUE(bus.activate(QStringLiteral("hotkey-4")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            scheduler.drain();
            return !h.fake.keys->sent().empty();
        },
        5000));
    EXPECT_EQ(h.fake.clipboard->content().text, "B");
    EXPECT_EQ(h.fake.keys->strokes(), (std::vector<KeyStroke>{kCtrlV}));
    EXPECT_EQ(h.fake.keys->sent()[0].window, editor);
}

}  // namespace
