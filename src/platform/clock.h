#pragma once
// Time as the paste sequences see it: a monotonic clock and a way to wait.
// Behind an interface so that tests run the 700 ms pauses of a form paste
// in virtual time.
#include <chrono>

namespace sb::platform {

class Clock {
public:
    using Duration = std::chrono::milliseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;
    // Now, on a clock that never goes back (not the wall clock).
    virtual TimePoint now() const = 0;
    // Blocks the calling thread for `duration` (nothing for zero or less).
    virtual void sleepFor(Duration duration) = 0;
};

// The process's steady clock; sleepFor really sleeps and runs no events.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(Duration duration) override;
};

}  // namespace sb::platform
