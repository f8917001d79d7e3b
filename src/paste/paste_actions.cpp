/*
 * Builds the steps of a paste as PasteActions: each is a name plus a closure that gives Ok, Failed
 * with a text for the status bar, or Retry with a delay before it is called again. Steps that wait
 * keep their deadline in a shared_ptr captured by the closure and set by the first call that needs
 * it, so the deadline lasts across retries. MarkTime and WaitSince share a time point in the same
 * way, so a mark set by one step times the pause of a later step. The steps reach the desktop
 * through the PasteServices copied into them.
 */
#include "paste/paste_actions.h"

#include "platform/key_sender.h"

#include <optional>

namespace sb::paste {

using platform::Clock;

// Status texts for Failed outcomes; the ones that take a title quote the window's title.
QString TargetGoneText() { return QStringLiteral("The paste target is gone; nothing was pasted."); }
QString NoFocusText(const std::string& title) {
    return QStringLiteral("\"%1\" did not take the focus; nothing was pasted.").arg(QString::fromStdString(title));
}
QString KeysFailedText() { return QStringLiteral("The desktop did not take the paste keystroke."); }
QString LostFocusText(const std::string& title) {
    return QStringLiteral("\"%1\" lost the focus; the form paste stopped.").arg(QString::fromStdString(title));
}
QString FormPasteRowsChangedText() {
    return QStringLiteral("The clip list changed during the form paste; it stopped so that no field gets the "
                          "wrong clip.");
}

PasteAction CheckFocus(const PasteServices& s, platform::WindowId target) {
    // A zero wait makes waitForFocus a check of the present moment, so this step never returns
    // Retry; kNoWindow always fails.
    return {"check focus", [s, target]() {
                if (target != platform::kNoWindow && s.windows.activeWindow() == target &&
                    s.windows.waitForFocus(target, Clock::Duration::zero()))
                    return StepOutcome::Ok();
                return StepOutcome::Failed(LostFocusText(s.windows.title(target)));
            }};
}

PasteAction RaiseTarget(const PasteServices& s, platform::WindowId target) {
    auto deadline = std::make_shared<std::optional<Clock::TimePoint>>();
    return {"raise", [s, target, deadline]() {
                // Only the first call checks the target, raises it and starts the deadline. A
                // target that already has the focus is accepted without being raised.
                if (!*deadline) {
                    if (target == platform::kNoWindow || s.windows.state(target) == platform::WindowState::Gone)
                        return StepOutcome::Failed(TargetGoneText());
                    if (s.windows.activeWindow() == target && s.windows.waitForFocus(target, Clock::Duration::zero()))
                        return StepOutcome::Ok();
                    if (!s.windows.raise(target)) return StepOutcome::Failed(TargetGoneText());
                    *deadline = s.clock.now() + kFocusTimeout;
                }
                // Later calls poll every kPollInterval against a deadline 500 ms after the raise.
                // Focus taken at 120 ms gives Ok at the next poll; no focus by 500 ms gives
                // NoFocusText; a target closed in the meantime gives TargetGoneText.
                if (s.windows.waitForFocus(target, Clock::Duration::zero())) return StepOutcome::Ok();
                if (s.windows.state(target) == platform::WindowState::Gone)
                    return StepOutcome::Failed(TargetGoneText());
                if (s.clock.now() >= **deadline) return StepOutcome::Failed(NoFocusText(s.windows.title(target)));
                return StepOutcome::Retry(kPollInterval);
            }};
}

PasteAction WaitForModifierRelease(const PasteServices& s) {
    auto deadline = std::make_shared<std::optional<Clock::TimePoint>>();
    return {"wait for modifiers", [s, deadline]() {
                // When no modifier is held, the step gives Ok at once and never starts the
                // deadline.
                if (s.keys.modifiersHeld().empty()) return StepOutcome::Ok();
                // The 1500 ms count starts at the first call that finds a modifier held.
                if (!*deadline) *deadline = s.clock.now() + kModifierTimeout;
                if (s.clock.now() < **deadline) return StepOutcome::Retry(kPollInterval);
                // The user keeps holding them: let go of them for the user.
                s.keys.releaseModifiers();
                return StepOutcome::Ok();
            }};
}

PasteAction SendPasteKeystroke(const PasteServices& s) {
    return {"paste", [s]() {
                // The class is taken from the window in front at send time, not from the target,
                // so the keystroke suits whichever program has the focus.
                const platform::WindowClass c = s.windows.windowClass(s.windows.activeWindow());
                const platform::KeyStroke stroke = s.keyTable.For(c.instance, c.className);
                return s.keys.send(stroke) == platform::SendResult::Sent ? StepOutcome::Ok()
                                                                          : StepOutcome::Failed(KeysFailedText());
            }};
}

PasteAction SendTab(const PasteServices& s) {
    return {"tab", [s]() {
                return s.keys.send(platform::kTab) == platform::SendResult::Sent ? StepOutcome::Ok()
                                                                                 : StepOutcome::Failed(KeysFailedText());
            }};
}

PasteAction MarkTime(const PasteServices& s, std::shared_ptr<Clock::TimePoint> mark) {
    return {"mark", [s, mark]() {
                *mark = s.clock.now();
                return StepOutcome::Ok();
            }};
}

PasteAction WaitSince(const PasteServices& s, std::shared_ptr<Clock::TimePoint> mark, Clock::Duration spacing) {
    return {"wait", [s, mark, spacing]() {
                // Retries with exactly the time left: a mark at 0, spacing of 700 ms and now at
                // 250 ms give Retry(450 ms). If more than the spacing has already passed since the
                // mark, the step gives Ok at once.
                const Clock::Duration left = *mark + spacing - s.clock.now();
                return left <= Clock::Duration::zero() ? StepOutcome::Ok() : StepOutcome::Retry(left);
            }};
}

// Wraps a plain call as a step that always succeeds.
PasteAction Do(std::string name, std::function<void()> work) {
    return {std::move(name), [work = std::move(work)]() {
                work();
                return StepOutcome::Ok();
            }};
}

}  // namespace sb::paste
