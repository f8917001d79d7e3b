#pragma once
// Keystrokes recorded instead of sent, with the user's hands on the
// modifier keys played by the test.
#include "platform/desktop.h"
#include "platform/fake/fake_clock.h"
#include "platform/key_sender.h"

#include <optional>
#include <vector>

namespace sb::platform {

class FakeKeySender final : public KeySender {
public:
    struct Sent {
        KeyStroke stroke;
        Modifiers held;               // what the user held at the time
        WindowId window = kNoWindow;  // the active window at the time
        Clock::TimePoint at;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    // `windows` (optional) names the window each stroke went to.
    explicit FakeKeySender(FakeClock& clock, const WindowSystem* windows = nullptr)
        : clock_(clock), windows_(windows) {}

    // The user holds these modifiers; with `releasedAfter`, lets go of them
    // once that much time has passed on the clock.
    void setHeld(Modifiers held, std::optional<Clock::Duration> releasedAfter = std::nullopt);
    // Makes every send() answer `result` without sending (Sent by default,
    // which sends).
    void setResult(SendResult result) { result_ = result; }
    const std::vector<Sent>& sent() const { return sent_; }
    // Just the strokes, for comparing sequences.
    std::vector<KeyStroke> strokes() const;
    int releases() const { return releases_; }
    void clear() { sent_.clear(); }

    Modifiers modifiersHeld() const override;
    // A key without a name (KeyName) answers UnknownKey, as on the desktop.
    SendResult send(const KeyStroke& stroke) override;
    void releaseModifiers() override;

private:
    FakeClock& clock_;
    const WindowSystem* windows_;
    Modifiers held_;
    std::optional<Clock::TimePoint> releaseAt_;
    SendResult result_ = SendResult::Sent;
    std::vector<Sent> sent_;
    int releases_ = 0;
};

}  // namespace sb::platform
