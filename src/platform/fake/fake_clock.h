#pragma once
// Virtual time for the tests: sleeping advances it at once, so a sequence
// with 700 ms pauses runs in no time and the pauses can be checked.
#include "platform/clock.h"

namespace sb::platform {

class FakeClock final : public Clock {
public:
    TimePoint now() const override { return now_; }
    // Advances the time by `duration` at once and counts it as slept.
    void sleepFor(Duration duration) override {
        if (duration <= Duration::zero()) return;
        now_ += duration;
        slept_ += duration;
        ++sleeps_;
    }

    // Time passes without the program sleeping (the user is slow).
    void advance(Duration duration) { now_ += duration; }
    // The sum of every sleepFor so far, and how many there were.
    Duration slept() const { return slept_; }
    int sleeps() const { return sleeps_; }

private:
    // Not zero, so that a zero time point never passes for "now".
    TimePoint now_{std::chrono::hours(1)};
    Duration slept_{0};
    int sleeps_ = 0;
};

}  // namespace sb::platform
