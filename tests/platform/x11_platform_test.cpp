// The desktop platform against a real X server: a private Xvfb display (no
// window manager), other programs played by xclip and by a second X client.
// Skipped when Xvfb or xclip is not installed.
#include "platform/clock.h"
#include "platform/desktop/qt_clipboard.h"
#include "platform/key_sender.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_hotkeys.h"
#include "platform/x11/x11_window_system.h"
#include "store/clip_buffer.h"
#include "support/x11/x_session.h"
#include "x_test_client.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sb::platform {
namespace {

using namespace std::string_literals;

// Set by main only while RUN_ALL_TESTS runs and cleared afterwards; tests reach the Xvfb display
// and xclip through it.
e2e::XSession* g_session = nullptr;
// Non-empty when tools are missing; every X11Test then skips with this text.
std::string g_skipReason;
// Non-empty when the X server could not be started; tests then fail with this text instead of
// skipping.
std::string g_setupError;

// Runs the event loop until `done` holds or the deadline passes; the
// deadline only bounds a broken run, it asserts nothing about speed.
bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // Each round processes events for at most 20 ms, then sleeps 5 ms. done is checked before the
    // deadline, so a condition that is already true returns true at once.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Lets late events in, so that a count can be checked to be final.
void Settle() {
    // A condition that never holds makes ProcessUntil run its full 300 ms; the false it returns is
    // ignored.
    ProcessUntil([] { return false; }, 300);
}

class X11Test : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP and ASSERT leave only this SetUp, so subclasses must check IsSkipped and
        // HasFatalFailure themselves before going on.
        if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
        ASSERT_TRUE(g_setupError.empty()) << g_setupError;
    }
};

class ClipboardTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // On the skip and setup-error paths main runs the tests without a QApplication, so going
        // on would build a QtClipboard with none.
        if (IsSkipped() || HasFatalFailure()) return;
        clip_ = std::make_unique<QtClipboard>();
        // changes_ counts every changed signal and snapshots_ keeps every snapshot; tests compare
        // them with values read before a change.
        QObject::connect(clip_.get(), &Clipboard::changed, [this] { ++changes_; });
        QObject::connect(clip_.get(), &Clipboard::snapshotTaken,
                         [this](const ClipboardSnapshot& s) { snapshots_.push_back(s); });
    }
    // The snapshot of the next change, once it has been read.
    std::optional<ClipboardSnapshot> nextSnapshot(const std::function<void()>& change) {
        // The size is read before change(), so a snapshot emitted during change() itself still
        // counts; back() is then the newest snapshot.
        const std::size_t before = snapshots_.size();
        change();
        if (!ProcessUntil([&] { return snapshots_.size() > before; })) return std::nullopt;
        return snapshots_.back();
    }
    void copyElsewhere(const std::string& mime, const std::string& bytes) {
        const int before = changes_;
        // After the first change, Settle waits 300 ms more, so a second, late change signal would
        // show up in the count below.
        g_session->xclipSet(mime, bytes);
        ASSERT_TRUE(ProcessUntil([&] { return changes_ > before; })) << "no change seen";
        Settle();
        EXPECT_EQ(changes_, before + 1) << "one copy must be one change";
    }

    std::unique_ptr<QtClipboard> clip_;
    int changes_ = 0;
    std::vector<ClipboardSnapshot> snapshots_;
};

TEST_F(ClipboardTest, AnotherProgramsCopyIsReadOnceInTheBackground) {
    ASSERT_TRUE(clip_->readsInBackground());
    auto s = nextSnapshot([] {
        // Three targets from one owner; CutHtmlFormat later splits the source URL back out of
        // htmlFormat.
        g_session->setClipboard({{"text/plain", "Release notes"},
                                 {"text/html", "<b>fixed</b>"},
                                 {"chromium/x-source-url", "https://example.org/notes"}});
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, SnapshotOutcome::Taken);
    EXPECT_TRUE(s->formats.text && s->formats.html && !s->formats.secret);
    EXPECT_EQ(s->text, "Release notes");
    const store::HtmlCut cut = store::CutHtmlFormat(s->htmlFormat);
    EXPECT_EQ(cut.sourceUrl, "https://example.org/notes");
    EXPECT_NE(cut.htmlBlock.find("<b>fixed</b>"), std::string::npos);

    // A password manager's copy: marked secret, and its text never read.
    s = nextSnapshot([] {
        g_session->setClipboard({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}});
    });
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->formats.secret);
    EXPECT_EQ(s->text, "");

    // Latin-1 from a legacy owner arrives as UTF-8; a picture is decoded.
    s = nextSnapshot([] { g_session->xclipSet("STRING", "caf\xE9"); });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "caf\xC3\xA9");
    // The PNG is built in memory, so the expected 6x2 size is known exactly.
    QImage picture(6, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    s = nextSnapshot([&] { g_session->xclipSet("image/png", png.toStdString()); });
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->formats.image);
    EXPECT_EQ(s->image.size(), QSize(6, 2));
}

TEST_F(ClipboardTest, CopyAboveTheSizeLimitIsNotRead) {
    // 5000 bytes against a 1000-byte limit gives TooBig with no text. A following 900-byte copy
    // fits and is read whole, so hitting the limit once does not stop later reads.
    clip_->setSizeLimit(1000);
    auto s = nextSnapshot([] { g_session->xclipSet("text/plain", std::string(5000, 'x')); });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, SnapshotOutcome::TooBig);
    EXPECT_GE(s->tooBigBytes, 1000u);
    EXPECT_EQ(s->text, "");
    s = nextSnapshot([] { g_session->xclipSet("text/plain", std::string(900, 'y')); });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, SnapshotOutcome::Taken);
    EXPECT_EQ(s->text, std::string(900, 'y'));
}

TEST_F(ClipboardTest, AnotherProgramsTextIsOneChangeAndItsLeavingOffersNothing) {
    copyElsewhere("text/plain", "hello \xC3\xA4");
    const ClipboardFormats f = clip_->formats();
    EXPECT_TRUE(f.text);
    EXPECT_FALSE(f.html || f.rtf || f.image || f.secret);
    EXPECT_EQ(clip_->text(), "hello \xC3\xA4");
    EXPECT_EQ(clip_->htmlFormat(), "");

    const int before = changes_;
    // The owner giving up the clipboard is also a change; afterwards no format is reported and
    // text is empty.
    g_session->releaseClipboard();
    ASSERT_TRUE(ProcessUntil([&] { return changes_ > before; }));
    EXPECT_TRUE(clip_->formats().none());
    EXPECT_EQ(clip_->text(), "");
}

TEST_F(ClipboardTest, BareHtmlComesInTheHtmlFormatShape) {
    copyElsewhere("text/html", "<b>bold</b>");
    EXPECT_TRUE(clip_->formats().html);
    store::HtmlCut cut = store::CutHtmlFormat(clip_->htmlFormat());
    EXPECT_EQ(cut.sourceUrl, "");
    // Bare HTML is wrapped into the fragment shape: html and body tags, StartFragment and
    // EndFragment markers around the copied markup, and CRLF line breaks. The source URL is empty
    // because none was offered.
    EXPECT_EQ(cut.htmlBlock, "<html><body>\r\n<!--StartFragment--><b>bold</b><!--EndFragment-->\r\n</body>\r\n</html>");

    // UTF-16 with a byte order mark, as some browsers offer it.
    std::string utf16 = "\xFF\xFE"s;
    // Builds UTF-16LE by hand: the bytes 0xFF 0xFE, then each code unit low byte first; for
    // example U+00E4 becomes 0xE4 0x00. The check below expects it as UTF-8.
    for (const char16_t c : std::u16string(u"<i>\u00E4</i>")) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    copyElsewhere("text/html", utf16);
    cut = store::CutHtmlFormat(clip_->htmlFormat());
    EXPECT_NE(cut.htmlBlock.find("<i>\xC3\xA4</i>"), std::string::npos) << cut.htmlBlock;
}

TEST_F(ClipboardTest, RichTextFromAnotherProgram) {
    copyElsewhere("text/rtf", "{\\rtf1 hi}");
    EXPECT_TRUE(clip_->formats().rtf);
    EXPECT_EQ(clip_->rtf(), "{\\rtf1 hi}");
}

TEST_F(ClipboardTest, PictureFromAnotherProgram) {
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // Only image/png is offered, so formats report an image and no text.
    copyElsewhere("image/png", png.toStdString());
    const ClipboardFormats f = clip_->formats();
    EXPECT_TRUE(f.image);
    EXPECT_FALSE(f.text);
    EXPECT_EQ(clip_->image().size(), QSize(7, 3));
}

TEST_F(ClipboardTest, OwnWritesNotifyBeforeReturning) {
    int before = changes_;
    const std::size_t snapshotsBefore = snapshots_.size();
    // setRichText emits both changed and snapshotTaken before returning, so these checks need no
    // event processing.
    clip_->setRichText("{\\rtf1 mine}", "mine");
    EXPECT_EQ(changes_, before + 1);
    ASSERT_EQ(snapshots_.size(), snapshotsBefore + 1) << "the own write's snapshot comes before the write returns";
    EXPECT_EQ(snapshots_.back().rtf, "{\\rtf1 mine}");
    // Settle then shows that no second snapshot arrives later for the same write.
    Settle();
    EXPECT_EQ(snapshots_.size(), snapshotsBefore + 1) << "and is not read back over X again";
    EXPECT_TRUE(clip_->formats().rtf);
    EXPECT_TRUE(clip_->formats().text);
    EXPECT_EQ(clip_->rtf(), "{\\rtf1 mine}");
    EXPECT_EQ(clip_->text(), "mine");

    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    before = changes_;
    clip_->setImage(picture);
    EXPECT_EQ(changes_, before + 1);
    EXPECT_TRUE(clip_->formats().image);
    EXPECT_EQ(clip_->image().size(), QSize(5, 4));

    // A password manager's mark keeps the content out of the store.
    auto* secret = new QMimeData;
    // QClipboard::setMimeData takes ownership of the QMimeData, so the object made with new is not
    // deleted here.
    secret->setText("hunter2");
    secret->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(secret);
    EXPECT_TRUE(clip_->formats().secret);

    // Losing the clipboard to another program is again one change.
    copyElsewhere("text/plain", "theirs");
    // Once another program has copied, the secret flag is gone.
    EXPECT_FALSE(clip_->formats().secret);
}

TEST_F(X11Test, ForegroundTitleFollowsTheActiveWindow) {
    // Without a window manager nothing writes the active-window property until the test client
    // below does.
    X11WindowSystem windows;
    // No window manager has written _NET_ACTIVE_WINDOW yet.
    EXPECT_EQ(windows.foregroundWindowTitle(), "");

    // The second X client plays the window manager by setting the active window.
    test::XTestClient wm(g_session->display());
    ASSERT_TRUE(wm.connected());
    e2e::TestWindow window(*g_session, "Plain Title");
    ASSERT_NE(window.id(), 0u);
    wm.setActiveWindow(window.id());
    // With only WM_NAME set, that name is the title.
    EXPECT_EQ(windows.foregroundWindowTitle(), "Plain Title");  // WM_NAME

    // After _NET_WM_NAME is set, that name is returned, with its UTF-8 unchanged.
    wm.setNetWmName(window.id(), "Caf\xC3\xA9 \xE2\x80\x94 Editor");
    EXPECT_EQ(windows.foregroundWindowTitle(), "Caf\xC3\xA9 \xE2\x80\x94 Editor");

    // A window that has gone away gives no title and no crash.
    wm.setActiveWindow(0x3FFFFF0);
    EXPECT_EQ(windows.foregroundWindowTitle(), "");
    wm.setActiveWindow(0);
    EXPECT_EQ(windows.foregroundWindowTitle(), "");
}

TEST_F(X11Test, HotkeysFireWithAnyLockKeyAndRefuseTakenCombinations) {
    // Modifier masks are passed as numbers: 3 is Ctrl+Alt per the comment below, and 6 goes with
    // Ctrl+Shift, as the keys typed for it show.
    X11Hotkeys hotkeys;
    std::vector<int> pressed;
    QObject::connect(&hotkeys, &Hotkeys::pressed, [&](int id) { pressed.push_back(id); });
    test::XTestClient user(g_session->display());
    ASSERT_TRUE(user.connected());

    ASSERT_TRUE(hotkeys.registerHotkey(0, 3, 'K'));  // Ctrl+Alt+K
    // The same combination is refused under a second id.
    EXPECT_FALSE(hotkeys.registerHotkey(9, 3, 'K')) << "one combination, one number";
    user.type({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(ProcessUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed.back(), 0);

    // The Num Lock round runs only when the server has Num Lock as a modifier; otherwise pressing
    // it would change no modifier state.
    if (user.numLockIsModifier()) {
        user.type({XK_Num_Lock});  // on
        user.type({XK_Control_L, XK_Alt_L, XK_k});
        user.type({XK_Num_Lock});  // off again
        ASSERT_TRUE(ProcessUntil([&] { return pressed.size() == 2; })) << "lost while Num Lock is on";
    }

    // The wrong modifiers do not fire it.
    const std::size_t count = pressed.size();
    // Ctrl+K without Alt; Settle lets any stray event arrive before the count is compared.
    user.type({XK_Control_L, XK_k});
    Settle();
    EXPECT_EQ(pressed.size(), count);

    // A combination another program holds is refused; once it lets go, it
    // can be had.
    ASSERT_TRUE(user.grabKey(XK_j, 6));
    // The other client's grab makes registration fail; after it ungrabs, the same call succeeds.
    EXPECT_FALSE(hotkeys.registerHotkey(1, 6, 'J'));
    user.ungrabKey(XK_j, 6);
    EXPECT_TRUE(hotkeys.registerHotkey(1, 6, 'J'));
    user.type({XK_Control_L, XK_Shift_L, XK_j});
    ASSERT_TRUE(ProcessUntil([&] { return pressed.size() == count + 1; }));
    EXPECT_EQ(pressed.back(), 1);

    // Unregistered, the key is free for other programs again.
    hotkeys.unregisterHotkey(0);
    // The grab succeeding shows unregisterHotkey released this program's hold on the combination.
    EXPECT_TRUE(user.grabKey(XK_k, 3));
    user.ungrabKey(XK_k, 3);
    // Virtual key 0 maps to no key.
    EXPECT_FALSE(hotkeys.registerHotkey(2, 2, 0)) << "no such key";
}

TEST_F(X11Test, HotkeyRefusalsSayWhy) {
    X11Hotkeys hotkeys;
    test::XTestClient other(g_session->display());
    ASSERT_TRUE(other.connected());

    ASSERT_TRUE(other.grabKey(XK_l, 6));
    // The result carries a reason and also converts to bool, as the plain EXPECT_FALSE beside it
    // uses; the KeyCombo overload is refused for the same held combination.
    EXPECT_EQ(hotkeys.registerHotkey(0, 6, 'L').failure, HotkeyFailure::TakenByAnotherProgram);
    EXPECT_FALSE(hotkeys.registerHotkey(0, KeyCombo{Modifier::Ctrl | Modifier::Shift, 'L'}));
    other.ungrabKey(XK_l, 6);

    ASSERT_TRUE(hotkeys.registerHotkey(1, KeyCombo{Modifier::Ctrl | Modifier::Shift, 'L'}));
    // Id 1 of this program already holds the combination, so the reason is TakenByThisProgram.
    EXPECT_EQ(hotkeys.registerHotkey(2, 6, 'L').failure, HotkeyFailure::TakenByThisProgram);
    // Key codes 0 and 7, and mask 32 with a known letter, all report UnknownKey.
    EXPECT_EQ(hotkeys.registerHotkey(2, 2, 0).failure, HotkeyFailure::UnknownKey);
    EXPECT_EQ(hotkeys.registerHotkey(2, 2, 7).failure, HotkeyFailure::UnknownKey);
    EXPECT_EQ(hotkeys.registerHotkey(2, 32, 'L').failure, HotkeyFailure::UnknownKey);
    // A key the stored codes name but the server's layout lacks, until the
    // layout changes and a key carries it.
    for (const int vk : {135, 134, 133, 132, 131, 130, 41, 43, 47}) {
        if (other.hasKeysym(KeysymForVirtualKey(vk))) continue;
        EXPECT_EQ(hotkeys.registerHotkey(2, 2, vk).failure, HotkeyFailure::UnknownKey) << vk;
        const int keycode = other.mapSpareKey(KeysymForVirtualKey(vk));
        ASSERT_NE(keycode, 0);
        EXPECT_TRUE(hotkeys.registerHotkey(2, 2, vk)) << vk;
        hotkeys.unregisterHotkey(2);
        other.unmapKey(keycode);
        break;
    }
    // Super+L registers with no failure.
    EXPECT_EQ(hotkeys.registerHotkey(2, KeyCombo{Modifier::Super, 'L'}).failure, HotkeyFailure::None);
}

TEST_F(X11Test, DesktopPlatformHasEveryPiece) {
    // Each of the ten pieces must be non-null.
    const std::unique_ptr<Platform> p = CreateDesktopPlatform();
    EXPECT_TRUE(p->clipboard && p->windows && p->hotkeys && p->tray && p->sound && p->instanceLock && p->autostart &&
                p->launcher && p->clock && p->keys);
    // Without a window manager nothing can be activated, and no key is held.
    EXPECT_TRUE(p->windows->stackingOrder().empty());
    EXPECT_EQ(p->windows->activeWindow(), kNoWindow);
    e2e::TestWindow window(*g_session, "Unmanaged");
    // raise fails for a window that no window manager handles.
    EXPECT_FALSE(p->windows->raise(window.id()));
    EXPECT_TRUE(p->keys->modifiersHeld().empty());
    // A bare X server has no notification area.
    EXPECT_FALSE(p->tray->available());
    p->sound->play("None");  // no such file: the beep, no crash
}

}  // namespace
}  // namespace sb::platform

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing tests starts no Xvfb, so it returns at once.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    using sb::e2e::XSession;
    // When tools are missing, every X11Test skips through SetUp, with the tool names in
    // g_skipReason.
    if (const auto missing = XSession::missingTools(/*windowManager=*/false); !missing.empty()) {
        sb::platform::g_skipReason = "not installed: " + sb::e2e::join(missing, ", ");
        return RUN_ALL_TESTS();
    }
    std::unique_ptr<XSession> session;
    try {
        XSession::Options options;
        options.windowManager = false;
        // Width, height and colour depth of the Xvfb screen.
        options.screen = "640x480x24";
        session = std::make_unique<XSession>(options);
    } catch (const std::exception& e) {
        // Tests then fail with this message instead of skipping.
        sb::platform::g_setupError = std::string("no X server: ") + e.what();
        return RUN_ALL_TESTS();
    }
    ::setenv("DISPLAY", session->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("XAUTHORITY");
    // The toolkit wants a private runtime folder; the session's temporary
    // folder keeps the real user's one out of the test.
    const auto runtime = session->tempDir() / "runtime-test";
    std::filesystem::create_directories(runtime);
    // Replaces all permission bits with owner read, write and execute only.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int rc = 0;
    {
        // The QApplication lives only in this block. It is destroyed before session, which was
        // declared earlier, and g_session is cleared before it goes.
        QApplication app(argc, argv);
        sb::platform::g_session = session.get();
        rc = RUN_ALL_TESTS();
        sb::platform::g_session = nullptr;
    }
    return rc;
}
