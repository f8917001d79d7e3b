#pragma once
// The actions a paste is made of, over the platform layer: raising the
// paste target and waiting until it has the focus, waiting for the user to
// let go of the modifiers, the paste keystroke of the program in front, Tab,
// and the pause between the pastes of a form.
#include "paste/paste_keys.h"
#include "paste/paste_sequence.h"
#include "platform/desktop.h"

#include <chrono>
#include <memory>

namespace sb::platform {
class KeySender;
}

namespace sb::paste {

using namespace std::chrono_literals;

// How long the actions wait at most, and how often they look again.
inline constexpr platform::Clock::Duration kFocusTimeout = 500ms;
inline constexpr platform::Clock::Duration kModifierTimeout = 1500ms;
inline constexpr platform::Clock::Duration kPollInterval = 10ms;
// The pause between two pastes of a form, so the target has taken the
// clipboard before it changes.
inline constexpr platform::Clock::Duration kFormPasteSpacing = 700ms;

struct PasteServices {
    platform::WindowSystem& windows;
    platform::KeySender& keys;
    platform::Clock& clock;
    const PasteKeyTable& keyTable;
};

// The texts a failed action gives.
QString TargetGoneText();
QString NoFocusText(const std::string& title);
QString KeysFailedText();
QString LostFocusText(const std::string& title);
QString FormPasteRowsChangedText();

// Brings `target` to the front (restoring it when minimised) and waits, at
// most kFocusTimeout, until it has the focus. Fails, so that nothing is
// typed into another window, when the target has gone, cannot be raised or
// does not take the focus.
PasteAction RaiseTarget(const PasteServices& s, platform::WindowId target);
// Fails, so that nothing is typed into another window, when `target` no
// longer is the active window with the focus.
PasteAction CheckFocus(const PasteServices& s, platform::WindowId target);
// Waits until the user holds no modifier (a hotkey's Ctrl and Alt would
// turn Ctrl+V into Ctrl+Alt+V); after kModifierTimeout releases them.
PasteAction WaitForModifierRelease(const PasteServices& s);
// The paste keystroke of the window in front, from the table by its class.
PasteAction SendPasteKeystroke(const PasteServices& s);
PasteAction SendTab(const PasteServices& s);
// Sets `mark` to now.
PasteAction MarkTime(const PasteServices& s, std::shared_ptr<platform::Clock::TimePoint> mark);
// Waits until `spacing` has passed since `mark`.
PasteAction WaitSince(const PasteServices& s, std::shared_ptr<platform::Clock::TimePoint> mark,
                      platform::Clock::Duration spacing);
// Runs `work` once.
PasteAction Do(std::string name, std::function<void()> work);

}  // namespace sb::paste
