// The paste actions over the fake desktop, their waits in virtual time.
#include "paste/paste_actions.h"
#include "paste/paste_sequence.h"
#include "paste/paste_target.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_key_sender.h"
#include "platform/fake/fake_window_system.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace {

using namespace sb::paste;
using namespace sb::platform;
using namespace std::chrono_literals;

// The fake window system and key sender run on the fake clock, and the virtual scheduler advances
// that clock. Every wait therefore ends at once in real time, and the time stamps record when each
// step happened.
class PasteSequenceTest : public ::testing::Test {
protected:
    // The browser window is added first, then our own window is activated on top, so a paste has
    // to raise the target before typing.
    PasteSequenceTest() {
        runner.setScheduler(scheduler.scheduler());
        target = windows.addWindow("Form - Browser", {"browser", "Browser"});
        own = windows.addWindow("Scrapbinder");
        windows.activate(own);
    }
    // Runs the actions to their end; how it ended and why.
    std::pair<PasteRunner::Ending, QString> Run(std::vector<PasteAction> actions) {
        std::pair<PasteRunner::Ending, QString> result{PasteRunner::Ending::Cancelled, "not finished"};
        runner.start(std::move(actions), [&](PasteRunner::Ending e, const QString& why) { result = {e, why}; });
        scheduler.drain();
        return result;
    }
    PasteServices services() { return {windows, keys, clock, table}; }

    FakeClock clock;
    FakeWindowSystem windows{clock};
    FakeKeySender keys{clock, &windows};
    PasteKeyTable table = DefaultPasteKeys();
    sb::test::VirtualScheduler scheduler{clock};
    PasteRunner runner;
    WindowId target = kNoWindow;
    WindowId own = kNoWindow;
};

// The raise gives focus only after 120 ms, and the keystroke must come no later than two polls
// after that. The browser's class has no row, so the stroke is Ctrl+V.
TEST_F(PasteSequenceTest, QuickPasteRaisesWaitsForFocusThenPastesIntoTheTarget) {
    windows.setRaiseBehaviour({false, 120ms});
    const auto start = clock.now();
    const auto [ending, why] = Run({RaiseTarget(services(), target), WaitForModifierRelease(services()),
                                    SendPasteKeystroke(services())});
    EXPECT_EQ(ending, PasteRunner::Ending::Done) << why.toStdString();
    ASSERT_EQ(keys.sent().size(), 1u);
    EXPECT_EQ(keys.sent()[0].stroke, kCtrlV);
    EXPECT_EQ(keys.sent()[0].window, target);
    EXPECT_GE(keys.sent()[0].at - start, 120ms);  // not before the focus came
    EXPECT_LT(keys.sent()[0].at - start, 120ms + 2 * kPollInterval);
}

TEST_F(PasteSequenceTest, NothingIsTypedWhenTheTargetIsGoneRefusedOrNeverFocused) {
    struct Case {
        const char* name;
        std::function<void()> stage;
        QString why;
    };
    // A refused raise ends with the same text as a closed window. A focus that comes after
    // kFocusTimeout counts the same as one that never comes.
    const Case cases[] = {
        {"closed", [&] { windows.close(target); }, TargetGoneText()},
        {"refused", [&] { windows.setRaiseBehaviour({true, 0ms}); }, TargetGoneText()},
        {"focus never comes", [&] { windows.setRaiseBehaviour({false, std::nullopt}); },
         NoFocusText("Form - Browser")},
        {"focus too late", [&] { windows.setRaiseBehaviour({false, kFocusTimeout + 100ms}); },
         NoFocusText("Form - Browser")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case adds a fresh target window and resets the raise behaviour and the sent keys,
        // so nothing from the previous case leaks in.
        target = windows.addWindow("Form - Browser", {"browser", "Browser"});
        windows.activate(own);
        windows.setRaiseBehaviour({});
        keys.clear();
        c.stage();
        const auto start = clock.now();
        const auto [ending, why] = Run({RaiseTarget(services(), target), SendPasteKeystroke(services())});
        EXPECT_EQ(ending, PasteRunner::Ending::Failed);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(keys.sent().empty());
        EXPECT_LE(clock.now() - start, kFocusTimeout + kPollInterval);  // the wait is bounded
    }
}

TEST_F(PasteSequenceTest, PasteWaitsUntilTheUserLetsGoOfTheHotkeyModifiers) {
    windows.activate(target);
    // Ctrl and Alt are held for 300 ms. The keystroke waits until both are released and goes out
    // with nothing held, and no forced release is needed.
    keys.setHeld(Modifier::Ctrl | Modifier::Alt, 300ms);
    const auto start = clock.now();
    Run({WaitForModifierRelease(services()), SendPasteKeystroke(services())});
    ASSERT_EQ(keys.sent().size(), 1u);
    EXPECT_TRUE(keys.sent()[0].held.empty());
    EXPECT_GE(keys.sent()[0].at - start, 300ms);
    EXPECT_EQ(keys.releases(), 0);
}

TEST_F(PasteSequenceTest, ModifiersHeldTooLongAreReleasedForTheUser) {
    windows.activate(target);
    // Shift is never released, so after kModifierTimeout the action releases it once itself and
    // then pastes.
    keys.setHeld(Modifier::Shift);  // never let go
    const auto start = clock.now();
    Run({WaitForModifierRelease(services()), SendPasteKeystroke(services())});
    EXPECT_EQ(keys.releases(), 1);
    ASSERT_EQ(keys.sent().size(), 1u);
    EXPECT_TRUE(keys.sent()[0].held.empty());
    EXPECT_GE(keys.sent()[0].at - start, kModifierTimeout);
}

// The terminal's class picks Ctrl+Shift+V from the defaults, and the Tab goes out after it.
TEST_F(PasteSequenceTest, TheKeystrokeFollowsTheClassOfTheWindowInFront) {
    const WindowId terminal = windows.addWindow("user@host: ~", {"gnome-terminal-server", "Gnome-terminal"});
    windows.activate(terminal);
    Run({SendPasteKeystroke(services()), SendTab(services())});
    EXPECT_EQ(keys.strokes(), (std::vector<KeyStroke>{kCtrlShiftV, kTab}));
}

TEST_F(PasteSequenceTest, SpacedWaitsAndCancelStopTheRest) {
    windows.activate(target);
    // The mark is shared by the actions, so each WaitSince counts from the last MarkTime, which
    // lies just before the next paste.
    auto mark = std::make_shared<Clock::TimePoint>();
    int selected = 0;
    std::vector<PasteAction> actions{MarkTime(services(), mark)};
    for (int i = 0; i < 3; ++i) {
        actions.push_back(SendPasteKeystroke(services()));
        actions.push_back(WaitSince(services(), mark, kFormPasteSpacing));
        actions.push_back(Do("select next", [&] { ++selected; }));
        actions.push_back(MarkTime(services(), mark));
    }
    bool cancelled = false;
    // Actions are passed by copy, so the same list can run again below. The first paste is sent
    // inside start itself, before the scheduler runs.
    runner.start(actions, [&](PasteRunner::Ending e, const QString&) {
        cancelled = e == PasteRunner::Ending::Cancelled;
    });
    // The first paste goes at once; the second waits 700 ms.
    EXPECT_EQ(keys.sent().size(), 1u);
    EXPECT_TRUE(runner.running());
    // Cancelling while the first wait is pending stops the rest: no second paste is sent and
    // "select next" never runs.
    runner.cancel();
    scheduler.drain();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(keys.sent().size(), 1u);
    EXPECT_EQ(selected, 0);

    // Run whole: pastes 700 ms apart.
    keys.clear();
    const auto [ending, why] = Run(actions);
    EXPECT_EQ(ending, PasteRunner::Ending::Done);
    ASSERT_EQ(keys.sent().size(), 3u);
    EXPECT_EQ(keys.sent()[1].at - keys.sent()[0].at, kFormPasteSpacing);
    EXPECT_EQ(keys.sent()[2].at - keys.sent()[1].at, kFormPasteSpacing);
    EXPECT_EQ(selected, 3);
}

// The untitled and hidden windows are never candidates. Our own window and the dialog are excluded
// through isOwn, which leaves the browser window below them.
TEST_F(PasteSequenceTest, TargetIsTheTopmostTitledShownWindowNotOurOwn) {
    const WindowId untitled = windows.addWindow("");
    const WindowId hidden = windows.addWindow("Hidden tool", {}, WindowState::Hidden);
    const WindowId dialog = windows.addWindow("Item Manager");
    windows.activate(own);  // our window on top, the dialog just below
    (void)untitled;
    (void)hidden;
    const std::set<WindowId> ours{own, dialog};
    const auto isOwn = [&](WindowId w, const std::string&) { return ours.count(w) != 0; };
    auto choice = ChoosePasteTarget(windows, isOwn);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->window, target);
    EXPECT_EQ(PasteTargetText(choice->title), "Quick Paste to: Form - Browser");

    // A minimised target is still chosen.
    windows.minimize(target);  // a minimised window is restored by the raise
    choice = ChoosePasteTarget(windows, isOwn);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->window, target);

    // With the browser closed no candidate is left, so there is no target.
    windows.close(target);
    EXPECT_FALSE(ChoosePasteTarget(windows, isOwn));
}

}  // namespace
