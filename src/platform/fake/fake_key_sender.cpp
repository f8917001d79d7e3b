/*
 * Records keystrokes instead of sending them, along with each stroke's held modifiers, active
 * window and time. A release set by setHeld is judged against the shared FakeClock only when
 * asked, so sleeping past it makes the modifiers read as none.
 */
#include "platform/fake/fake_key_sender.h"

namespace sb::platform {

void FakeKeySender::setHeld(Modifiers held, std::optional<Clock::Duration> releasedAfter) {
    held_ = held;
    releaseAt_.reset();
    if (releasedAfter) releaseAt_ = clock_.now() + *releasedAfter;
}

Modifiers FakeKeySender::modifiersHeld() const {
    if (releaseAt_ && clock_.now() >= *releaseAt_) return {};
    return held_;
}

std::vector<KeyStroke> FakeKeySender::strokes() const {
    std::vector<KeyStroke> strokes;
    for (const Sent& s : sent_) strokes.push_back(s.stroke);
    return strokes;
}

SendResult FakeKeySender::send(const KeyStroke& stroke) {
    // A staged failure result takes precedence over everything else, so nothing is recorded.
    if (result_ != SendResult::Sent) return result_;
    if (KeyName(stroke.keys.virtualKey).empty()) return SendResult::UnknownKey;
    sent_.push_back({stroke, modifiersHeld(), windows_ ? windows_->activeWindow() : kNoWindow, clock_.now()});
    return SendResult::Sent;
}

void FakeKeySender::releaseModifiers() {
    ++releases_;
    held_ = {};
    releaseAt_.reset();
}

}  // namespace sb::platform
