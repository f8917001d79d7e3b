// The fake desktop behaves as the real one does where the program can tell.
#include "platform/fake/fake_platform.h"
#include "store/clip_buffer.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>

namespace sb::platform {
namespace {

// The connection has no context object, so it lasts as long as the clipboard; the counter is
// declared after the clipboard and therefore destroyed before it.
struct ChangeCounter {
    explicit ChangeCounter(Clipboard& c) {
        QObject::connect(&c, &Clipboard::changed, [this] { ++count; });
    }
    int count = 0;
};

// Each setContent and ownerLeft counts one change unless notify is false, and content set by
// another program is not counted as a write by this program.
TEST(FakeClipboardTest, OtherProgramsCopiesAreSeenOncePerChange) {
    FakeClipboard clip;
    ChangeCounter changes(clip);

    clip.setContent(FakeClipContent::Text("hello"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(clip.formats().text);
    EXPECT_FALSE(clip.formats().html);
    EXPECT_EQ(clip.text(), "hello");
    EXPECT_EQ(clip.rtf(), "");

    // An empty text is still a text on offer.
    clip.setContent(FakeClipContent::Text(""));
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(clip.formats().none());

    clip.ownerLeft();
    EXPECT_EQ(changes.count, 3);
    EXPECT_TRUE(clip.formats().none());

    FakeClipContent secret = FakeClipContent::Text("pw");
    secret.secret = true;
    // The secret clip replaces the content silently: the count stays at 3 while formats() already
    // reports it.
    clip.setContent(secret, /*notify=*/false);
    EXPECT_EQ(changes.count, 3);
    EXPECT_TRUE(clip.formats().secret);
    EXPECT_EQ(clip.writes().total(), 0);
}

TEST(FakeClipboardTest, OwnWritesNotifyBeforeReturningAndAreCounted) {
    FakeClipboard clip;
    // -1 means the signal never fired; the slot records whether rtf was already offered at the
    // moment of the signal.
    int seenInsideSignal = -1;
    QObject::connect(&clip, &Clipboard::changed, [&] { seenInsideSignal = clip.formats().rtf ? 1 : 0; });

    // A rich-text write offers the plain text alongside the RTF, as both getters show.
    clip.setRichText("{\\rtf1 x}", "x");
    EXPECT_EQ(seenInsideSignal, 1);
    EXPECT_EQ(clip.rtf(), "{\\rtf1 x}");
    EXPECT_EQ(clip.text(), "x");

    clip.setText("plain");
    EXPECT_EQ(seenInsideSignal, 0);
    EXPECT_FALSE(clip.formats().rtf);

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An image write replaces the text formats instead of adding to them.
    clip.setImage(picture);
    EXPECT_TRUE(clip.formats().image);
    EXPECT_FALSE(clip.formats().text);
    EXPECT_EQ(clip.image().size(), QSize(4, 3));

    clip.clear();
    EXPECT_TRUE(clip.formats().none());

    // Each kind of write is counted once here.
    const FakeClipboard::Writes& w = clip.writes();
    EXPECT_EQ(w.richText, 1);
    EXPECT_EQ(w.text, 1);
    EXPECT_EQ(w.image, 1);
    EXPECT_EQ(w.clear, 1);
}

TEST(FakeClipboardTest, BrowserCopyArrivesInTheHtmlFormatShape) {
    FakeClipboard clip;
    // The HTML comes back as one htmlFormat string that CutHtmlFormat splits into the source URL
    // and the HTML block.
    clip.setContent(FakeClipContent::Html("text", "<b>t</b>", "https://example.org/"));
    EXPECT_TRUE(clip.formats().html);
    EXPECT_TRUE(clip.formats().text);
    const store::HtmlCut cut = store::CutHtmlFormat(clip.htmlFormat());
    EXPECT_EQ(cut.sourceUrl, "https://example.org/");
    EXPECT_NE(cut.htmlBlock.find("<b>t</b>"), std::string::npos);
}

// Registrations map a number to a modifier mask and key code; a number can hold one combination
// and a combination one number.
TEST(FakeHotkeysTest, RegistersLikeTheDesktop) {
    FakeHotkeys keys;
    std::vector<int> pressed;
    QObject::connect(&keys, &Hotkeys::pressed, [&](int id) { pressed.push_back(id); });

    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    EXPECT_TRUE(keys.registerHotkey(1, 2, 'P'));
    // The same combination under another number is refused...
    EXPECT_FALSE(keys.registerHotkey(4, 2, 'Q'));
    // ...a repeated registration of the same number keeps it...
    EXPECT_TRUE(keys.registerHotkey(0, 2, 'Q'));
    // ...and a combination another program holds is refused.
    keys.setTaken(3, 'K');
    EXPECT_FALSE(keys.registerHotkey(5, 3, 'K'));

    EXPECT_EQ(keys.registered().size(), 2u);
    EXPECT_EQ(keys.registered().at(1), (FakeHotkeys::Registration{1, 2, 'P'}));
    // Five calls were made (numbers 0, 1, 4, 0 again and 5) and all are recorded, the two refused
    // ones included.
    EXPECT_EQ(keys.attempts().size(), 5u);

    // Pressing 1 emits 1 and pressing the combination 2+'Q' emits the number holding it, 0. Number
    // 4 was never registered and number 1 is gone after unregistering, so the signal saw exactly
    // {1, 0}.
    EXPECT_TRUE(keys.press(1));
    EXPECT_TRUE(keys.pressCombination(2, 'Q'));
    EXPECT_FALSE(keys.press(4));
    keys.unregisterHotkey(1);
    EXPECT_FALSE(keys.press(1));
    EXPECT_EQ(pressed, (std::vector<int>{1, 0}));

    // Re-registering a number under a new combination frees the old one.
    EXPECT_TRUE(keys.registerHotkey(0, 6, 'A'));
    // Number 0 moved from 2+'Q' to 6+'A' just before, so 2+'Q' is free for number 7.
    EXPECT_TRUE(keys.registerHotkey(7, 2, 'Q'));
}

// The result of registerHotkey converts to bool and carries the failure reason when it is false.
TEST(FakeHotkeysTest, RefusalsSayWhy) {
    FakeHotkeys keys;
    keys.setTaken(6, 'V');
    EXPECT_EQ(keys.registerHotkey(0, 6, 'V').failure, HotkeyFailure::TakenByAnotherProgram);
    ASSERT_TRUE(keys.registerHotkey(1, KeyCombo{Modifier::Ctrl, 'Q'}));
    // The KeyCombo registration above holds the mask 2 with 'Q', which shows that Modifier::Ctrl
    // and the raw mask 2 name the same combination.
    EXPECT_EQ(keys.registerHotkey(2, 2, 'Q').failure, HotkeyFailure::TakenByThisProgram);
    EXPECT_EQ(keys.registerHotkey(3, 2, 0).failure, HotkeyFailure::UnknownKey);
    EXPECT_EQ(keys.registerHotkey(3, 2, 7).failure, HotkeyFailure::UnknownKey);     // no such key
    EXPECT_EQ(keys.registerHotkey(3, 16, 'A').failure, HotkeyFailure::UnknownKey);  // no such modifier
    // None of the three refused attempts under number 3 left a registration behind.
    EXPECT_FALSE(keys.isRegistered(3));
    EXPECT_TRUE(keys.pressCombination(2, 'Q'));
}

// Windows enter the stacking order at its end, and the end is the window in front.
TEST(FakeWindowSystemTest, WindowsStackAndTheUserActivatesThem) {
    FakeClock clock;
    FakeWindowSystem windows(clock);
    EXPECT_EQ(windows.activeWindow(), kNoWindow);
    EXPECT_EQ(windows.foregroundWindowTitle(), "");

    // The second argument is the window class; a window added without one is still stacked
    // normally.
    const WindowId editor = windows.addWindow("Editor", {"editor", "Editor"});
    const WindowId term = windows.addWindow("Terminal", {"xterm", "XTerm"});
    const WindowId mail = windows.addWindow("Mail");
    EXPECT_EQ(windows.stackingOrder(), (std::vector<WindowId>{editor, term, mail}));
    EXPECT_EQ(windows.windowClass(term), (WindowClass{"xterm", "XTerm"}));

    windows.activate(editor);
    EXPECT_EQ(windows.activeWindow(), editor);
    // Activating moves the window to the end of the order: {editor, term, mail} becomes {term,
    // mail, editor}.
    EXPECT_EQ(windows.stackingOrder(), (std::vector<WindowId>{term, mail, editor}));
    EXPECT_EQ(windows.foregroundWindowTitle(), "Editor");

    // The title of the window in front renames the active window.
    windows.setForegroundTitle("Editor - notes.txt");
    EXPECT_EQ(windows.title(editor), "Editor - notes.txt");
    // Renaming never adds a window while one is active; the count stays at 3.
    EXPECT_EQ(windows.stackingOrder().size(), 3u);

    windows.minimize(editor);
    EXPECT_TRUE(windows.isMinimized(editor));
    // Minimising the active window leaves no window active.
    EXPECT_EQ(windows.activeWindow(), kNoWindow);
    windows.close(mail);
    EXPECT_EQ(windows.state(mail), WindowState::Gone);
    EXPECT_EQ(windows.title(mail), "");
    // A closed window leaves the order and reports an empty title; the minimised editor keeps its
    // place.
    EXPECT_EQ(windows.stackingOrder(), (std::vector<WindowId>{term, editor}));

    // With no window active, it is a new window in front.
    windows.setForegroundTitle("Browser");
    // The new window was made active and put at the end of the stacking order.
    const WindowId browser = windows.activeWindow();
    EXPECT_NE(browser, kNoWindow);
    EXPECT_EQ(windows.stackingOrder().back(), browser);
    EXPECT_EQ(windows.foregroundWindowTitle(), "Browser");
}

// The fake clock only moves when something waits, so times here are exact.
TEST(FakeWindowSystemTest, RaiseGivesTheFocusAsTheWindowManagerIsToldTo) {
    FakeClock clock;
    FakeWindowSystem windows(clock);
    const WindowId editor = windows.addWindow("Editor");
    const WindowId term = windows.addWindow("Terminal");
    windows.activate(term);

    // At once, restoring a minimised window.
    windows.minimize(editor);
    ASSERT_TRUE(windows.raise(editor));
    EXPECT_EQ(windows.activeWindow(), editor);
    EXPECT_EQ(windows.state(editor), WindowState::Normal);
    EXPECT_EQ(windows.stackingOrder().back(), editor);
    EXPECT_TRUE(windows.waitForFocus(editor, std::chrono::milliseconds(500)));
    // An immediate focus costs no virtual time at all.
    EXPECT_EQ(clock.slept(), Clock::Duration::zero());

    // Slowly: a short wait misses it, a longer one ends when it arrives.
    windows.setRaiseBehaviour({.focusAfter = std::chrono::milliseconds(300)});
    const Clock::TimePoint asked = clock.now();
    ASSERT_TRUE(windows.raise(term));
    EXPECT_EQ(windows.activeWindow(), editor);
    // With focus due 300 ms after the request, a 100 ms wait fails and advances the clock by
    // exactly 100 ms. The next wait ends early at 300 ms, after 200 ms more, not at its 500 ms
    // limit.
    EXPECT_FALSE(windows.waitForFocus(term, std::chrono::milliseconds(100)));
    EXPECT_EQ(clock.now(), asked + std::chrono::milliseconds(100));
    EXPECT_TRUE(windows.waitForFocus(term, std::chrono::milliseconds(500)));
    EXPECT_EQ(clock.now(), asked + std::chrono::milliseconds(300));
    EXPECT_EQ(windows.activeWindow(), term);

    // Never: the whole timeout passes.
    windows.setRaiseBehaviour({.focusAfter = std::nullopt});
    ASSERT_TRUE(windows.raise(editor));
    const Clock::TimePoint before = clock.now();
    // With focusAfter empty, focus never arrives, so the wait uses its full 500 ms and the active
    // window stays unchanged.
    EXPECT_FALSE(windows.waitForFocus(editor, std::chrono::milliseconds(500)));
    EXPECT_EQ(clock.now(), before + std::chrono::milliseconds(500));
    EXPECT_EQ(windows.activeWindow(), term);

    // Refused, or the window has gone: no request is made.
    windows.setRaiseBehaviour({.refused = true});
    // With refused set, raise returns false; the next setRaiseBehaviour({}) restores the default
    // immediate focus.
    EXPECT_FALSE(windows.raise(editor));
    windows.setRaiseBehaviour({});
    windows.close(editor);
    EXPECT_FALSE(windows.raise(editor));
    EXPECT_FALSE(windows.waitForFocus(editor, std::chrono::milliseconds(50)));
    EXPECT_EQ(windows.activeWindow(), term);

    // A window that closes while its focus is on the way never gets it.
    const WindowId dialog = windows.addWindow("Dialog");
    windows.setRaiseBehaviour({.focusAfter = std::chrono::milliseconds(200)});
    ASSERT_TRUE(windows.raise(dialog));
    windows.close(dialog);
    // The focus due 200 ms after the request is dropped on close, so the 500 ms wait fails and
    // term stays active.
    EXPECT_FALSE(windows.waitForFocus(dialog, std::chrono::milliseconds(500)));
    EXPECT_EQ(windows.activeWindow(), term);
    // Every raise call is listed, refused and gone ones included: editor, term, editor, editor
    // refused, editor closed, dialog, six in all. Entry 1 is the slow raise of term stamped at
    // `asked`.
    EXPECT_EQ(windows.raises().size(), 6u);
    EXPECT_EQ(windows.raises()[1], (FakeWindowSystem::RaiseRequest{term, asked}));
}

// Each sent stroke is stored with the modifiers held at that moment and the window that was
// active.
TEST(FakeKeySenderTest, RecordsStrokesWithTheHeldModifiersAndTheWindow) {
    FakeClock clock;
    FakeWindowSystem windows(clock);
    FakeKeySender keys(clock, &windows);
    const WindowId editor = windows.addWindow("Editor");
    windows.activate(editor);

    EXPECT_TRUE(keys.modifiersHeld().empty());
    EXPECT_EQ(keys.send(kCtrlV), SendResult::Sent);

    // The user still holds Ctrl+Alt from a hotkey and lets go after 150 ms.
    keys.setHeld(Modifier::Ctrl | Modifier::Alt, std::chrono::milliseconds(150));
    EXPECT_EQ(keys.modifiersHeld(), Modifier::Ctrl | Modifier::Alt);
    EXPECT_EQ(keys.send(kTab), SendResult::Sent);
    clock.sleepFor(std::chrono::milliseconds(150));
    EXPECT_TRUE(keys.modifiersHeld().empty());

    keys.setHeld(Modifier::Shift);
    // Releasing clears the held Shift and is counted separately from strokes.
    keys.releaseModifiers();
    EXPECT_TRUE(keys.modifiersHeld().empty());
    EXPECT_EQ(keys.releases(), 1);

    // Neither the unknown key nor the forced NoDisplay result is recorded, which is why only two
    // strokes remain below.
    EXPECT_EQ(keys.send(KeyStroke::Of(Modifier::Ctrl, 7)), SendResult::UnknownKey);
    keys.setResult(SendResult::NoDisplay);
    EXPECT_EQ(keys.send(kCtrlV), SendResult::NoDisplay);

    ASSERT_EQ(keys.sent().size(), 2u);
    EXPECT_EQ(keys.strokes(), (std::vector<KeyStroke>{kCtrlV, kTab}));
    // The Tab was sent while Ctrl+Alt were still held, and the editor was the active window.
    EXPECT_EQ(keys.sent()[1].held, Modifier::Ctrl | Modifier::Alt);
    EXPECT_EQ(keys.sent()[1].window, editor);
}

TEST(FakeTrayTest, RecordsIconAndTipAndEmitsPresses) {
    FakeTray tray;
    int left = 0;
    QPoint right;
    QObject::connect(&tray, &Tray::leftPressed, [&] { ++left; });
    QObject::connect(&tray, &Tray::rightPressed, [&](const QPoint& p) { right = p; });

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    const QIcon icon(pixmap);
    tray.add(icon, "Scrapbinder");
    // An empty icon with a new tip still counts as a modify call, and the tip is updated.
    tray.modify(QIcon(), "Scrapbinder Disabled");
    EXPECT_TRUE(tray.shown());
    EXPECT_EQ(tray.tip(), "Scrapbinder Disabled");
    tray.remove();
    EXPECT_FALSE(tray.shown());
    // The three calls are add, modify and remove, in order; the first keeps the very icon passed,
    // as the equal cache keys show.
    ASSERT_EQ(tray.calls().size(), 3u);
    EXPECT_EQ(tray.calls()[0].action, FakeTray::Action::Add);
    EXPECT_EQ(tray.calls()[0].icon.cacheKey(), icon.cacheKey());
    EXPECT_EQ(tray.calls()[1].tip, "Scrapbinder Disabled");
    EXPECT_EQ(tray.calls()[2].action, FakeTray::Action::Remove);

    tray.pressLeft();
    tray.pressRight(QPoint(5, 7));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, QPoint(5, 7));

    // Availability is independent of whether the icon is shown.
    EXPECT_TRUE(tray.available());
    tray.setAvailable(false);
    EXPECT_FALSE(tray.available());
}

TEST(FakePlatformTest, HandlesPointAtThePiecesThePlatformOwns) {
    FakeHandles h;
    // The handles are plain pointers to the objects the returned platform owns, for the test to
    // steer and inspect.
    auto platform = CreateFakePlatform(&h);
    EXPECT_EQ(platform->clipboard.get(), h.clipboard);
    EXPECT_EQ(platform->windows.get(), h.windows);
    EXPECT_EQ(platform->hotkeys.get(), h.hotkeys);
    EXPECT_EQ(platform->tray.get(), h.tray);
    EXPECT_EQ(platform->sound.get(), h.sound);
    EXPECT_EQ(platform->instanceLock.get(), h.instanceLock);
    EXPECT_EQ(platform->autostart.get(), h.autostart);
    EXPECT_EQ(platform->launcher.get(), h.launcher);
    EXPECT_EQ(platform->clock.get(), h.clock);
    EXPECT_EQ(platform->keys.get(), h.keys);

    // The pieces share one virtual time and one desktop.
    platform->clock->sleepFor(std::chrono::milliseconds(700));
    // The platform's clock and the handle's clock are one object, so time slept through either
    // shows on both.
    EXPECT_EQ(h.clock->slept(), std::chrono::milliseconds(700));
    h.windows->setRaiseBehaviour({.focusAfter = std::chrono::milliseconds(100)});
    const WindowId target = h.windows->addWindow("Target");
    ASSERT_TRUE(platform->windows->raise(target));
    EXPECT_TRUE(platform->windows->waitForFocus(target, std::chrono::milliseconds(500)));
    // The wait for focus ends after the 100 ms delay, so the clock moves from 700 to 800 ms.
    EXPECT_EQ(h.clock->slept(), std::chrono::milliseconds(800));
    EXPECT_EQ(platform->keys->send(kCtrlV), SendResult::Sent);
    // The raise made the target active, so the stroke is recorded against it.
    EXPECT_EQ(h.keys->sent().back().window, target);

    h.windows->setForegroundTitle("Scrapbinder");
    EXPECT_EQ(platform->windows->foregroundWindowTitle(), "Scrapbinder");

    platform->sound->play("None");
    EXPECT_EQ(h.sound->played(), (std::vector<std::string>{"None"}));

    EXPECT_TRUE(platform->instanceLock->acquire("/data"));
    EXPECT_EQ(h.instanceLock->acquiredFor(), std::filesystem::path("/data"));
    h.instanceLock->setHeldElsewhere(true);
    // Once the lock is marked as held elsewhere, a second acquire is refused.
    EXPECT_FALSE(platform->instanceLock->acquire("/data"));

    EXPECT_TRUE(platform->autostart->enable({"/d/Scrapbinder"}));
    EXPECT_TRUE(platform->autostart->isEnabledFor({"/d/Scrapbinder"}));
    EXPECT_FALSE(platform->autostart->isEnabledFor({"/other/Scrapbinder"}));
    // Autostart matches only the same program path with the same arguments; a different path or
    // extra arguments do not count.
    EXPECT_FALSE(platform->autostart->isEnabledFor({"/d/Scrapbinder", {"--data-folder", "/e"}}));
    h.autostart->setFailWrites(true);
    EXPECT_FALSE(platform->autostart->disable({"/d/Scrapbinder"}));
    // A failed write leaves autostart enabled.
    EXPECT_TRUE(platform->autostart->isEnabledFor({"/d/Scrapbinder"}));

    EXPECT_TRUE(platform->launcher->startDetached("/d/Ravelin"));
    h.launcher->setResult(false);
    EXPECT_FALSE(platform->launcher->openUrl("https://example.org/"));
    // The program is started before setResult(false), and the URL is recorded even though opening
    // it fails.
    EXPECT_EQ(h.launcher->started(), (std::vector<std::filesystem::path>{"/d/Ravelin"}));
    EXPECT_EQ(h.launcher->opened(), (std::vector<std::string>{"https://example.org/"}));
}

}  // namespace
}  // namespace sb::platform
